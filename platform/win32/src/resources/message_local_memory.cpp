// Local memory blocks: plain heap blocks.
#include "win32/message.h"

#include <cstdlib>
#include <cstring>

extern "C" HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  // A block is handed to the caller across the C boundary; LocalFree frees it.
  void *block = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                        : std::malloc(bytes ? bytes : 1);
  if (block == nullptr)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

extern "C" HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
