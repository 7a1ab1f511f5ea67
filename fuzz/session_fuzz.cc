// The fuzz target: each input is the whole of what a user types in one
// session. Built with afl-g++-fast it runs in AFL++'s persistent mode; built
// with plain g++ it checks the files named on its command line, or prints
// the program's output for one of them with --output.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz/session_check.h"

#ifdef __AFL_FUZZ_TESTCASE_LEN

#include <unistd.h>  // AFL++'s macros read standard input outside the fuzzer.

__AFL_FUZZ_INIT();

int main() {
  __AFL_INIT();
  const unsigned char* input = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    std::size_t size = __AFL_FUZZ_TESTCASE_LEN;
    records_app::fuzz::check_session(
        std::string_view(reinterpret_cast<const char*>(input), size));
  }
  return 0;
}

#else

namespace {

bool read_file(const char* path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file),
               std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--output") {
    std::string input;
    if (!read_file(argv[2], input)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    std::cout << records_app::fuzz::session_output(input);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE... | --output FILE\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::string input;
    if (!read_file(argv[i], input)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    // A failed check aborts; the name says which input it was.
    std::fprintf(stderr, "%s\n", argv[i]);
    records_app::fuzz::check_session(input);
  }
  return 0;
}

#endif
