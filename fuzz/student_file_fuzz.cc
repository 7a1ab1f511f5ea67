// The data file's fuzz target: each input is the whole content of a
// students.csv. Built with afl-g++-fast it runs in AFL++'s persistent mode;
// built with plain g++ it checks the files named on its command line.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/student_file_check.h"

#ifdef __AFL_FUZZ_TESTCASE_LEN

#include <unistd.h>  // AFL++'s macros read standard input outside the fuzzer.

__AFL_FUZZ_INIT();

int main() {
  __AFL_INIT();
  const unsigned char* input = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    std::size_t size = __AFL_FUZZ_TESTCASE_LEN;
    records_app::fuzz::check_student_file(
        std::string_view(reinterpret_cast<const char*>(input), size));
  }
  return 0;
}

#else

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)),
                      std::istreambuf_iterator<char>());
    // A failed check aborts; the name says which input it was.
    std::fprintf(stderr, "%s\n", argv[i]);
    records_app::fuzz::check_student_file(bytes);
  }
  return 0;
}

#endif
