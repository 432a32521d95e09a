// msgmon: watches the window messages of a chosen process. Command-line
// arguments are not used, but --help tells so.
#include "monitor_program.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: msgmon   watches the window messages of a process chosen in its "
                "window\n");
    return 0;
  }
  return runMonitor();
}
