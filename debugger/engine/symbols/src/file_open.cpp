#include "file_open.hpp"

#include <win32/crt.h>

#include <unistd.h>

std::FILE *open_for_reading(const char *name) {
  int descriptor = _sopen(name, O_RDONLY | O_BINARY, _SH_DENYNO);
  if (descriptor < 0)
    return nullptr;
  std::FILE *stream = fdopen(descriptor, "rb");
  if (stream == nullptr)
    close(descriptor);
  return stream;
}
