/*
 * Asks whether to save, writes the record table into a file in the working directory and tells the
 * user how it went. save_report returns false only when no answer could be read; a refusal, an
 * unusable path and a failed write all return true.
 */
#include "output/report_file.h"

#include "console/console_reading.h"
#include "output/output_texts.h"
#include "output/record_table.h"
#include "system/system.h"

namespace records_app {

namespace {

// The report is a text file: its line ends are CR LF like the console's.
class report_writer : public text_writer {
 public:
  explicit report_writer(file_replacement& file) : file_(file) {}

 protected:
  void write_bytes(std::string_view bytes) override { file_.write(bytes); }

 private:
  // Held by reference, so the file must outlive the writer; save_report declares it first.
  file_replacement& file_;
};

}  // namespace

std::optional<std::string> report_path(const std::string& directory) {
  std::string path = file_path_in(directory, texts::kReportName);
  if (path.size() > kLongestReportPath) return std::nullopt;
  return path;
}

bool save_report(console& con, const record_list& records) {
  con.write(texts::kSaveQuestion);
  std::optional<std::int32_t> answer = read_integer(con);
  if (!answer) return false;
  if (*answer != 1) return true;

  std::optional<std::string> directory = current_directory();
  std::optional<std::string> path =
      directory ? report_path(*directory) : std::nullopt;
  if (!path) {
    con.write(texts::kCannotOpen);
    return true;
  }
  file_replacement file(*path);
  if (!file.open()) {
    con.write(texts::kCannotOpen);
    return true;
  }
  // An empty list leaves an empty report.
  report_writer writer(file);
  print_record_table(writer, records, table_form::file);
  // The outcome is known only after the commit, so every message about it waits until here; an
  // empty list is committed too before its message.
  if (!file.commit()) {
    con.write(texts::kWriteFailed);
  } else if (records.list_is_empty()) {
    con.write(texts::kEmptyList);
  } else {
    con.write(texts::kSavedBefore);
    con.write(*path);
    con.write(texts::kSavedAfter);
  }
  return true;
}

}  // namespace records_app
