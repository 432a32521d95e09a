// _SysAllocMem and _SysFreeMem: page-granular blocks of zeroed memory.
#include "crtsys.h"

#include <sys/mman.h>

namespace {

constexpr unsigned long kPage = 4096;

unsigned long rounded(unsigned long size) { return (size + kPage - 1) / kPage * kPage; }

} // namespace

extern "C" int _SysAllocMem(void **block, unsigned long size, unsigned) {
  if (block == nullptr || size == 0)
    return 87;
  void *p =
      mmap(nullptr, rounded(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    *block = nullptr;
    return 8;
  }
  *block = p;
  return 0;
}

extern "C" int _SysFreeMem(void *block, unsigned long size) {
  if (block == nullptr || size == 0)
    return 87;
  return munmap(block, rounded(size)) == 0 ? 0 : 87;
}
