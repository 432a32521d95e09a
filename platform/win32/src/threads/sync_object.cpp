// Events, mutexes and semaphores as waitable objects: their state, ownership and handles.
#include "threads/sync_state.h"

namespace win32 {

HANDLE create_named_sync_object(const char *name, const SyncState &initial);

namespace {

bool owned_by(const SyncState &state, const Identity &who) {
  return state.owner_pid == who.pid && state.owner_tid == who.tid && state.owner_start == who.start;
}

Identity owner_of(const SyncState &state) {
  return Identity{state.owner_pid, state.owner_tid, state.owner_start};
}

} // namespace

ObjectKind SyncObject::kind() const {
  switch (state_->kind) {
  case SyncKind::Event:
    return ObjectKind::Event;
  case SyncKind::Mutex:
    return ObjectKind::Mutex;
  case SyncKind::Semaphore:
    return ObjectKind::Semaphore;
  default:
    return ObjectKind::Other;
  }
}

// Called with the domain locked. It takes nothing for the caller, but it does clear the ownership
// of a mutex whose owner has died.
bool SyncObject::ready(const Identity &self) {
  SyncState &s = *state_;
  switch (s.kind) {
  case SyncKind::Event:
    return s.signalled != 0;
  case SyncKind::Semaphore:
    return s.count > 0;
  case SyncKind::Mutex:
    if (s.owner_pid == 0 || owned_by(s, self))
      return true;
    if (thread_alive(owner_of(s)))
      return false;
    // The owning thread ended without releasing: the mutex is abandoned.
    s.owner_pid = 0;
    s.owner_tid = 0;
    s.owner_start = 0;
    s.recursion = 0;
    // The mark stays until the next acquire, which hands it to the new owner as WAIT_ABANDONED_0.
    s.abandoned = 1;
    return true;
  default:
    return false;
  }
}

// Relies on wait_objects having found the object ready under the same lock. True means the mutex
// was taken over from a dead owner, not that the call succeeded.
bool SyncObject::acquire(const Identity &self) {
  SyncState &s = *state_;
  switch (s.kind) {
  case SyncKind::Event:
    // An auto-reset event is used up by the one wait it satisfies; a manual-reset event stays
    // signalled.
    if (!s.manual_reset)
      s.signalled = 0;
    return false;
  case SyncKind::Semaphore:
    // Cannot go below zero, as ready() required a positive count under this lock.
    --s.count;
    return false;
  case SyncKind::Mutex: {
    if (owned_by(s, self)) {
      ++s.recursion;
      return false;
    }
    s.owner_pid = self.pid;
    s.owner_tid = self.tid;
    s.owner_start = self.start;
    s.recursion = 1;
    bool abandoned = s.abandoned != 0;
    s.abandoned = 0;
    return abandoned;
  }
  default:
    return false;
  }
}

// True makes wait_objects sleep in short slices and look again.
bool SyncObject::polled(const Identity &self) {
  // An owner in another process can be killed without anyone waking us.
  return state_->kind == SyncKind::Mutex && state_->owner_pid != 0 && state_->owner_pid != self.pid;
}

WakeWord SyncObject::wake_word() {
  return word_ != nullptr ? WakeWord{word_, domain_.shared()} : Waitable::wake_word();
}

// For an owner thread in this process no polling is needed: the wait also sleeps on the local
// domain's word.
bool SyncObject::owner_may_end(const Identity &self) {
  return state_->kind == SyncKind::Mutex && state_->owner_pid == self.pid &&
         state_->owner_tid != self.tid;
}

uint32_t SyncObject::releases() {
  return state_->kind == SyncKind::Event && state_->manual_reset ? state_->sets : 0;
}

HANDLE create_sync_object(const char *name, const SyncState &initial) {
  // A null or empty name gives an unnamed object in the local domain.
  if (name && *name)
    return create_named_sync_object(name, initial);
  auto state = std::make_shared<SyncState>(initial);
  // Taken before the call below, since arguments are evaluated in no fixed order and the move
  // could empty the pointer first.
  SyncState *raw = state.get();
  HANDLE handle =
      insert_handle(std::make_shared<SyncObject>(local_domain(), raw, std::move(state)));
  if (handle)
    SetLastError(ERROR_SUCCESS);
  return handle;
}

std::shared_ptr<SyncObject> lookup_sync(HANDLE handle, SyncKind kind) {
  auto object = lookup_handle_as<SyncObject>(handle);
  // A live handle of the wrong kind, such as a mutex passed to SetEvent, is refused here.
  if (object && object->state().kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

} // namespace win32
