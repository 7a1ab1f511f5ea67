// Text written into a file: line ends as CR LF, like the console's.

#ifndef RECORDS_APP_OUTPUT_FILE_TEXT_WRITER_H_
#define RECORDS_APP_OUTPUT_FILE_TEXT_WRITER_H_

#include "console/text_writer.h"
#include "system/file_system.h"

namespace records_app {

class file_text_writer : public text_writer {
 public:
  explicit file_text_writer(file_replacement& file) : file_(file) {}

 protected:
  void write_bytes(std::string_view bytes) override { file_.write(bytes); }

 private:
  file_replacement& file_;
};

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_FILE_TEXT_WRITER_H_
