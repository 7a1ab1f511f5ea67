// Writing one of the program's files in the working directory, and telling
// the user how it went. The report and the data file are written the same
// way and fail with the same messages.

#ifndef RECORDS_APP_DIALOGUES_FILE_WRITING_H_
#define RECORDS_APP_DIALOGUES_FILE_WRITING_H_

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "records/record_list.h"
#include "system/file_system.h"

namespace records_app {

// Writes the content of `records` into a file of its own, and commits it.
using file_content = commit_result (*)(file_replacement& file,
                                       const record_list& records);

// Writes the file `name` in the working directory with `content`. Gives its
// path once it is written; otherwise it has said why not ("文件无法打开.",
// the busy file's line or one of the two write failures) and gives none.
std::optional<std::string> write_working_file(console& con, file_system& files,
                                              std::string_view name,
                                              file_content content,
                                              const record_list& records);

// The line that names a file just written.
void say_written(console& con, const std::string& path);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_FILE_WRITING_H_
