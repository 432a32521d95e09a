// CreateEventA, OpenEventA, SetEvent and ResetEvent.
#include "threads/sync_state.h"
#include "win32/sync.h"

using namespace win32;

namespace {

BOOL set_state(HANDLE handle, bool signalled) {
  auto event = lookup_sync(handle, SyncKind::Event);
  if (!event)
    return FALSE;
  DomainLock guard(event->domain());
  event->state().signalled = signalled ? 1 : 0;
  // wait_objects compares this count with the one it first saw, so a waiter on a manual-reset
  // event is let go even when ResetEvent clears the event before that waiter looks again.
  if (signalled && event->state().manual_reset)
    ++event->state().sets;
  // Clearing an event cannot satisfy a wait, so only setting it wakes sleepers, still under the
  // domain's lock.
  if (signalled)
    event->domain().changed(*event);
  return TRUE;
}

} // namespace

extern "C" HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state,
                               LPCSTR name) {
  SyncState initial;
  initial.kind = SyncKind::Event;
  initial.manual_reset = manual_reset ? 1 : 0;
  initial.signalled = initial_state ? 1 : 0;
  return create_sync_object(name, initial);
}

extern "C" HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
  return open_named_sync_object(name, SyncKind::Event);
}

extern "C" BOOL SetEvent(HANDLE event) { return set_state(event, true); }

extern "C" BOOL ResetEvent(HANDLE event) { return set_state(event, false); }
