// Two windows and a third owned by the first, for owner_on_display.sh:
//   owner_driver
// "Owner One" (red) and "Owner Two" (green) overlap, and "Owned Window"
// (blue) overlaps both. Prints "ready" once all three are shown, then takes
// lines from its input: "owner one|two|none" gives the owned window that
// owner while it is shown, "again one|two|none" hides it, gives it the owner
// and shows it again at once; each prints the line with " done" when done.
// "quit", or the end of its input, ends it.
#include "win32/gdi.h"
#include "windows.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr UINT kCommand = WM_APP + 1;
constexpr WPARAM kQuit = 0;
constexpr WPARAM kOwner = 1;
constexpr WPARAM kAgain = 2;

HWND one = nullptr;
HWND two = nullptr;

COLORREF colour_of(HWND window) {
  if (window == one)
    return RGB(200, 40, 40);
  if (window == two)
    return RGB(40, 160, 40);
  return RGB(40, 40, 200);
}

void answer(const std::string &line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour_of(window));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
    return 0;
  }
  if (message != kCommand)
    return DefWindowProcA(window, message, wparam, lparam);
  if (wparam == kQuit) {
    PostQuitMessage(0);
    return 0;
  }
  // LPARAM: 0 for none, 1 for the first window, 2 for the second.
  const char *const names[] = {"none", "one", "two"};
  HWND owner = lparam == 1 ? one : lparam == 2 ? two : nullptr;
  if (wparam == kAgain)
    ShowWindow(window, SW_HIDE);
  SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  if (wparam == kAgain)
    ShowWindow(window, SW_SHOW);
  answer(std::string(wparam == kAgain ? "again " : "owner ") + names[lparam] + " done");
  return 0;
}

HWND make(const char *title, DWORD style, int x, int y, int width, int height, HWND owner) {
  return CreateWindowExA(0, "OrxOwnerDriver", title, style | WS_VISIBLE, x, y, width, height, owner,
                         nullptr, nullptr, nullptr);
}

// The owner a line names, 0 to 2 as the command's LPARAM; -1 for a name not known.
int owner_named(const std::string &which) {
  return which == "none" ? 0 : which == "one" ? 1 : which == "two" ? 2 : -1;
}

} // namespace

int main(int argc, char **) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: owner_driver (commands on its input)\n");
    return 2;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = "OrxOwnerDriver";
  if (!RegisterClassA(&wc))
    return 1;
  one = make("Owner One", WS_OVERLAPPEDWINDOW, 40, 40, 320, 220, nullptr);
  two = make("Owner Two", WS_OVERLAPPEDWINDOW, 320, 100, 320, 220, nullptr);
  HWND owned = make("Owned Window", WS_POPUP | WS_CAPTION | WS_SYSMENU, 240, 170, 200, 110, one);
  if (!one || !two || !owned)
    return 1;
  answer("ready");
  // The input is read beside the message loop; each line is done on the
  // window's own thread.
  std::thread reader([owned] {
    for (std::string line; std::getline(std::cin, line);) {
      if (line == "quit")
        break;
      const size_t space = line.find(' ');
      const std::string verb = line.substr(0, space);
      const int owner = space == std::string::npos ? -1 : owner_named(line.substr(space + 1));
      if ((verb != "owner" && verb != "again") || owner < 0) {
        answer("unknown " + line);
        continue;
      }
      PostMessageA(owned, kCommand, verb == "again" ? kAgain : kOwner, owner);
    }
    PostMessageA(owned, kCommand, kQuit, 0);
  });
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  reader.join();
  DestroyWindow(owned);
  DestroyWindow(two);
  DestroyWindow(one);
  return 0;
}
