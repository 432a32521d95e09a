// Hands the command line to the sort library and exits with its result.
#include "vlqnsort.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs("Usage: vlqnsort [-s MainFunction]...[Option][-x ExtendedOption]\n"
               "\t\t\t\t [-bdefinr][-k FieldRange]...[--]...[Infile]...\n",
               stdout);
    return 0;
  }
  return Velquin_Command(argc, argv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
