// A program that ends as soon as its first window is shown and painted, for
// exit_on_display.sh: its screen window may be drawn for the first time while
// the program exits.
//   exit_driver [WINDOWS]
// Shows WINDOWS windows (1 when not given), paints each on this thread, and
// returns from main at once.
#include "win32/gdi.h"
#include "windows.h"

#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT)
    return DefWindowProcA(window, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(RGB(40, 120, 200));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, client.right, client.bottom);
  SelectObject(dc, old);
  DeleteObject(pen);
  TextOutA(dc, 4, 4, "Exit", 4);
  EndPaint(window, &ps);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const int windows = argc > 1 ? std::atoi(argv[1]) : 1;
  if (argc > 2 || windows < 1) {
    std::fprintf(stderr, "usage: exit_driver [WINDOWS]\n");
    return 2;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = "OrxExitDriver";
  if (!RegisterClassA(&wc))
    return 1;
  for (int i = 0; i < windows; ++i) {
    HWND window =
        CreateWindowExA(0, "OrxExitDriver", "Exit Driver", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        40 + 30 * i, 40 + 20 * i, 240, 160, nullptr, nullptr, nullptr, nullptr);
    if (!window)
      return 1;
    UpdateWindow(window);
  }
  return 0;
}
