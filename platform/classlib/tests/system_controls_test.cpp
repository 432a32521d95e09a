// The system control classes made by CreateWindowExA and dialog templates:
// their messages, notifications and keys, over the class library's models.
#include "pixel_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One WM_COMMAND as the parent got it: the low word of wparam is the control's id, the high word
// the notification code, and lparam the control's window.
struct Command {
  WORD id;
  WORD code;
  HWND control;
};
// Filled by parent_procedure and kept between tests on the same thread, so a test clears it before
// it makes windows; otherwise commands[0] could be an earlier test's entry.
thread_local std::vector<Command> commands;

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND)
    commands.push_back({LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)});
  return DefWindowProcA(window, message, wparam, lparam);
}

// Makes a new top-level parent at each call. The caller destroys it, and its child controls go
// with it.
HWND parent_window() {
  // The static initializer registers the class on the first call only, because a second
  // registration of the same name in the process fails.
  static const bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = parent_procedure;
    c.lpszClassName = "SystemControlParent";
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "SystemControlParent", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
}

// Peeks rather than waits, so it returns once the queue is empty. The null window takes messages
// for every window of the thread, the parent and its controls alike.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Presses and releases at the same point, then pumps, so the state and the notifications can be
// checked as soon as it returns.
void click(HWND window) {
  const ORX_INPUT inputs[] = {{ORX_INPUT_BUTTON_DOWN, window, 3, 3, ORX_BUTTON_LEFT, 0},
                              {ORX_INPUT_BUTTON_UP, window, 3, 3, ORX_BUTTON_LEFT, 0}};
  OrxSendInput(2, inputs);
  pump();
}

// Does not pump, unlike click. A step inside a modal dialog leaves the keys to the dialog's own
// loop by answering ORX_MODAL_PENDING; other callers must pump before they look at the result.
void pressKey(HWND window, UINT key) {
  const ORX_INPUT inputs[] = {{ORX_INPUT_KEY_DOWN, window, 0, 0, 0, key},
                              {ORX_INPUT_KEY_UP, window, 0, 0, 0, key}};
  OrxSendInput(2, inputs);
}

TEST(SystemControls, CheckBoxTogglesAndNotifiesItsParent) {
  commands.clear();
  HWND parent = parent_window();
  // For a child window the menu argument is its id, so the 7 comes back in the low word of the
  // command's wparam.
  HWND box = CreateWindowExA(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10,
                             100, 20, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  click(box);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Exactly one command: the press, the release and the focus change must not add notifications of
  // their own.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 7);
  EXPECT_EQ(commands[0].code, BN_CLICKED);
  EXPECT_EQ(commands[0].control, box);
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A plain check box leaves its state to the parent.
  HWND manual = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 10, 40, 100,
                                20, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  click(manual);
  EXPECT_EQ(SendMessageA(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // One command from each click. The BM_SETCHECK between them adds none, since a state set by the
  // program does not notify the parent.
  EXPECT_EQ(commands.size(), 2u);
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(box));
}

TEST(SystemControls, EditTakesTextAndReportsTheFocus) {
  commands.clear();
  HWND parent = parent_window();
  // ES_AUTOHSCROLL lets the text grow past the field's width; the 300 characters typed below could
  // not fit in 100 pixels.
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10,
                              10, 100, 20, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  pump();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0].id, 9);
  EXPECT_EQ(commands[0].code, EN_SETFOCUS);
  EXPECT_EQ(commands[0].control, edit);
  const std::string long_name(300, 'n');
  for (char c : long_name)
    PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
  pump();
  EXPECT_EQ(GetWindowTextLengthA(edit), 300);
  SetWindowTextA(edit, "out.ico");
  char text[32];
  // The count leaves out the terminating NUL: "out.ico" is 7 characters.
  EXPECT_EQ(GetWindowTextA(edit, text, sizeof text), 7);
  EXPECT_STREQ(text, "out.ico");
  DestroyWindow(parent);
}

// What one dialog reported to dialog_procedure. It must outlive the dialog, because the procedure
// writes to it through current.
struct DialogRun {
  std::vector<UINT> commands;
  LPARAM initParam = 0;
  bool endOnCancel = true;
};
// Has to be set before a dialog is created, as WM_INITDIALOG arrives during creation and already
// writes through it.
DialogRun *current = nullptr;

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_INITDIALOG:
    current->initParam = lparam;
    // Checked here so that OK later ends with 11; a 10 would mean the box was not checked when OK
    // arrived.
    CheckDlgButton(dialog, 7101, BST_CHECKED);
    return TRUE;
  case WM_COMMAND:
    current->commands.push_back(LOWORD(wparam));
    // The result tells which way the dialog ended: 11 for OK with box 7101 checked, 10 for OK
    // without it, 20 for Cancel.
    if (LOWORD(wparam) == IDOK)
      EndDialog(dialog, IsDlgButtonChecked(dialog, 7101) == BST_CHECKED ? 11 : 10);
    else if (LOWORD(wparam) == IDCANCEL && current->endOnCancel)
      EndDialog(dialog, 20);
    return TRUE;
  default:
    // FALSE leaves the message to the default dialog handling, which is what turns WM_CLOSE into
    // an IDCANCEL command.
    return FALSE;
  }
}

// Loads the resource library once and keeps it for the whole run. ORX_BIN_DIR must be set in the
// environment.
HINSTANCE controlsFixture() {
  static HINSTANCE library =
      LoadLibraryA((std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes").c_str());
  return library;
}

// Carries a std::function, captures included, through the plain context pointer of the modal
// script callback.
struct ControlsScript {
  std::function<int(const ORX_MODAL_INFO &)> step;
};
int CALLBACK run_script(const ORX_MODAL_INFO *info, void *context) {
  return static_cast<ControlsScript *>(context)->step(*info);
}

// Blocks until the dialog ends and returns its result. The step answers ORX_MODAL_PENDING to leave
// the dialog running for input it has queued, or a button's id to have that button clicked. The 42
// is the value WM_INITDIALOG must receive.
INT_PTR run_dialog(DialogRun &run, std::function<int(const ORX_MODAL_INFO &)> step) {
  ControlsScript script{std::move(step)};
  current = &run;
  OrxSetModalScript(run_script, &script);
  const INT_PTR result =
      DialogBoxParamA(controlsFixture(), MAKEINTRESOURCEA(7100), nullptr, dialog_procedure, 42);
  // The script is a local of this function, so it is taken out before its storage goes away.
  OrxSetModalScript(nullptr, nullptr);
  return result;
}

TEST(TemplateDialogs, ControlsInDialogUnitsAndEnterPressesTheDefault) {
  // With a base of 8 by 16 pixels a horizontal unit is 8 / 4 = 2 pixels and a vertical one 16 / 8
  // = 2, so the dialog at (10, 20) stands at pixel (20, 40) and the 60 by 12 edit field measures
  // 120 by 24.
  OrxSetDialogBaseUnits(8, 16);
  DialogRun run;
  HWND seenDialog = nullptr;
  const INT_PTR result = run_dialog(run, [&](const ORX_MODAL_INFO &info) {
    seenDialog = info.window;
    EXPECT_EQ(info.kind, static_cast<DWORD>(ORX_MODAL_DIALOG));
    EXPECT_STREQ(info.caption, "System controls");
    RECT r{};
    GetWindowRect(info.window, &r);
    EXPECT_EQ(r.left, 10 * 8 / 4);
    EXPECT_EQ(r.top, 20 * 16 / 8);
    // The template gives the client's size; the frame goes round it.
    EXPECT_EQ(r.right - r.left, 100 * 8 / 4 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    GetClientRect(info.window, &r);
    EXPECT_EQ(r.right, 100 * 8 / 4);
    HWND edit = GetDlgItem(info.window, 7102);
    GetWindowRect(edit, &r);
    EXPECT_EQ(r.right - r.left, 60 * 8 / 4);
    EXPECT_EQ(r.bottom - r.top, 12 * 16 / 8);
    EXPECT_EQ(GetFocus(), GetDlgItem(info.window, 7101));
    // Enter goes to the check box, not to a button, so an IDOK can only come from the dialog
    // looking up its default button.
    pressKey(GetFocus(), VK_RETURN);
    return ORX_MODAL_PENDING;
  });
  EXPECT_EQ(result, 11);
  EXPECT_EQ(run.initParam, 42);
  EXPECT_EQ(run.commands, std::vector<UINT>{IDOK});
  EXPECT_FALSE(IsWindow(seenDialog));
}

// The dialog as shown: its title bar with the template's caption and the
// close button, the frame round a client of the template's size, and its
// controls; against images/template_dialog.png (ORX_CLASSLIB_REGENERATE
// writes it), glyphs within a small tolerance.
TEST(TemplateDialogs, TheDialogShowsItsTitleBarAndFrameRoundItsControls) {
  OrxSetDialogBaseUnits(8, 16);
  DialogRun run;
  // Starts as text so that a step that never runs fails the final check; it is emptied just before
  // the comparison, whose output must stay empty.
  std::string compared = "not run";
  run_dialog(run, [&](const ORX_MODAL_INFO &info) {
    // The dialog and its controls paint first.
    MSG m;
    // The filter takes paint messages only and leaves the rest of the queue to the dialog's loop.
    while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
      DispatchMessageA(&m);
    const std::string png = temp_png("template_dialog");
    if (!saveWindowImage(info.window, png.c_str())) {
      compared = "not saved";
      return IDCANCEL;
    }
    const std::string reference =
        std::string(ORX_CLASSLIB_TEST_DIR) + "/images/template_dialog.png";
    if (std::getenv("ORX_CLASSLIB_REGENERATE"))
      std::system(("cp '" + png + "' '" + reference + "'").c_str());
    RECT whole{}, client{};
    POINT origin{0, 0};
    GetWindowRect(info.window, &whole);
    GetClientRect(info.window, &client);
    ClientToScreen(info.window, &origin);
    // The glyphs: the title's text and the client's controls.
    const int top = origin.y - whole.top, left = origin.x - whole.left;
    // Two boxes as "left,top,right,bottom" in image pixels. For a client 200 wide in a window 206
    // wide, the first runs from 22 to 206 - 22 = 184 across the title bar; the second is the
    // client area.
    const std::string boxes = "22,0," + std::to_string(whole.right - whole.left - 22) + "," +
                              std::to_string(top) + " " + std::to_string(left) + "," +
                              std::to_string(top) + "," + std::to_string(left + client.right) +
                              "," + std::to_string(top + client.bottom);
    compared = "";
    // Error output is joined to the normal output, so a script that cannot run also leaves text in
    // compared and fails the test.
    const std::string command = "/usr/bin/python3 '" + std::string(ORX_SOURCE_DIR) +
                                "/platform/win32/tests/gdi/compare_png.py' compare '" + png +
                                "' '" + reference + "' " + boxes + " 2>&1";
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe))
        compared += buffer;
      ::pclose(pipe);
    }
    // The client and the check box's own pixels right of its text are the
    // dialog face.
    RECT check{};
    GetWindowRect(GetDlgItem(info.window, 7101), &check);
    // Gives a Pillow expression for the pixel at a screen position; the image begins at the
    // window's corner, so that corner is subtracted.
    const auto at = [&](long x, long y) {
      return "im.getpixel((" + std::to_string(x - whole.left) + ", " +
             std::to_string(y - whole.top) + "))";
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Spelled as Python prints a tuple, a space after each comma, because the answers are compared
    // as text.
    const std::string faceSeen = "(" + std::to_string(GetRValue(face)) + ", " +
                                 std::to_string(GetGValue(face)) + ", " +
                                 std::to_string(GetBValue(face)) + ")";
    EXPECT_EQ(
        pillow(png, {at(origin.x + client.right - 3, origin.y + client.bottom - 3),
                     at(check.right - 2, check.top + 1), at(check.right - 2, check.bottom - 2)}),
        (std::vector<std::string>{faceSeen, faceSeen, faceSeen}))
        << "the dialog's client and its check box stand on the dialog face";
    const std::vector<std::string> seen =
        pillow(png, {"im.size",
                     "im.getpixel((" + std::to_string(whole.right - whole.left - 30) + ", 10))"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "(" + std::to_string(client.right + 6) + ", " +
                      std::to_string(client.bottom + 6 + GetSystemMetrics(SM_CYCAPTION)) + ")",
                  "(0, 0, 128)"}))
        << "the window's size and its active title bar";
    return IDCANCEL;
  });
  EXPECT_EQ(compared, "");
}

TEST(TemplateDialogs, EscapeAndCloseAreCancelAndScriptAnswersAreClicks) {
  DialogRun escape;
  EXPECT_EQ(run_dialog(escape,
                       [](const ORX_MODAL_INFO &) {
                         pressKey(GetFocus(), VK_ESCAPE);
                         return ORX_MODAL_PENDING;
                       }),
            20);
  EXPECT_EQ(escape.commands, std::vector<UINT>{IDCANCEL});
  DialogRun close;
  EXPECT_EQ(run_dialog(close,
                       [](const ORX_MODAL_INFO &info) {
                         // Posted, not sent, so the close is handled by the dialog's loop after
                         // this step has returned.
                         PostMessageA(info.window, WM_CLOSE, 0, 0);
                         return ORX_MODAL_PENDING;
                       }),
            20);
  DialogRun answered;
  // The answer is not itself the result: it goes through dialog_procedure as a click, which
  // records IDOK and ends with 11.
  EXPECT_EQ(run_dialog(answered, [](const ORX_MODAL_INFO &) { return IDOK; }), 11);
  EXPECT_EQ(answered.commands, std::vector<UINT>{IDOK});
  // Tab moves on to the next tab stop.
  DialogRun tab;
  EXPECT_EQ(run_dialog(tab,
                       [](const ORX_MODAL_INFO &info) {
                         HWND box = GetDlgItem(info.window, 7101);
                         // Sent straight to the check box, so the focus has moved by the time the
                         // call returns.
                         SendMessageA(box, WM_KEYDOWN, VK_TAB, 0);
                         EXPECT_EQ(GetFocus(), GetDlgItem(info.window, 7102));
                         return IDCANCEL;
                       }),
            20);
}

// Text beyond 63 characters is cut.
std::string text_of(HWND window) {
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A dialog made in memory: centred over the screen, the focus on its first
// tab stop; an edit field that gets the focus has its text selected, so
// typing replaces it; Enter presses the default button.
TEST(MemoryDialogs, FocusSelectsTheFieldAndEnterPressesTheDefault) {
  OrxSetDialogBaseUnits(8, 16);
  DialogRun run;
  // Set by hand because this dialog is not modal: OrxCreateDialog returns while it is still open,
  // and no script is involved.
  current = &run;
  const ORX_DIALOG_ITEM items[] = {
      {"EDIT", "old", WS_VISIBLE | WS_TABSTOP, 7102, 10, 10, 60, 12},
      {"EDIT", "size", WS_VISIBLE | WS_TABSTOP, 7103, 10, 30, 60, 12},
      {"BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 10, 50, 40, 14},
  };
  HWND dialog = OrxCreateDialog(nullptr, "In memory", 100, 80, items, 3, dialog_procedure, 7);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(run.initParam, 7);
  EXPECT_TRUE(IsWindowVisible(dialog));
  RECT r{};
  GetWindowRect(dialog, &r);
  // Centred with its frame; the client is the size asked for.
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  // The 100 units are 200 pixels. On a screen 640 wide with a frame of 3, the left edge would be
  // (640 - 200 - 6) / 2 = 217.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 200 - 2 * frame) / 2);
  EXPECT_EQ(r.bottom - r.top, 80 * 16 / 8 + 2 * frame + GetSystemMetrics(SM_CYCAPTION));
  GetClientRect(dialog, &r);
  EXPECT_EQ(r.bottom, 80 * 16 / 8);
  HWND first = GetDlgItem(dialog, 7102), second = GetDlgItem(dialog, 7103);
  EXPECT_EQ(GetFocus(), first);
  // The key code is the capital letter, but without Shift it types a small one; "old" is selected,
  // so the field then holds just "n".
  pressKey(first, 'N');
  pump();
  EXPECT_EQ(text_of(first), "n");
  pressKey(first, VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), second);
  // Both keys are queued before one pump and handled in order, so the 9 replaces "size" before
  // Enter reaches the default button.
  pressKey(second, '9');
  pressKey(second, VK_RETURN);
  pump();
  EXPECT_EQ(text_of(second), "9");
  // The fields' notifications, then OK.
  ASSERT_FALSE(run.commands.empty());
  // The fields' own notifications come first and their number is left open; only the last command
  // and a single IDOK are required.
  EXPECT_EQ(run.commands.back(), static_cast<UINT>(IDOK));
  EXPECT_EQ(std::count(run.commands.begin(), run.commands.end(), IDOK), 1);
  DestroyWindow(dialog);
  // Headless, nobody at a display answers a dialog.
  EXPECT_FALSE(OrxPersonAnswers(ORX_MODAL_FILE_DIALOG, "Open"));
  // A width of zero is refused with a null handle.
  EXPECT_EQ(OrxCreateDialog(nullptr, "Bad", 0, 80, items, 3, dialog_procedure, 0), nullptr);
}

TEST(TemplateDialogs, MissingTemplateFails) {
  // No template 7199 can be found, so the call answers -1 without making a dialog, and no
  // DialogRun is needed.
  EXPECT_EQ(
      DialogBoxParamA(controlsFixture(), MAKEINTRESOURCEA(7199), nullptr, dialog_procedure, 0), -1);
}

} // namespace
