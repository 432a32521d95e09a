// The drivable clock: real time by default; in driven mode it stands still
// until a test advances it.
#include "codepages_time/clock.h"

#include "win32/time.h"

#include <map>
#include <mutex>
#include <time.h>
#include <vector>

namespace win32 {
namespace {

// Answers monotonic and wall-clock time in milliseconds, from the system or, in driven mode, from
// two stored readings that stand still between calls. One mutex guards the mode, the readings and
// the listeners. Switching modes or advancing changes the state and copies the listeners under the
// lock, then calls them with it released, so a listener may read the clock itself without a
// deadlock.
struct ClockState {
  std::mutex lock;
  bool driven = false;
  uint64_t driven_now_ms = 0;
  uint64_t driven_epoch_ms = 0;
  int next_token = 1;
  std::map<int, std::function<void()>> listeners;
};

ClockState &state() {
  static ClockState *s =
      new ClockState; // used by timers until the very end of the process
  return *s;
}

// Parts of a millisecond are cut off: 5 s and 1,999,999 ns give 5001.
uint64_t real_ms(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u +
         static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace

uint64_t clock_now_ms() {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  return s.driven ? s.driven_now_ms : real_ms(CLOCK_MONOTONIC);
}

uint64_t clock_epoch_ms() {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  return s.driven ? s.driven_epoch_ms : real_ms(CLOCK_REALTIME);
}

bool clock_is_driven() {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  return s.driven;
}

int clock_add_advance_listener(std::function<void()> listener) {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  int token = s.next_token++;
  s.listeners.emplace(token, std::move(listener));
  return token;
}

// Does not wait for calls in progress: a drive or advance that has already copied the listener
// still calls it, so what it uses must live until then.
void clock_remove_advance_listener(int token) {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  s.listeners.erase(token);
}

} // namespace win32

using namespace win32;

extern "C" void OrxClockDrive(BOOL driven) {
  ClockState &s = state();
  std::vector<std::function<void()>> to_call;
  {
    std::lock_guard guard(s.lock);
    if (driven && !s.driven) {
      // Start from the real readings so the clock does not jump.
      s.driven_now_ms = real_ms(CLOCK_MONOTONIC);
      s.driven_epoch_ms = real_ms(CLOCK_REALTIME);
    }
    s.driven = driven != FALSE;
    for (auto &[token, listener] : s.listeners)
      to_call.push_back(listener);
  }
  // Waiters re-check their deadlines against the new time base.
  for (auto &listener : to_call)
    listener();
}

extern "C" void OrxClockAdvance(DWORD milliseconds) {
  ClockState &s = state();
  std::vector<std::function<void()>> to_call;
  {
    std::lock_guard guard(s.lock);
    if (!s.driven)
      return;
    s.driven_now_ms += milliseconds;
    s.driven_epoch_ms += milliseconds;
    for (auto &[token, listener] : s.listeners)
      to_call.push_back(listener);
  }
  for (auto &listener : to_call)
    listener();
}

extern "C" void OrxClockSetEpochMs(ULONGLONG epoch_ms) {
  ClockState &s = state();
  std::lock_guard guard(s.lock);
  // The tick reading starts from the real one here, but keeps its value when the clock is already
  // driven.
  if (!s.driven) {
    s.driven = true;
    s.driven_now_ms = real_ms(CLOCK_MONOTONIC);
  }
  s.driven_epoch_ms = epoch_ms;
}

extern "C" DWORD GetTickCount(void) {
  return static_cast<DWORD>(clock_now_ms());
}
