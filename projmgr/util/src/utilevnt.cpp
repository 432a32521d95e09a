// IPHUtilEventSem: a named manual-reset event.
#include "iphsem.hpp"
#include "iphtrace.hpp"

#include <ierrinfo.hpp>
#include <windows.h>

namespace {

[[noreturn]] void raise(unsigned long code, const char *operation, const char *function,
                        unsigned long line) {
  ISystemErrorInfo(code, operation)
      .throwError(IExceptionLocation("utilevnt", function, line), IException::recoverable);
}

// Both the constructor and open() go through this prefix, so a name created by one is found by the
// other. A null or empty name gives an empty string, which the constructor turns into an unnamed
// event.
IString systemName(const char *name) {
  if (name == nullptr || *name == '\0')
    return IString();
  return IString("/SEM32/") + name;
}

// WaitForSingleObject's result as a code: 0 posted, else the failure.
unsigned long waitCode(HANDLE handle, DWORD limit, bool &failed) {
  const DWORD result = WaitForSingleObject(handle, limit);
  // A timeout also comes back as a nonzero code (WAIT_TIMEOUT, 258), so this flag is what tells it
  // from a wait that could not be made.
  failed = result == WAIT_FAILED;
  if (failed)
    return GetLastError();
  return result;
}

} // namespace

IPHUtilEventSem::IPHUtilEventSem(IPH_BOOLEAN flag, IPH_CHAR *name, IPH_BOOLEAN initiallyPosted,
                                 IPH_BOOLEAN create) {
  (void)flag;
  if (!create)
    return;
  const IString system = systemName(name);
  // If an event of this name exists already, CreateEventA returns a handle to it and its present
  // state stands, whatever initiallyPosted says.
  handle_ = CreateEventA(nullptr, TRUE, initiallyPosted ? TRUE : FALSE,
                         system.isEmpty() ? nullptr : system.data());
  if (handle_ == nullptr)
    raise(GetLastError(), "CreateEventSem",
          "IPHUtilEventSem::IPHUtilEventSem(IPH_BOOLEAN,IPH_CHAR*,IPH_BOOLEAN,IPH_BOOLEAN)", 104);
}

IPHUtilEventSem::~IPHUtilEventSem() {
  if (handle_ != nullptr)
    CloseHandle(handle_);
}

void IPHUtilEventSem::open(const IString &name) {
  const IString system = systemName(name);
  // The new event is opened before the old handle is closed, so a failing open raises with the
  // current event still in place.
  HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, system.data());
  if (opened == nullptr)
    raise(GetLastError(), "OpenEventSem", "IPHUtilEventSem::open(const IString&)", 151);
  if (handle_ != nullptr)
    CloseHandle(handle_);
  handle_ = opened;
}

void IPHUtilEventSem::post() {
  if (!SetEvent(handle_))
    raise(GetLastError(), "Post/SetEventSem", "IPHUtilEventSem::post()", 177);
}

void IPHUtilEventSem::wait(MaxWait how, IPH_ULONG milliseconds) {
  DWORD limit = INFINITE;
  if (how == noWait)
    limit = 0;
  else if (how == waitTimed)
    limit = milliseconds;
  bool failed = false;
  const unsigned long code = waitCode(handle_, limit, failed);
  // After a failed wait the reset is skipped: on the same handle it could raise its own error in
  // place of the wait's.
  if (!failed) {
    IPH_ULONG count = 0;
    reset(&count);
  }
  if (code != 0)
    raise(code, "OpenEventSem", "IPHUtilEventSem::wait(MaxWait,IPH_ULONG)", 260);
}

// Unlike the other overload, this one leaves the event posted, so later waits return at once until
// someone calls reset().
void IPHUtilEventSem::wait(IPH_ULONG milliseconds) {
  bool failed = false;
  const unsigned long code = waitCode(handle_, milliseconds, failed);
  if (code != 0)
    raise(code, "OpenEventSem", "IPHUtilEventSem::wait(IPH_ULONG)", 291);
}

void IPHUtilEventSem::reset(IPH_ULONG *count) {
  if (!ResetEvent(handle_))
    raise(GetLastError(), "ResetEventSem", "IPHUtilEventSem::reset(IPH_ULONG*)", 324);
  // A Win32 event keeps no number of posts, so the count handed back is 0.
  if (count != nullptr)
    *count = 0;
}

void IPHUtilEventSem::reset(IPH_ULONG count) { reset(&count); }

IPH_BOOLEAN IPHUtilEventSem::isPosted() {
  // The event is manual-reset, so this wait of at most 1 ms does not consume the post.
  return WaitForSingleObject(handle_, 1) == WAIT_OBJECT_0 ? 1 : 0;
}
