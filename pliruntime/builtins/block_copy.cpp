// The run time's block copy and overlap-safe block move, reached through two
// routine pointers chosen once at load.
#include "internal.h"

namespace {

void copy_forward(void *target, const void *source, int32_t count) {
  if (count > 0)
    std::memcpy(target, source, static_cast<size_t>(count));
}

void move_safe(void *target, const void *source, int32_t count) {
  if (count > 0)
    std::memmove(target, source, static_cast<size_t>(count));
}

void (*g_copy)(void *, const void *, int32_t) = copy_forward;
void (*g_move)(void *, const void *, int32_t) = move_safe;

} // namespace

extern "C" {

void pliBlockCopy(void *target, const void *source, int32_t count) {
  g_copy(target, source, count);
}

void pliBlockMove(void *target, const void *source, int32_t count) {
  g_move(target, source, count);
}

// The platform copy serves every processor, so there is nothing to choose.
void pliSelectCopyRoutines() {
  g_copy = copy_forward;
  g_move = move_safe;
}

} // extern "C"
