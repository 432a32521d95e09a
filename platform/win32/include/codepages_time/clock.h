// The drivable clock shared by GetTickCount, time-of-day calls and timers.
#pragma once

#include <cstdint>
#include <functional>

namespace win32 {

// Milliseconds on the monotonic (or driven) clock.
uint64_t clock_now_ms();
// Milliseconds since 1970-01-01 UTC on the wall (or driven) clock.
uint64_t clock_epoch_ms();
bool clock_is_driven();
// Called (on the advancing thread) after each OrxClockAdvance, so waiters on
// the driven clock can re-check their deadlines. Answers a token for removal.
int clock_add_advance_listener(std::function<void()> listener);
void clock_remove_advance_listener(int token);

} // namespace win32
