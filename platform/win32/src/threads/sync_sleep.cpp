// Sleep: on the real clock, or advancing the driven one.
#include "codepages_time/clock.h"
#include "win32/sync.h"
#include "win32/time.h"

#include <atomic>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {
// Off by default, so even a driven clock leaves Sleep waiting in real time until this is switched
// on.
std::atomic<bool> g_sleep_advances{false};
} // namespace

extern "C" void OrxClockSleepAdvances(BOOL advances) { g_sleep_advances = advances != FALSE; }

extern "C" void Sleep(DWORD milliseconds) {
  // INFINITE is kept out because it would be added to the clock as an ordinary number of
  // milliseconds.
  if (g_sleep_advances && win32::clock_is_driven() && milliseconds != INFINITE) {
    OrxClockAdvance(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;)
      ::pause();
  }
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted call stores the remaining time in left, so signals do not restart the full
  // delay.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
