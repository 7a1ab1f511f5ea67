#include "tests/support/memory_file_system.h"

#include <utility>

namespace records_app::testing {

class memory_file_system::replacement : public file_replacement {
 public:
  replacement(memory_file_system& fs, std::string path)
      : fs_(fs), path_(std::move(path)) {
    ++fs_.open_;
  }
  ~replacement() override { --fs_.open_; }

  void write(std::string_view bytes) override {
    ++writes_;
    if (fs_.failing_ == file_step::write && writes_ == fs_.nth_write_) {
      failed_ = true;
    }
    if (!failed_) content_.append(bytes);
  }

  bool commit() override {
    if (committed_) return false;
    committed_ = true;
    if (failed_) return false;
    for (file_step step :
         {file_step::flush, file_step::close, file_step::rename}) {
      if (fs_.failing_ == step) return false;
    }
    fs_.files[path_] = std::move(content_);
    return true;
  }

 private:
  memory_file_system& fs_;
  std::string path_;
  std::string content_;
  std::size_t writes_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

std::unique_ptr<file_replacement> memory_file_system::replace_file(
    const std::string& path) {
  if (failing_ == file_step::open) return nullptr;
  return std::make_unique<replacement>(*this, path);
}

}  // namespace records_app::testing
