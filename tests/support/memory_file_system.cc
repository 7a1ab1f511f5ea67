/*
 * Stands in for the disk with a map from path to content. Opening first follows the links and
 * checks ownership and locks; it then hands out a replacement, which gathers bytes and puts them
 * in the map at commit, or a reader, which gives a stored file piece by piece. Both refer back to
 * the file system and consult its failure settings at each step, so it must outlive them, and
 * fail_at also acts on one already open.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace records_app::testing {

class memory_file_system::replacement : public file_replacement {
 public:
  replacement(memory_file_system& fs, std::string path)
      : fs_(fs), path_(std::move(path)) {
    ++fs_.open_;
  }
  ~replacement() override { --fs_.open_; }
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  void write(std::string_view bytes) override {
    ++writes_;
    if (fs_.failing_ == file_step::write && writes_ == fs_.nth_) {
      // Stays set, so later writes add nothing: with `nth` 2, the writes "a", "b", "c" leave just
      // "a" for commit.
      failed_ = true;
    }
    if (!failed_) content_.append(bytes);
  }

  commit_result commit() override {
    // A second commit must not touch the map, as the first may have moved content_ away.
    if (committed_) return commit_result::failed_old_kept;
    committed_ = true;
    bool failed = failed_ || fs_.failing_ == file_step::flush ||
                  fs_.failing_ == file_step::close;
    if (fs_.in_place) {
      // No rename: the bytes written so far are the file now.
      fs_.files[path_] = std::move(content_);
      return failed ? commit_result::failed_old_lost : commit_result::written;
    }
    if (failed || fs_.failing_ == file_step::rename) {
      return commit_result::failed_old_kept;
    }
    fs_.files[path_] = std::move(content_);
    // Renamed, but perhaps not for good.
    return fs_.failing_ == file_step::sync_directory
               ? commit_result::failed_old_lost
               : commit_result::written;
  }

 private:
  memory_file_system& fs_;
  std::string path_;
  std::string content_;
  std::size_t writes_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

class memory_file_system::reader : public byte_source {
 public:
  // Reads the file as it is in `fs`, without a copy.
  reader(const memory_file_system& fs, const std::string& bytes)
      : fs_(fs), bytes_(bytes) {}

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    ++reads_;
    if (fs_.failing_ == file_step::read && reads_ == fs_.nth_) {
      return -1;
    }
    // With read_chunk 10, a file of 25 bytes comes as 10, 10, 5 and then 0, which marks the end.
    std::size_t n = std::min({size, fs_.read_chunk, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  const memory_file_system& fs_;
  // The string inside the map itself, so its entry must not be erased while the reader lives.
  const std::string& bytes_;
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

namespace {

std::string directory_of(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

}  // namespace

std::string memory_file_system::owner_of(const std::string& path) const {
  auto owner = owners.find(path);
  return owner == owners.end() ? user : owner->second;
}

std::optional<std::string> memory_file_system::followed(
    std::string path) const {
  for (auto link = links.find(path); link != links.end();
       link = links.find(path)) {
    std::string directory = directory_of(path);
    std::string owner = owner_of(path);
    // Checked for every link of a chain. For user "u", a link of "nobody" in a sticky directory of
    // "root" ends the walk.
    if (sticky.count(directory) != 0 && owner != user &&
        owner != owner_of(directory)) {
      return std::nullopt;
    }
    path = link->second;
  }
  return path;
}

bool memory_file_system::may_save_into(const std::string& path) const {
  std::string directory = directory_of(path);
  std::string owner = owner_of(path);
  // A path without a file passes, since there is no owner to protect there.
  return files.count(path) == 0 || sticky.count(directory) == 0 ||
         owner == user || owner == owner_of(directory);
}

opened<file_replacement> memory_file_system::replace_file(
    const std::string& link) {
  opened<file_replacement> result;
  std::optional<std::string> path = followed(link);
  // Set before the other checks, so a held file reports busy even when opening is set to fail.
  result.busy = path && held_elsewhere.count(*path) != 0;
  if (!path || result.busy || failing_ == file_step::open ||
      not_regular.count(*path) != 0 || !may_save_into(*path)) {
    return result;
  }
  result.file = std::make_unique<replacement>(*this, *path);
  return result;
}

opened<byte_source> memory_file_system::read_file(const std::string& link) {
  opened<byte_source> result;
  std::optional<std::string> path = followed(link);
  result.busy = path && held_elsewhere.count(*path) != 0;
  if (!path || result.busy) return result;
  auto file = files.find(*path);
  if (file == files.end() || not_regular.count(*path) != 0) return result;
  result.file = std::make_unique<reader>(*this, file->second);
  return result;
}

}  // namespace records_app::testing
