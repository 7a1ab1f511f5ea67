/*
 * Scans the arguments from left to right and stops at the first that settles the outcome, so "x
 * --help --bad" gives help.
 */
#include "app/start_options.h"

namespace records_app {

start_action read_start_options(int argc, const char* const* argv,
                                std::string_view& option) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return start_action::help;
    if (argument == "--version" || argument == "-V") {
      return start_action::version;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      // A view into argv's own bytes, not a copy.
      option = argument;
      return start_action::bad_option;
    }
  }
  return start_action::run;
}

}  // namespace records_app
