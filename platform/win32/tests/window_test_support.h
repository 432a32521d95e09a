// A window class for the window-core tests that records what its windows
// receive, and helpers to drain the queue.
#pragma once

#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace window_test {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Seen &) const = default;
};

// What the recording windows of this thread received (every message but the
// creation and destruction ones).
inline thread_local std::vector<Seen> seen;
// Called for every message before it is recorded; answers true to stop it
// there (its result then is 0).
inline thread_local std::function<bool(HWND, UINT, WPARAM, LPARAM)> hook;

inline LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (hook && hook(window, message, wparam, lparam))
    return 0;
  if (message != WM_NCCREATE && message != WM_CREATE && message != WM_DESTROY &&
      message != WM_NCDESTROY && message != WM_GETTEXT && message != WM_GETTEXTLENGTH)
    seen.push_back({window, message, wparam, lparam});
  return DefWindowProcA(window, message, wparam, lparam);
}

// CS_DBLCLKS when DOUBLE_CLICKS.
inline const char *recording_class(bool double_clicks = false) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_procedure;
    wc.lpszClassName = "OrxRecordingWindow";
    EXPECT_NE(RegisterClassA(&wc), 0);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "OrxRecordingWindowDbl";
    EXPECT_NE(RegisterClassA(&wc), 0);
    return true;
  }();
  (void)registered;
  return double_clicks ? "OrxRecordingWindowDbl" : "OrxRecordingWindow";
}

inline HWND make_window(const char *text, DWORD style, int x, int y, int w, int h,
                        HWND parent = nullptr, int id = 0, bool double_clicks = false) {
  HWND window =
      CreateWindowExA(0, recording_class(double_clicks), text, style, x, y, w, h, parent,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

// Every message recorded for WINDOW, as numbers.
inline std::vector<UINT> messages_of(HWND window) {
  std::vector<UINT> out;
  for (const auto &s : seen)
    if (s.window == window)
      out.push_back(s.message);
  return out;
}

// Takes and dispatches (translated) every queued message but WM_PAINT; answers
// the messages taken, in order.
inline std::vector<Seen> pump() {
  std::vector<Seen> taken;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
         PeekMessageA(&m, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE)) {
    taken.push_back({m.hwnd, m.message, m.wParam, m.lParam});
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return taken;
}

inline void clear() {
  seen.clear();
  hook = nullptr;
}

} // namespace window_test
