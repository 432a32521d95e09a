// Beep: recorded, never sounded.
#include "win32/window.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Beep appends each accepted frequency and duration to one process-wide list, which the two Orx
// functions read by count and by index. The mutex guards every access to that list.
std::mutex beeps_lock;
std::vector<std::pair<DWORD, DWORD>> &beeps() {
  static std::vector<std::pair<DWORD, DWORD>> list;
  return list;
}

} // namespace

extern "C" BOOL Beep(DWORD frequency, DWORD duration) {
  // Both bounds are accepted: 37 and 32767 are recorded, while 36 fails and leaves the list
  // unchanged.
  if (frequency < 0x25 || frequency > 0x7FFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(beeps_lock);
  beeps().emplace_back(frequency, duration);
  return TRUE;
}

extern "C" DWORD OrxBeepCount(void) {
  std::lock_guard<std::mutex> hold(beeps_lock);
  return static_cast<DWORD>(beeps().size());
}

extern "C" BOOL OrxGetBeep(DWORD index, DWORD *frequency, DWORD *duration) {
  std::lock_guard<std::mutex> hold(beeps_lock);
  if (index >= beeps().size())
    return FALSE;
  // Either output may be null when only the other is wanted.
  if (frequency != nullptr)
    *frequency = beeps()[index].first;
  if (duration != nullptr)
    *duration = beeps()[index].second;
  return TRUE;
}
