#include "app/screens.h"

#include <string_view>

#include "app/app_texts.h"

namespace records_app {

namespace {

// The compiler's __DATE__ is the build date in the banner's own form,
// 'Mar  5 2024'.
constexpr std::string_view kBuildDate = __DATE__;

void print_screen(console& con) {
  for (std::string_view line : texts::kScreenHead) con.write(line);
  con.write(texts::kDateLineBefore);
  con.write(kBuildDate);
  con.write(texts::kDateLineAfter);
  for (std::string_view line : texts::kScreenCommands) con.write(line);
}

}  // namespace

void print_banner(console& con) {
  print_screen(con);
  con.write(texts::kTip);
  con.write(texts::kFirstPrompt);
}

void print_help(console& con) { print_screen(con); }

}  // namespace records_app
