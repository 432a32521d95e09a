// The back end program.
#include "driver/backend.h"
#include "driver/timer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: backend [-a LISTING] [-c LISTING] [-o OBJECT] [-i LEVEL] [-f BASE]\n"
                "               [-s SOURCE] [-t O|W|S|L] [-e MODE] [-?] [-d] [NAME...]\n");
    return 0;
  }
  timer_construct(&phase_timer);
  int rc = backend_main(argc, argv);
  timer_destroy(&phase_timer);
  return rc;
}
