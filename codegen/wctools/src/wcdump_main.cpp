// wcdump: prints a W-code unit as wcasm text, then checks it with the back
// end's reader; malformed input is named by file and offset.
#include "wctools/text.h"

#include "driver/backend.h"
#include "driver/timer.h"

#include "guarded_main.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: wcdump [--no-check] BASE\n"
    "  prints the W-code unit BASE.wh, BASE.wi, BASE.w and BASE.ws as wcasm\n"
    "  text, then checks it with the back end's reader (--no-check: only prints)\n";

int run(int argc, char **argv) {
  bool check = true;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg < argc && std::string(argv[arg]) == "--no-check") {
    check = false;
    ++arg;
  }
  // A base name never starts with "-": such a word is an option this tool lacks.
  if (argc - arg != 1 || argv[arg][0] == '-') {
    for (int i = arg; i < argc; ++i)
      if (argv[i][0] == '-') {
        std::fprintf(stderr, "wcdump: unknown option %s\n", argv[i]);
        break;
      }
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string base = argv[arg];
  wcb::UnitFiles files;
  if (!wcb::read_files(base, files)) {
    // The first of the four that cannot be read, with the reason.
    for (const char *suffix : {".wh", ".wi", ".w", ".ws"})
      if (::access((base + suffix).c_str(), R_OK) != 0) {
        std::fprintf(stderr, "wcdump: cannot read %s%s: %s\n", base.c_str(), suffix,
                     std::strerror(errno));
        return 1;
      }
    std::fprintf(stderr, "wcdump: cannot read %s.wh, .wi, .w and .ws\n", base.c_str());
    return 1;
  }
  std::string text, error;
  if (!wcb::disassemble(files, text, error)) {
    std::fprintf(stderr, "wcdump: %s%s\n", base.c_str(), error.substr(1).c_str());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!check)
    return 0;
  // The reader's own checks: symbols, .ws offsets, options, stack use.
  std::string f = "-F";
  std::string s = "-S";
  std::string src = base + ".w";
  char *args[] = {argv[0], f.data(), base.data(), s.data(), src.data(), nullptr};
  timer_construct(&phase_timer);
  int rc = backend_main(5, args);
  return rc == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  return orx::guarded_main("wcdump", 1, [&] { return run(argc, argv); });
}
