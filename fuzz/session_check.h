// Runs one whole session over an in-memory console and checks what must hold
// for every input; a broken rule is reported on standard error and ends the
// process with abort(), which the fuzzer records as a crash.

#ifndef RECORDS_APP_FUZZ_SESSION_CHECK_H_
#define RECORDS_APP_FUZZ_SESSION_CHECK_H_

#include <string>
#include <string_view>

namespace records_app::fuzz {

void check_session(std::string_view input);

// The bytes the program writes for `input`, for looking at a finding.
std::string session_output(std::string_view input);

}  // namespace records_app::fuzz

#endif  // RECORDS_APP_FUZZ_SESSION_CHECK_H_
