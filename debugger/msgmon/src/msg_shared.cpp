#include "msg_shared.hpp"

#include <cstdlib>

namespace {
HINSTANCE library = nullptr;
}

void *MsgAlloc(uint32_t size, int zeroed) {
  void *block = zeroed ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (!block)
    std::exit(55);
  return block;
}

void MsgFree(void *block) { std::free(block); }

void setResourceLibrary(HINSTANCE module) { library = module; }

HINSTANCE resourceLibrary() { return library; }

int loadText(unsigned number, char *buffer) {
  buffer[0] = '\0';
  if (LoadStringA(library, number, buffer, 256) <= 0)
    buffer[0] = '\0';
  return 0;
}
