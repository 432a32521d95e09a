#include "file_open.hpp"

#include <win32/crt.h>
#include <win32/debug.h>

#include <unistd.h>

std::FILE *open_for_reading(const char *name) {
  // An i386 ELF program built here is read through the PE twin the platform
  // makes from its DWARF.
  char twin[4096];
  DWORD length = OrxDebugImageName(name, twin, sizeof twin);
  const char *path = length != 0 && length < sizeof twin ? twin : name;
  int descriptor = _sopen(path, O_RDONLY | O_BINARY, _SH_DENYNO);
  if (descriptor < 0)
    return nullptr;
  std::FILE *stream = fdopen(descriptor, "rb");
  if (stream == nullptr)
    close(descriptor);
  return stream;
}
