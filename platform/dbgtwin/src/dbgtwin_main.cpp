// dbgtwin PROG [OUT.exe]: writes the PE twin of the i386 ELF program PROG
// (by default PROG.exe beside it) with debug data made from its DWARF.
#include "dbgtwin.hpp"
#include "outfile.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

void usage(std::FILE *to) {
  std::fprintf(to, "usage: dbgtwin PROG [OUT.exe]\n"
                   "Writes the PE twin of the i386 ELF program PROG, with debug data made from\n"
                   "its DWARF, to OUT.exe (by default PROG.exe beside PROG).\n");
}

} // namespace

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  // A word that starts with "-" is an option here, and dbgtwin has none but --help: a file
  // of such a name is given as ./-name.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "dbgtwin: unknown option %s\n", argv[i]);
      usage(stderr);
      return 2;
    }
  if (argc < 2 || argc > 3 || *argv[1] == '\0' || (argc == 3 && *argv[2] == '\0')) {
    usage(stderr);
    return 2;
  }
  const std::string program = argv[1];
  const std::string output = argc == 3 ? argv[2] : program + ".exe";
  dbgtwin::Report report;
  try {
    report = dbgtwin::write_twin(program, output);
  } catch (const std::bad_alloc &) {
    // The twin is written whole or not at all: the output is left as it was.
    std::fprintf(stderr, "dbgtwin: not enough memory for the debug data of %s\n", program.c_str());
    return 1;
  }
  if (!report.written) {
    std::fprintf(stderr, "dbgtwin: %s\n", report.error.c_str());
    return 1;
  }
  for (const std::string &warning : report.warnings)
    std::fprintf(stderr, "dbgtwin: warning: %s: %s\n", program.c_str(), warning.c_str());
  return 0;
}
