// The encodings a data file's texts may be in. The program writes GBK; a
// spreadsheet may save UTF-8 or UTF-16, which the reader turns into GBK
// field by field.

#ifndef RECORDS_APP_DATA_FILE_FILE_ENCODING_H_
#define RECORDS_APP_DATA_FILE_FILE_ENCODING_H_

namespace records_app {

enum class file_encoding { gbk, utf8, utf16 };

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_FILE_ENCODING_H_
