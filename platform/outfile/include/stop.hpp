// Waits on slow inputs and outputs (a FIFO, a pipe, a terminal, a socket) that a stop ends.
//
// A program whose signal handlers only mark the run stopped (so that it winds down as after an
// error) must not then wait on for a partner that never comes: its waits go through these, which
// end as soon as the run's STOPPED check says so. A handler calls wake_waits() after marking, so
// the waits see the mark at once rather than at their next look.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace orx {

// True once the run the wait belongs to is stopped; empty for a wait that only a signal ends.
using Stopped = std::function<bool()>;

// Wakes every wait of the process so that it looks at its STOPPED check again; async-signal-safe.
void wake_waits() noexcept;

// Waits until FD is ready for EVENTS (POLLIN, POLLOUT): true, or false once STOPPED says so
// (looked at on every wake and at least every 200 ms).
bool wait_ready(int fd, short events, const Stopped &stopped);

// open(2) of PATH with FLAGS (and MODE for O_CREAT), except that a FIFO is waited for as STOPPED
// allows: for reading until a writer has written or gone, for writing until a reader is there.
// The descriptor, or -1 with errno (EINTR when stopped). With no STOPPED check it is open(2).
int open_waiting(const std::string &path, int flags, mode_t mode, const Stopped &stopped);

} // namespace orx
