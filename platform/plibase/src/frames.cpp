// Per-thread chain of frame registrations.
#include "kbrws20.h"
#include "state.h"

#include <cstring>

namespace kbr {

thread_local ThreadState g_thread;

} // namespace kbr

using kbr::g_thread;

extern "C" {

void kbrRegisterFrame(KBR_REGISTRATION *registration) {
  registration->next = g_thread.newest;
  g_thread.newest = registration;
}

void kbrUnregisterFrame(KBR_REGISTRATION *registration) {
  // Frames end newest first; a registration further down (a frame left by a
  // jump that skipped its destructor order) is unlinked where it stands.
  if (registration == nullptr)
    return;
  KBR_REGISTRATION **link = &g_thread.newest;
  while (*link != nullptr && *link != registration)
    link = &(*link)->next;
  if (*link == registration)
    *link = registration->next;
  registration->next = nullptr;
}

KBR_REGISTRATION *KBRGRR() {
  if (g_thread.newest == nullptr)
    return reinterpret_cast<KBR_REGISTRATION *>(intptr_t{-1});
  return g_thread.newest;
}

int kbrIsPLIRegRec(const KBR_REGISTRATION *registration) {
  if (registration == nullptr || registration == reinterpret_cast<KBR_REGISTRATION *>(intptr_t{-1}))
    return 0;
  const KBR_HANDLER_DESCRIPTOR *d = registration->descriptor;
  return d != nullptr && std::memcmp(d->signature, "KBR4", 4) == 0 && d->handler != nullptr;
}

KBR_REGISTRATION *kbrGetRegRecForStackFrame(const void *frame_base) {
  for (KBR_REGISTRATION *r = g_thread.newest; r != nullptr; r = r->next)
    if (r->frame_base == frame_base)
      return r;
  return nullptr;
}

const void *kbrGetSIBPtrFromRegRec(const KBR_REGISTRATION *registration) {
  return registration != nullptr ? registration->block_info : nullptr;
}

void *kbrGetStackFrameFromRegRec(const KBR_REGISTRATION *registration) {
  return registration != nullptr ? registration->frame_base : nullptr;
}

// Addresses only (see the header): the signal handlers dispatch processor exceptions.
void kbrchdlr() {}
void kbrACEH() {}
void kbrCFEH() {}
void kbrTEH() {}

} // extern "C"
