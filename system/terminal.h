// The terminal the program may be talking to: whether a standard stream is
// one, what character set it shows, how wide it is, and its bytes.

#ifndef RECORDS_APP_SYSTEM_TERMINAL_H_
#define RECORDS_APP_SYSTEM_TERMINAL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace records_app {

// True when standard input, or output, is a terminal (a Windows console).
bool standard_input_is_terminal();
bool standard_output_is_terminal();

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the
// C library names it: "UTF-8", "GBK", "ANSI_X3.4-1968" for the C locale.
// The program's own locale is left as it was. A Windows console is spoken
// to in UTF-16, which terminal_write takes as UTF-8: there it is "UTF-8".
std::string terminal_charset();

// The width of standard output's terminal in columns, as it is now; 0 when
// it cannot be told.
int terminal_columns();

// Reads what is typed at standard input's terminal, as read_standard_input
// does; a Windows console's characters come as UTF-8, and Ctrl+Z at the
// start of a line is the end of the input.
std::ptrdiff_t terminal_read(char* buffer, std::size_t size);

// Writes to standard output's terminal, as write_standard_output does; a
// Windows console gets the UTF-8 `bytes` as its characters.
bool terminal_write(std::string_view bytes);

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_TERMINAL_H_
