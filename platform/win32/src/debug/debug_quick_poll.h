// Waits on descriptors whose answer is due within microseconds: a packet of
// the stub, its stop after a short run.
#pragma once

#include <poll.h>

namespace win32::debug {

// As poll, but for its first moments it looks again without sleeping. A
// thread put to sleep here is woken on an idle processor, on a virtual
// machine by way of the host, and that wake-up costs more than the stub's
// answer. It sleeps at once with one processor allowed, when the allowed
// ones were idle less than a quarter of one processor's time of late, or
// for a while after a look was held up by another thread: there looking
// again would take the stub's time.
int quick_poll(pollfd *fds, nfds_t count, int timeout_ms);

} // namespace win32::debug
