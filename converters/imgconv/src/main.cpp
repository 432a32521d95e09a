// imgconv: the image conversion window program.
#include "imgconv.h"
#include "outfile.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  // Any argument ends the program before a window is made, and only the first is looked at. Help
  // goes to standard output with exit code 0; "-x" or "a.bmp" gets a message and the usage on
  // standard error, with code 2.
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (!help)
      std::fprintf(stderr, "imgconv: %s %s\n",
                   argv[1][0] == '-' ? "unknown option" : "unexpected argument", argv[1]);
    std::fprintf(help ? stdout : stderr,
                 "Usage: imgconv\n"
                 "Converts bitmap, icon, cursor and pointer files between the Windows and the\n"
                 "Kavos formats in its window; it takes no arguments.\n");
    return help ? 0 : 2;
  }
  orx::remove_pending_outputs_on_signals(); // a Save under way leaves the old file
  return imgconvMain(GetModuleHandleA(nullptr), nullptr, argv[0], SW_SHOWNORMAL);
}
