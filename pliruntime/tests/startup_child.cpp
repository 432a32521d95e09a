// A small program on the PL/I run time that reports what start-up gave it.
#include "orxws20.h"

#include <cstdio>
#include <cstring>

// Prints start-up results as lines that startup_test.cpp compares whole, so format and order must
// match there.
int main() {
  std::printf("language=%s\n", JOKOPTCB.language);
  for (int call = 0; call < 2; ++call) {
    void *parameter = nullptr;
    int32_t length = -1;
    ORXINIT(0, &parameter, &length);
    uint16_t prefix = 0;
    std::memcpy(&prefix, parameter, 2);
    std::printf("parameter=%d/%u/%.*s\n", length, prefix, static_cast<int>(prefix),
                static_cast<char *>(parameter) + 2);
    // An empty parameter has length 0 but still a readable prefix; it is not freed.
    if (length > 0)
      ORXPPGDB(-1, &parameter);
  }
  // Starts non-null so that the printed 1 proves ORXINIG cleared it.
  void *instance = nullptr, *previous = reinterpret_cast<void *>(1);
  char *line = nullptr;
  int32_t show = 0;
  ORXINIG(0, &instance, &previous, &line, &show);
  std::printf("windowed=%d/%d/%s/%d\n", instance != nullptr, previous == nullptr, line, show);
  // Byte-swapped on a little-endian machine: 0x0E00 becomes 0x000E, printed as 14.
  const uint16_t host[13] = {0x0E00, 0x3C00, 0x7800, 0, 0, 0, 0, 0x0200, 0x0A00, 0x1400};
  ORXINITP(host);
  std::printf("tabs=%u,%u,%u,%u,%u,%u\n", pliTabTable[0], pliTabTable[1], pliTabTable[2],
              pliTabTable[7], pliTabTable[8], pliTabTable[9]);
  return 0;
}
