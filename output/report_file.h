// The saved command: writes the record table into backup.txt in the working
// directory, for people to read. The program never reads it back.

#ifndef RECORDS_APP_OUTPUT_REPORT_FILE_H_
#define RECORDS_APP_OUTPUT_REPORT_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "console/console.h"
#include "records/record_list.h"

namespace records_app {

// The longest path the report may have.
inline constexpr std::size_t kLongestReportPath = 259;

// The report's path in `directory`, or none when it would be too long.
std::optional<std::string> report_path(const std::string& directory);

// False when the input ended inside the dialogue.
[[nodiscard]] bool save_report(console& con, const record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_REPORT_FILE_H_
