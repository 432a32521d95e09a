// The scroll bars of windows: shown state, range and position.
#include "win32/window_controls.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Keeps, for a window's horizontal and vertical scroll bars, whether each is shown, its range and
// its position; nothing is drawn here. The exported calls take bars_lock, reach their Bar through
// bar_locked, which makes a window's pair when it is first asked for, and finish with its fields
// before the lock goes.
struct Bar {
  bool shown = false;
  int minimum = 0;
  int maximum = 100;
  int position = 0;
};

// Indexed directly by SB_HORZ (0) and SB_VERT (1), so any other value must be turned away before
// the lookup.
struct Bars {
  Bar bar[2];
};

std::mutex bars_lock;
std::map<HWND, Bars> &all_bars() {
  static std::map<HWND, Bars> bars;
  return bars;
}

// Under the lock: the bars of WINDOW, made from its style on first use;
// null for no window or no such bar.
Bar *bar_locked(HWND window, int which) {
  // SB_BOTH is refused here as well, as one pointer cannot name two bars; ShowScrollBar splits it
  // beforehand.
  if ((which != SB_HORZ && which != SB_VERT) || !IsWindow(window)) {
    SetLastError(IsWindow(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto it = all_bars().find(window);
  if (it == all_bars().end()) {
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    Bars made;
    made.bar[SB_HORZ].shown = (style & WS_HSCROLL) != 0;
    made.bar[SB_VERT].shown = (style & WS_VSCROLL) != 0;
    it = all_bars().emplace(window, made).first;
  }
  return &it->second.bar[which];
}

} // namespace

extern "C" BOOL WINAPI ShowScrollBar(HWND window, int which, BOOL show) {
  std::lock_guard lock(bars_lock);
  if (which == SB_BOTH) {
    // Both pointers lead into the same map entry, and neither bar changes unless both were found.
    Bar *h = bar_locked(window, SB_HORZ), *v = bar_locked(window, SB_VERT);
    if (!h || !v)
      return FALSE;
    h->shown = v->shown = show != FALSE;
    return TRUE;
  }
  Bar *bar = bar_locked(window, which);
  if (!bar)
    return FALSE;
  bar->shown = show != FALSE;
  return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND window, int which, int position, BOOL) {
  std::lock_guard lock(bars_lock);
  Bar *bar = bar_locked(window, which);
  if (!bar)
    return 0;
  const int previous = bar->position;
  // std::clamp needs its low bound no higher than its high one, hence the max: with a range of 10
  // to 5 the position becomes 10.
  bar->position = std::clamp(position, bar->minimum, std::max(bar->minimum, bar->maximum));
  return previous;
}

extern "C" int WINAPI GetScrollPos(HWND window, int which) {
  std::lock_guard lock(bars_lock);
  Bar *bar = bar_locked(window, which);
  return bar ? bar->position : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND window, int which, int minimum, int maximum, BOOL) {
  std::lock_guard lock(bars_lock);
  Bar *bar = bar_locked(window, which);
  if (!bar)
    return FALSE;
  bar->minimum = minimum;
  bar->maximum = maximum;
  // A narrower range pulls the position along: 80 under a new range of 0 to 50 becomes 50.
  bar->position = std::clamp(bar->position, minimum, std::max(minimum, maximum));
  return TRUE;
}

extern "C" BOOL WINAPI GetScrollRange(HWND window, int which, int *minimum, int *maximum) {
  std::lock_guard lock(bars_lock);
  Bar *bar = bar_locked(window, which);
  if (!bar || !minimum || !maximum)
    return FALSE;
  *minimum = bar->minimum;
  *maximum = bar->maximum;
  return TRUE;
}

extern "C" BOOL WINAPI OrxIsScrollBarShown(HWND window, int which) {
  std::lock_guard lock(bars_lock);
  Bar *bar = bar_locked(window, which);
  return bar && bar->shown;
}
