// The banner written at the start and the help screen.

#ifndef RECORDS_APP_APP_SCREENS_H_
#define RECORDS_APP_APP_SCREENS_H_

#include "console/console.h"

namespace records_app {

// The frame with the command list, the tip and the first prompt.
void print_banner(console& con);

// The frame with the command list alone.
void print_help(console& con);

}  // namespace records_app

#endif  // RECORDS_APP_APP_SCREENS_H_
