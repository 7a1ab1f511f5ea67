// The disk's wait for another program's lock, on files in a temporary
// directory, with a wait of 50 ms. This test is the other program: it holds
// flock on the file itself, and lets go of it, or renames a new file over
// it, from the disk's pause between two tries or from its clock.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "system/file_system.h"

namespace records_app {
namespace {

constexpr std::uint64_t kWait = 50;
const std::string kOld = "old content\r\n";
const std::string kNew = "new content\r\n";

// Milliseconds of a clock that only goes forward.
std::uint64_t now() {
  timespec at = {};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  return static_cast<std::uint64_t>(at.tv_sec) * 1000u +
         static_cast<std::uint64_t>(at.tv_nsec) / 1000000u;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the descriptor `fd` holds, from its start.
std::string content_of(int fd) {
  std::string bytes;
  char buffer[256];
  ssize_t n;
  for (off_t at = 0; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0;
       at += n) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

class DiskLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "disk-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    path_ = directory_ + "/backup.txt";
    write_all(path_, kOld);
  }

  void TearDown() override {
    if (held_ >= 0) ::close(held_);
    std::filesystem::remove_all(directory_);
  }

  // Locks the file at the path as another program would, until let_go().
  void hold(int kind) {
    held_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held_, 0);
    ASSERT_EQ(::flock(held_, kind | LOCK_NB), 0);
  }

  void let_go() { ::flock(held_, LOCK_UN); }

  // Another program's save: a new file renamed over the one held.
  void rename_new_file_over() {
    std::string other = directory_ + "/other";
    write_all(other, "another program's save\r\n");
    ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
  }

  // How a save of kNew through `files` went.
  enum class outcome { written, busy, refused };
  static outcome save(file_system& files, const std::string& path) {
    opened<file_replacement> file = files.replace_file(path);
    if (file.file == nullptr) {
      return file.busy ? outcome::busy : outcome::refused;
    }
    file.file->write(kNew);
    return file.file->commit() == commit_result::written ? outcome::written
                                                         : outcome::refused;
  }

  std::string directory_;
  std::string path_;
  int held_ = -1;
};

TEST_F(DiskLockTest, GivesUpOnALockHeldForTheWholeWait) {
  // A save, whole or in place (a second link), and a read.
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "second link" : "one link");
    std::string other = directory_ + "/link";
    if (linked) std::filesystem::create_hard_link(path_, other);
    hold(LOCK_SH);
    std::unique_ptr<file_system> files =
        make_disk_file_system(lock_wait{kWait, {}, {}});
    std::uint64_t start = now();
    EXPECT_EQ(save(*files, path_), outcome::busy);
    EXPECT_GE(now() - start, kWait);
    let_go();
    ::close(std::exchange(held_, -1));
    hold(LOCK_EX);
    opened<byte_source> read = files->read_file(path_);
    EXPECT_EQ(read.file, nullptr);
    EXPECT_TRUE(read.busy);
    ::close(std::exchange(held_, -1));
    EXPECT_EQ(read_all(path_), kOld);
    if (linked) std::filesystem::remove(other);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(DiskLockTest, TakesALockLetGoDuringTheWait) {
  hold(LOCK_SH);
  int pauses = 0;
  // A clock that stands still: only the lock ends the wait.
  std::unique_ptr<file_system> files =
      make_disk_file_system(lock_wait{kWait, [] { return std::uint64_t{0}; },
                                      [&](unsigned) {
                                        if (++pauses == 2) let_go();
                                      }});
  EXPECT_EQ(save(*files, path_), outcome::written);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(read_all(path_), kNew);
}

TEST_F(DiskLockTest, SavesIntoTheFileRenamedOverTheOneItWaitedFor) {
  // The old file stays held: the new one at the path is free.
  hold(LOCK_SH);
  std::unique_ptr<file_system> files = make_disk_file_system(
      lock_wait{kWait, [] { return std::uint64_t{0}; },
                [&](unsigned) { rename_new_file_over(); }});
  EXPECT_EQ(save(*files, path_), outcome::written);
  EXPECT_EQ(read_all(path_), kNew);
  EXPECT_EQ(content_of(held_), kOld);
}

TEST_F(DiskLockTest, NeverWritesIntoAFileReplacedJustAsTheWaitEnds) {
  // As the wait runs out, the other program renames its new file over the
  // one held and lets go of that one: a lock the save takes on it then is
  // on a file that the path no longer names. The save gives up, or writes
  // the file the path names, never the old one.
  hold(LOCK_SH);
  int readings = 0;
  std::unique_ptr<file_system> files =
      make_disk_file_system(lock_wait{kWait,
                                      [&]() -> std::uint64_t {
                                        if (++readings < 2) return 0;
                                        if (readings == 2) {
                                          rename_new_file_over();
                                          let_go();
                                        }
                                        return kWait;
                                      },
                                      [](unsigned) {}});
  outcome saved = save(*files, path_);
  EXPECT_EQ(content_of(held_), kOld);
  if (saved == outcome::written) {
    EXPECT_EQ(read_all(path_), kNew);
  } else {
    EXPECT_EQ(saved, outcome::busy);
    EXPECT_EQ(read_all(path_), "another program's save\r\n");
  }
}

}  // namespace
}  // namespace records_app
