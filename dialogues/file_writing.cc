/*
 * Finds the path of a name in the working directory, opens a replacement for that file and passes
 * it to the content function, whose commit result decides between returning the path and writing a
 * failure message. The success line is left to the caller, through say_written.
 */
#include "dialogues/file_writing.h"

#include <memory>

#include "dialogues/dialogue_texts.h"
#include "dialogues/file_location.h"

namespace records_app {

std::optional<std::string> write_working_file(console& con, file_system& files,
                                              std::string_view name,
                                              file_content content,
                                              const record_list& records) {
  std::optional<std::string> path = path_in_working_directory(files, name);
  opened<file_replacement> file;
  if (path) file = files.replace_file(*path);
  // A missing path skips the opening and ends here too, with no content written.
  if (file.file == nullptr) {
    con.write(file.busy ? texts::kFileBusy : texts::kCannotOpen);
    return std::nullopt;
  }
  switch (content(*file.file, records)) {
    case commit_result::written:
      return path;
    case commit_result::failed_old_kept:
      con.write(texts::kWriteFailed);
      return std::nullopt;
    case commit_result::failed_old_lost:
      con.write(texts::kWriteFailedInPlace);
      return std::nullopt;
  }
  return std::nullopt;
}

void say_written(console& con, const std::string& path) {
  con.write(texts::kSavedBefore);
  con.write(path);
  con.write(texts::kSavedAfter);
}

}  // namespace records_app
