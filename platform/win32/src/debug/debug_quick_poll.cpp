// A wait that looks again for a moment before it sleeps.
#include "debug_quick_poll.h"

#include <sched.h>

#include <chrono>

namespace win32::debug {

namespace {

// Long enough for the stub's answer to a packet and for most stops after a
// short run (a conditional breakpoint's next hit), short enough that a
// program running on costs nothing that shows.
constexpr std::chrono::microseconds kLookAgainFor{300};

bool several_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1;
}

} // namespace

int quick_poll(pollfd *fds, nfds_t count, int timeout_ms) {
  static const bool look_again = several_processors();
  if (look_again && timeout_ms != 0) {
    const auto until = std::chrono::steady_clock::now() + kLookAgainFor;
    do {
      if (int rc = ::poll(fds, count, 0); rc != 0)
        return rc;
    } while (std::chrono::steady_clock::now() < until);
  }
  return ::poll(fds, count, timeout_ms);
}

} // namespace win32::debug
