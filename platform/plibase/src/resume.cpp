// Resume points and non-local jumps, carried by a C++ exception.
#include "kbrws20.h"

namespace {

struct Jump {
  void *target;
  intptr_t value;
};

} // namespace

extern "C" {

intptr_t kbrRunUnderResumePoint(void *buffer, KBR_BODY body, void *context) {
  try {
    body(context);
    return 0;
  } catch (const Jump &jump) {
    if (jump.target != buffer)
      throw;
    return jump.value;
  }
}

void KBRLJMP(void *target, intptr_t value) { throw Jump{target, value}; }

} // extern "C"
