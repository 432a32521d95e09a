// wcasm: assembles the text form of a W-code unit into BASE.wh, .wi, .w and .ws.
#include "wctools/text.h"

#include "guarded_main.hpp"
#include "outfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int run(int argc, char **argv) {
  const bool help = argc == 2 && std::string(argv[1]) == "--help";
  for (int i = 1; i < argc && !help; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "wcasm: unknown option %s\nusage: wcasm INPUT.txt BASE\n", argv[i]);
      return 2;
    }
  if (argc != 3) {
    std::fprintf(help ? stdout : stderr, "usage: wcasm INPUT.txt BASE\n");
    return help ? 0 : 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "wcasm: cannot read %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  // Read whole into the string: memory that runs out ends the run, where a copy into a string
  // stream would stop there as if the text ended.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  wcb::UnitFiles files;
  std::string error;
  if (!wcb::assemble(text, files, error)) {
    std::fprintf(stderr, "wcasm: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!wcb::write_files(argv[2], files)) {
    std::fprintf(stderr, "wcasm: cannot write %s.*\n", argv[2]);
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  return orx::guarded_main("wcasm", 1, [&] { return run(argc, argv); });
}
