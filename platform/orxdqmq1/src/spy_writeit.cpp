// The monitor's trace: one line per call on standard error.
#include "orxdqmq1.h"

#include <cstdio>
#include <cstring>

extern "C" int VjdSpyWriteit(const char *text) {
  if (!text)
    return 0;
  size_t length = strnlen(text, 255);
  std::fwrite(text, 1, length, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return 1;
}
