// A small window program for the display test (modal_on_display.sh): its
// window "Modal driver" opens the dialog "Find Text" on the key D and a
// message box "Question" on the key M. It writes to standard output what
// the person did: "focus ID" when the focus moves to a control of the
// dialog, "dialog RESULT" and "box ANSWER" when they are answered; Q ends it.
#include "icontrol.hpp"
#include "iframe.hpp"
#include "imenu_handler.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT_PTR kFocusTimer = 1;

struct Dismissing : ICommandHandler {
  explicit Dismissing(IFrameWindow &frame) : frame_(frame) {}
  bool command(ICommandEvent &event) override {
    frame_.dismiss(static_cast<int>(event.commandId()));
    return true;
  }
  IFrameWindow &frame_;
};

void say(const char *format, long value) {
  std::printf(format, value);
  std::printf("\n");
  std::fflush(stdout);
}

void open_dialog() {
  // The controls lie below the frame's title bar, which the frame draws
  // inside its window.
  IFrameWindow frame(100, nullptr, nullptr, IRectangle(IPoint(400, 250), IPoint(700, 414)),
                     IFrameWindow::titleBar | IFrameWindow::dialogBorder, "Find Text");
  IStaticText label(101, &frame, &frame, IRectangle(IPoint(10, 38), IPoint(70, 58)));
  label.setText("Text:");
  IEntryField field(102, &frame, &frame, IRectangle(IPoint(75, 36), IPoint(290, 58)));
  ICheckBox check(103, &frame, &frame, IRectangle(IPoint(75, 68), IPoint(290, 88)));
  check.setText("Match case");
  IPushButton ok(1, &frame, &frame, IRectangle(IPoint(60, 124), IPoint(140, 150)),
                 IControl::tabStop | IPushButton::defaultButton);
  ok.setText("OK");
  IPushButton cancel(2, &frame, &frame, IRectangle(IPoint(160, 124), IPoint(240, 150)));
  cancel.setText("Cancel");
  Dismissing dismissing(frame);
  dismissing.handleEventsFor(&frame);
  field.setFocus();
  say("dialog %ld", frame.showModally());
}

LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static HWND lastFocus = nullptr;
  switch (message) {
  case WM_CHAR:
    if (wparam == 'd')
      open_dialog();
    else if (wparam == 'm')
      say("box %ld", MessageBoxA(window, "Save the changes?", "Question", MB_YESNOCANCEL));
    else if (wparam == 'q')
      PostQuitMessage(0);
    SetFocus(window);
    return 0;
  case WM_TIMER:
    if (GetFocus() != lastFocus) {
      lastFocus = GetFocus();
      if (lastFocus && lastFocus != window)
        say("focus %ld", GetDlgCtrlID(lastFocus));
    }
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "D: dialog   M: message box   Q: end", -1, &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(window, &ps);
    return 0;
  }
  default:
    return DefWindowProcA(window, message, wparam, lparam);
  }
}

} // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = main_procedure;
  wc.lpszClassName = "OrxModalDriver";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "OrxModalDriver", "Modal driver", WS_OVERLAPPED | WS_VISIBLE, 20,
                                20, 320, 120, nullptr, nullptr, nullptr, nullptr);
  if (!window)
    return 1;
  SetFocus(window);
  SetTimer(window, kFocusTimer, 50, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
