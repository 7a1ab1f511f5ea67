// The command line: the program runs its dialogue and takes no options
// but those that ask about it. Arguments that are not options are
// ignored; "--" ends the options, and "-" alone is no option.

#ifndef RECORDS_APP_APP_START_OPTIONS_H_
#define RECORDS_APP_APP_START_OPTIONS_H_

#include <string_view>

namespace records_app {

enum class start_action {
  run,         // the dialogue
  help,        // --help, -h: the usage text
  version,     // --version, -V
  bad_option,  // anything else that starts with '-'
};

// What the arguments after the program's name ask for: the first option
// decides. `option` is set to the option that was refused.
start_action read_start_options(int argc, const char* const* argv,
                                std::string_view& option);

}  // namespace records_app

#endif  // RECORDS_APP_APP_START_OPTIONS_H_
