// Standard input and output as the program uses them: raw bytes, no CR added
// or removed on the way.

#ifndef RECORDS_APP_SYSTEM_STANDARD_STREAMS_H_
#define RECORDS_APP_SYSTEM_STANDARD_STREAMS_H_

#include <cstddef>
#include <string_view>

namespace records_app {

// Puts standard input and output in binary mode and makes a file-size limit
// fail a write instead of ending the process, so that a save can clean up
// and say so. Called once, at the start of the run.
void set_up_process();

// Reads up to `size` bytes of standard input. Gives the count, 0 at the end of
// the input and -1 on a read error; returns as soon as any bytes are there.
// An interrupted read is made again, and input opened without blocking is
// waited for, so that every read blocks until input arrives.
std::ptrdiff_t read_standard_input(char* buffer, std::size_t size);

// What made the last read of standard input give -1, in words.
const char* standard_input_error();

// Writes all of `bytes` to standard output. False when the write failed.
// Output opened without blocking is waited for, as input is.
bool write_standard_output(std::string_view bytes);

// What made the failed write of standard output fail, in words.
const char* standard_output_error();

// Writes `bytes` to standard error, if it can; a failure there is left
// unsaid.
void write_standard_error(std::string_view bytes);

// True when the end of standard input leaves the cursor on the line the
// program wrote last: standard input is a terminal, where the end (Ctrl+D)
// brings no line end of its own, so that a line end must be written for
// the shell's prompt to start on a new line. False on a pipe or a file, and
// on a Windows console, whose end of input (Ctrl+Z, then Enter) has ended
// the line already.
bool input_end_leaves_line_open();

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_STANDARD_STREAMS_H_
