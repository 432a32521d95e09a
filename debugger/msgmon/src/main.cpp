// msgmon: watches the window messages of a chosen process. It takes no
// command-line arguments: --help tells so, and any other is refused.
#include "monitor_program.hpp"

#include <cstdio>
#include <cstring>

namespace {
const char kUsage[] = "usage: msgmon   watches the window messages of a process chosen in its "
                      "window\n";
}

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "msgmon: unexpected argument %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  return runMonitor();
}
