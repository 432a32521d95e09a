// Reads or writes one setting from a process of its own:
//   settings_probe write KEY SECTION VALUE   (exit 0 when stored)
//   settings_probe read KEY SECTION          (prints the value; exit 1 when unset)
#include "orxwenv.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0)
    return writeStringValue(argv[2], argv[3], argv[4]) == 1 ? 0 : 2;
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) {
    const char *value = readenv(argv[2], argv[3]);
    if (value == nullptr)
      return 1;
    std::fputs(value, stdout);
    return 0;
  }
  std::fputs("usage: settings_probe write KEY SECTION VALUE | read KEY SECTION\n", stderr);
  return 2;
}
