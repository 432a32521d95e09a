// The run time's default heap.
#include "control.h"

#include <cstdlib>

extern "C" {

void ORXPPGDI() {}

void *ORXPPGDA(uint32_t size) {
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    ORXPERRC(PLI_ERROR, 199, 1);
  return block;
}

void ORXPPGDL(int32_t, void **block) {
  if (block == nullptr)
    return;
  std::free(*block);
  *block = nullptr;
}

void ORXPPGDB(int32_t heap, void **block) { ORXPPGDL(heap, block); }

} // extern "C"
