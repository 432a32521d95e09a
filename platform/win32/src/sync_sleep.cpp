/*
 * Suspends the calling thread: zero merely yields the processor, INFINITE never returns, and other
 * durations resume after a signal with the time left.
 */
#include "win32/sync.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern "C" void Sleep(DWORD milliseconds) {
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
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
