// User input through OrxSendInput: mouse messages with double clicks on the
// driven clock, capture, keys with characters and system keys, accelerators.
#include "window_test_support.h"

#include <memory>

using namespace window_test;

namespace {

ORX_INPUT mouse(DWORD type, HWND window, LONG x, LONG y, UINT button = ORX_BUTTON_LEFT) {
  return ORX_INPUT{type, window, x, y, button, 0};
}

ORX_INPUT key(DWORD type, HWND window, UINT vk) { return ORX_INPUT{type, window, 0, 0, 0, vk}; }

class Input : public ::testing::Test {
protected:
  void SetUp() override {
    OrxClockDrive(TRUE);
    clear();
    frame = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100, nullptr, 0, true);
    child = make_window("", WS_CHILD | WS_VISIBLE, 50, 20, 40, 30, frame, 7, true);
    pump();
    seen.clear();
  }
  void TearDown() override {
    DestroyWindow(frame);
    OrxClockDrive(FALSE);
    clear();
  }
  HWND frame = nullptr;
  HWND child = nullptr;
};

TEST_F(Input, ButtonsGoToTheChildUnderThePointInItsCoordinates) {
  const ORX_INPUT events[] = {
      mouse(ORX_INPUT_MOUSE_MOVE, frame, 5, 6),
      mouse(ORX_INPUT_BUTTON_DOWN, frame, 55, 25),
      mouse(ORX_INPUT_BUTTON_UP, frame, 55, 25),
      mouse(ORX_INPUT_BUTTON_DOWN, frame, 10, 60, ORX_BUTTON_RIGHT),
      mouse(ORX_INPUT_BUTTON_UP, frame, 10, 60, ORX_BUTTON_RIGHT),
  };
  EXPECT_EQ(OrxSendInput(5, events), 5u);
  EXPECT_EQ(pump(), (std::vector<Seen>{
                        {frame, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)},
                        {child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)},
                        {child, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)},
                        {frame, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 60)},
                        {frame, WM_RBUTTONUP, 0, MAKELPARAM(10, 60)},
                    }));
}

TEST_F(Input, DoubleClickWithinTheConfiguredTime) {
  ASSERT_TRUE(SetDoubleClickTime(300));
  struct Case {
    DWORD gap;
    LONG secondX;
    UINT second;
  };
  const Case cases[] = {
      {300, 10, WM_LBUTTONDBLCLK}, // at the limit
      {301, 10, WM_LBUTTONDOWN},   // too late
      {0, 30, WM_LBUTTONDOWN},     // too far
  };
  for (const auto &c : cases) {
    OrxClockAdvance(1000); // forget the last click
    ORX_INPUT first[] = {mouse(ORX_INPUT_BUTTON_DOWN, frame, 10, 10),
                         mouse(ORX_INPUT_BUTTON_UP, frame, 10, 10)};
    OrxSendInput(2, first);
    OrxClockAdvance(c.gap);
    ORX_INPUT second[] = {mouse(ORX_INPUT_BUTTON_DOWN, frame, c.secondX, 10),
                          mouse(ORX_INPUT_BUTTON_UP, frame, c.secondX, 10)};
    OrxSendInput(2, second);
    auto taken = pump();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(taken[2].message, c.second) << c.gap << " " << c.secondX;
  }
  // A third click after a double click is a plain one.
  OrxClockAdvance(1000);
  ORX_INPUT clicks[] = {
      mouse(ORX_INPUT_BUTTON_DOWN, frame, 1, 1), mouse(ORX_INPUT_BUTTON_UP, frame, 1, 1),
      mouse(ORX_INPUT_BUTTON_DOWN, frame, 1, 1), mouse(ORX_INPUT_BUTTON_UP, frame, 1, 1),
      mouse(ORX_INPUT_BUTTON_DOWN, frame, 1, 1)};
  OrxSendInput(5, clicks);
  auto taken = pump();
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_LBUTTONDBLCLK));
  EXPECT_EQ(taken[4].message, static_cast<UINT>(WM_LBUTTONDOWN));
  ORX_INPUT up = mouse(ORX_INPUT_BUTTON_UP, frame, 1, 1);
  OrxSendInput(1, &up);
  pump();
  SetDoubleClickTime(0);
}

TEST_F(Input, CaptureRoutesTheMouseUntilReleased) {
  ASSERT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  ORX_INPUT move = mouse(ORX_INPUT_MOUSE_MOVE, frame, 10, 10);
  OrxSendInput(1, &move);
  // Outside the child, in its coordinates.
  EXPECT_EQ(pump(), (std::vector<Seen>{{child, WM_MOUSEMOVE, 0, MAKELPARAM(-40, -10)}}));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_CAPTURECHANGED}));
  OrxSendInput(1, &move);
  EXPECT_EQ(pump(), (std::vector<Seen>{{frame, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)}}));
}

TEST_F(Input, DisabledWindowsGetNoInput) {
  EnableWindow(child, FALSE);
  ORX_INPUT down = mouse(ORX_INPUT_BUTTON_DOWN, frame, 55, 25);
  EXPECT_EQ(OrxSendInput(1, &down), 0u);
  EXPECT_TRUE(pump().empty());
  EnableWindow(child, TRUE);
  ORX_INPUT up = mouse(ORX_INPUT_BUTTON_UP, frame, 55, 25);
  EXPECT_EQ(OrxSendInput(1, &up), 1u);
  pump();
}

TEST_F(Input, APointerMoveOverADisabledChildGoesToItsParent) {
  EnableWindow(child, FALSE);
  ORX_INPUT move = mouse(ORX_INPUT_MOUSE_MOVE, frame, 55, 25);
  EXPECT_EQ(OrxSendInput(1, &move), 1u);
  EXPECT_EQ(pump(), (std::vector<Seen>{{frame, WM_MOUSEMOVE, 0, MAKELPARAM(55, 25)}}));
  // The parent finds the child under the point, disabled or not.
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{55, 25}), child);
  EXPECT_EQ(ChildWindowFromPointEx(frame, POINT{55, 25}, CWP_SKIPDISABLED), frame);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{5, 6}), frame);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{5000, 6}), nullptr);
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{55, 25}), child);
  EXPECT_EQ(ChildWindowFromPointEx(frame, POINT{55, 25}, CWP_SKIPINVISIBLE), frame);
  ShowWindow(child, SW_SHOW);
  EnableWindow(child, TRUE);
  pump();
}

TEST_F(Input, KeysGoToTheFocusWithCharactersAndSystemKeys) {
  SetFocus(child);
  pump();
  const ORX_INPUT events[] = {
      key(ORX_INPUT_KEY_DOWN, frame, 'A'),      key(ORX_INPUT_KEY_UP, frame, 'A'),
      key(ORX_INPUT_KEY_DOWN, frame, VK_SHIFT), key(ORX_INPUT_KEY_DOWN, frame, '1'),
      key(ORX_INPUT_KEY_UP, frame, '1'),        key(ORX_INPUT_KEY_UP, frame, VK_SHIFT),
      key(ORX_INPUT_KEY_DOWN, frame, VK_MENU),  key(ORX_INPUT_KEY_DOWN, frame, 'F'),
      key(ORX_INPUT_KEY_UP, frame, 'F'),        key(ORX_INPUT_KEY_UP, frame, VK_MENU),
  };
  EXPECT_EQ(OrxSendInput(10, events), 10u);
  const LPARAM up = static_cast<LPARAM>(0xC0000001u);
  const LPARAM alt = LPARAM{1} << 29;
  EXPECT_EQ(pump(), (std::vector<Seen>{
                        {child, WM_KEYDOWN, 'A', 1},
                        {child, WM_CHAR, 'a', 1},
                        {child, WM_KEYUP, 'A', up},
                        {child, WM_KEYDOWN, VK_SHIFT, 1},
                        {child, WM_KEYDOWN, '1', 1},
                        {child, WM_CHAR, '!', 1},
                        {child, WM_KEYUP, '1', up},
                        {child, WM_KEYUP, VK_SHIFT, up},
                        {child, WM_SYSKEYDOWN, VK_MENU, 1 | alt},
                        {child, WM_SYSKEYDOWN, 'F', 1 | alt},
                        {child, WM_SYSCHAR, 'f', 1 | alt},
                        {child, WM_SYSKEYUP, 'F', up | alt},
                        {child, WM_SYSKEYUP, VK_MENU, up},
                    }));
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

// A key press carries the character the screen's layout gave: that byte is
// the character message (a British Shift+` is a not sign, a German ; key an
// umlaut, also with Alt), whatever a US layout gives there; a character the
// texts' code page has no byte for (a euro sign) beeps and types nothing.
TEST_F(Input, KeysTypeTheCharacterTheScreensLayoutGave) {
  SetFocus(child);
  pump();
  const DWORD beeps = OrxMessageBeepCount();
  const auto press = [this](UINT vk, UINT character) {
    ORX_INPUT down = key(ORX_INPUT_KEY_DOWN, frame, vk);
    down.button = character;
    return down;
  };
  const ORX_INPUT events[] = {
      key(ORX_INPUT_KEY_DOWN, frame, VK_SHIFT), press(0xC0, ORX_KEY_BYTE(0xAC)),
      key(ORX_INPUT_KEY_UP, frame, 0xC0),       key(ORX_INPUT_KEY_UP, frame, VK_SHIFT),
      press(0xDE, ORX_KEY_BYTE(0xE4)),          key(ORX_INPUT_KEY_UP, frame, 0xDE),
      press('E', ORX_KEY_NO_BYTE),              key(ORX_INPUT_KEY_UP, frame, 'E'),
      key(ORX_INPUT_KEY_DOWN, frame, VK_MENU),  press(0xBA, ORX_KEY_BYTE(0xF6)),
      key(ORX_INPUT_KEY_UP, frame, 0xBA),       key(ORX_INPUT_KEY_UP, frame, VK_MENU),
  };
  EXPECT_EQ(OrxSendInput(12, events), 12u);
  std::vector<Seen> typed;
  for (const Seen &s : pump())
    if (s.message == WM_CHAR || s.message == WM_SYSCHAR)
      typed.push_back(s);
  const LPARAM alt = LPARAM{1} << 29;
  EXPECT_EQ(typed, (std::vector<Seen>{{child, WM_CHAR, 0xAC, 1},
                                      {child, WM_CHAR, 0xE4, 1},
                                      {child, WM_SYSCHAR, 0xF6, 1 | alt}}));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

// Keys typed ahead reach the window that has the focus when they are taken:
// a Tab the program has not yet taken may move the focus for the keys after it.
TEST_F(Input, KeysTypedAheadGoToTheFocusWhenTheyAreTaken) {
  HWND second = make_window("", WS_CHILD | WS_VISIBLE, 100, 20, 40, 30, frame, 8, true);
  SetFocus(child);
  pump();
  seen.clear();
  const ORX_INPUT events[] = {key(ORX_INPUT_KEY_DOWN, frame, 'A'),
                              key(ORX_INPUT_KEY_UP, frame, 'A')};
  EXPECT_EQ(OrxSendInput(2, events), 2u);
  SetFocus(second);
  const LPARAM up = static_cast<LPARAM>(0xC0000001u);
  std::vector<Seen> keys;
  for (const Seen &s : pump())
    if (s.message == WM_KEYDOWN || s.message == WM_CHAR || s.message == WM_KEYUP)
      keys.push_back(s);
  EXPECT_EQ(keys, (std::vector<Seen>{{second, WM_KEYDOWN, 'A', 1},
                                     {second, WM_CHAR, 'a', 1},
                                     {second, WM_KEYUP, 'A', up}}));
}

TEST_F(Input, AcceleratorTurnsCtrlOIntoACommand) {
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY, VK_F1, 102}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 2);
  HWND object = make_window("", 0, 0, 0, 0, 0, HWND_MESSAGE);
  SetFocus(child);
  const ORX_INPUT events[] = {
      key(ORX_INPUT_KEY_DOWN, frame, VK_CONTROL), key(ORX_INPUT_KEY_DOWN, frame, 'O'),
      key(ORX_INPUT_KEY_UP, frame, 'O'),          key(ORX_INPUT_KEY_DOWN, frame, 'O'),
      key(ORX_INPUT_KEY_UP, frame, 'O'),          key(ORX_INPUT_KEY_UP, frame, VK_CONTROL),
      key(ORX_INPUT_KEY_DOWN, frame, 'O'),        key(ORX_INPUT_KEY_UP, frame, 'O'),
  };
  OrxSendInput(8, events);
  std::vector<int> results;
  seen.clear();
  MSG m;
  int round = 0;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    if (m.message != WM_KEYDOWN) {
      DispatchMessageA(&m);
      continue;
    }
    // The first Ctrl+O for the frame, the second for the object window.
    if (m.wParam == 'O')
      results.push_back(TranslateAcceleratorA(round++ == 1 ? object : frame, table, &m));
    DispatchMessageA(&m);
  }
  EXPECT_EQ(results, (std::vector<int>{1, 0, 0})); // plain O matches nothing
  std::vector<WPARAM> commands;
  for (const auto &s : seen)
    if (s.message == WM_COMMAND)
      commands.push_back(s.wparam);
  ASSERT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(101, 1)}));
  EXPECT_EQ(messages_of(object), std::vector<UINT>{});
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
  DestroyWindow(object);
}

// A press on a window of an inactive top-level window activates it as the
// thread takes the press, and the focus goes back to the window within it
// that last had it; a second press on the active window activates nothing.
TEST_F(Input, PressOnAnInactiveWindowActivatesItAndItsFocus) {
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND field = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, other, 9);
  SetFocus(child);
  SetFocus(field);
  ASSERT_EQ(GetActiveWindow(), other);
  pump();
  seen.clear();
  const ORX_INPUT press[] = {mouse(ORX_INPUT_BUTTON_DOWN, frame, 10, 60),
                             mouse(ORX_INPUT_BUTTON_UP, frame, 10, 60)};
  ASSERT_EQ(OrxSendInput(2, press), 2u);
  EXPECT_EQ(GetActiveWindow(), other); // not before the thread takes it
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(GetFocus(), child);
  const LPARAM how = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
  const std::vector<Seen> expected = {
      {frame, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame), how},
      {other, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(frame)},
      {frame, WM_ACTIVATE, WA_CLICKACTIVE, reinterpret_cast<LPARAM>(other)},
      {field, WM_KILLFOCUS, reinterpret_cast<WPARAM>(child), 0},
      {child, WM_SETFOCUS, reinterpret_cast<WPARAM>(field), 0},
      {frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 60)},
      {frame, WM_LBUTTONUP, 0, MAKELPARAM(10, 60)}};
  EXPECT_EQ(seen, expected);
  seen.clear();
  OrxClockAdvance(1000); // no double click
  OrxSendInput(2, press);
  pump();
  EXPECT_EQ(messages_of(frame), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  DestroyWindow(other);
}

// The screen's focus activates a window as a press does, but not a window
// disabled under a modal dialog, one that is never activated (a menu), or
// any while the mouse is held by a window (an open menu).
TEST_F(Input, ScreenFocusActivatesButNotADisabledOrMenuWindow) {
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND menu = CreateWindowExA(WS_EX_NOACTIVATE, recording_class(), "", WS_POPUP | WS_VISIBLE, 0, 0,
                              50, 50, frame, nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  const ORX_INPUT toFrame{ORX_INPUT_ACTIVATE, frame, 0, 0, 0, 0};
  const ORX_INPUT toMenu{ORX_INPUT_ACTIVATE, menu, 0, 0, 0, 0};
  const ORX_INPUT toOther{ORX_INPUT_ACTIVATE, other, 0, 0, 0, 0};
  EnableWindow(frame, FALSE);
  OrxSendInput(1, &toFrame);
  EXPECT_TRUE(pump().empty()); // the request is never handed out
  EXPECT_EQ(GetActiveWindow(), other);
  EnableWindow(frame, TRUE);
  OrxSendInput(1, &toMenu);
  pump();
  EXPECT_EQ(GetActiveWindow(), other);
  SetCapture(menu);
  OrxSendInput(1, &toFrame);
  pump();
  EXPECT_EQ(GetActiveWindow(), other);
  ReleaseCapture();
  seen.clear();
  OrxSendInput(1, &toFrame);
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(GetFocus(), frame); // nothing within it had the focus
  EXPECT_EQ(messages_of(frame), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
  OrxSendInput(1, &toOther);
  pump();
  EXPECT_EQ(GetActiveWindow(), other);
  DestroyWindow(menu);
  DestroyWindow(other);
}

// The window manager hands the focus on to another window as the active one
// goes; the program makes a new window active before it takes that request:
// the new window keeps the activation and the keys. With no such change the
// same request activates its window.
TEST_F(Input, TheScreenFocusHandedOnDoesNotTakeTheActivationTheProgramGaveSince) {
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND gone = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 100);
  SetActiveWindow(gone);
  DestroyWindow(gone);
  ASSERT_EQ(GetActiveWindow(), nullptr);
  const ORX_INPUT toFrame{ORX_INPUT_ACTIVATE, frame, 0, 0, 0, 0};
  ASSERT_EQ(OrxSendInput(1, &toFrame), 1u);
  SetActiveWindow(other);
  pump();
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(GetFocus(), other);
  ASSERT_EQ(OrxSendInput(1, &toFrame), 1u);
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  // Two given while the thread was busy: the later one stands.
  const ORX_INPUT both[] = {{ORX_INPUT_ACTIVATE, other, 0, 0, 0, 0}, toFrame};
  ASSERT_EQ(OrxSendInput(2, both), 2u);
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  DestroyWindow(other);
}

// The key messages WINDOW received (not the characters they made).
std::vector<UINT> keys_of(HWND window) {
  std::vector<UINT> keys;
  for (const auto &s : seen)
    if (s.window == window && (s.message == WM_KEYDOWN || s.message == WM_KEYUP ||
                               s.message == WM_SYSKEYDOWN || s.message == WM_SYSKEYUP))
      keys.push_back(s.message);
  return keys;
}

// A key that comes while the screen's activation of its window still waits in
// the queue goes where that activation puts the focus, not to the window that
// had it before (a box shown over a dialog takes its Enter at once).
TEST_F(Input, AKeyBehindAWaitingActivationGoesToTheNewFocus) {
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND field = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, other, 9);
  SetFocus(child);
  SetFocus(field);
  ASSERT_EQ(GetFocus(), field);
  pump();
  // The window that had the keys is disabled, as the owner of a box is.
  EnableWindow(other, FALSE);
  seen.clear();
  const ORX_INPUT input[] = {{ORX_INPUT_ACTIVATE, frame, 0, 0, 0, 0},
                             key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN),
                             key(ORX_INPUT_KEY_UP, frame, VK_RETURN)};
  ASSERT_EQ(OrxSendInput(3, input), 3u);
  pump();
  const HWND focus = GetFocus();
  EXPECT_TRUE(focus == frame || IsChild(frame, focus));
  EXPECT_EQ(keys_of(focus), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(keys_of(field), std::vector<UINT>{});
  // With no activation waiting, a key goes to the focus at once.
  seen.clear();
  ASSERT_EQ(OrxSendInput(1, &input[1]), 1u);
  pump();
  EXPECT_EQ(keys_of(focus), std::vector<UINT>{WM_KEYDOWN});
  DestroyWindow(other);
}

// A box over its owner, its button with the keys; the owner's child then
// takes the core's focus (as a program gives it while the box is still up).
struct BoxOverFrame {
  explicit BoxOverFrame(HWND frame)
      : box(make_window("", WS_POPUP | WS_VISIBLE, 300, 100, 100, 50, frame)),
        button(make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, box, 3)) {
    SetFocus(button);
    pump();
  }
  ~BoxOverFrame() { DestroyWindow(box); }
  HWND box, button;
};

// The key a person presses in a box goes to the box, not to a focus the
// program left in another top-level window; a key given there before the
// focus moved stays too. Keys given in the owner still go to its focus.
TEST_F(Input, AKeyPressedInABoxActsInTheBoxNotInAWindowElsewhere) {
  BoxOverFrame b(frame);
  SetFocus(child);
  pump();
  seen.clear();
  const ORX_INPUT enter[] = {key(ORX_INPUT_KEY_DOWN, b.box, VK_RETURN),
                             key(ORX_INPUT_KEY_UP, b.box, VK_RETURN)};
  ASSERT_EQ(OrxSendInput(2, enter), 2u);
  pump();
  EXPECT_EQ(messages_of(b.button), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(keys_of(child), std::vector<UINT>{});
  // Given while the button had the focus, taken after the owner took it.
  SetFocus(b.button);
  pump();
  seen.clear();
  ASSERT_EQ(OrxSendInput(2, enter), 2u);
  SetFocus(child);
  pump();
  EXPECT_EQ(keys_of(b.button), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(keys_of(child), std::vector<UINT>{});
  seen.clear();
  const ORX_INPUT inFrame[] = {key(ORX_INPUT_KEY_DOWN, frame, 'A'),
                               key(ORX_INPUT_KEY_UP, frame, 'A')};
  ASSERT_EQ(OrxSendInput(2, inFrame), 2u);
  pump();
  EXPECT_EQ(keys_of(child), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

// A key given in a top-level window after the program moved the focus to
// another, one that does not own it (a view shown by Enter in a list window,
// the screen's focus not there yet), goes to the new focus.
TEST_F(Input, AKeyGivenWhereTheFocusWasGoesToTheFocusTheProgramMovedToAnotherWindow) {
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND field = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, other, 9);
  SetFocus(child);
  pump();
  SetFocus(field);
  pump();
  seen.clear();
  const ORX_INPUT typed[] = {key(ORX_INPUT_KEY_DOWN, frame, 'V'),
                             key(ORX_INPUT_KEY_UP, frame, 'V')};
  ASSERT_EQ(OrxSendInput(2, typed), 2u);
  pump();
  EXPECT_EQ(keys_of(field), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(keys_of(child), std::vector<UINT>{});
  DestroyWindow(other);
}

// Return held down closes a box on its first press; its repeats do not
// press anything in the window that has the keys after the box: only the
// release comes there, and the next press is the window's own.
TEST_F(Input, AHeldKeyThatClosedABoxDoesNotRepeatInTheWindowAfterIt) {
  auto b = std::make_unique<BoxOverFrame>(frame);
  seen.clear();
  const ORX_INPUT down = key(ORX_INPUT_KEY_DOWN, b->box, VK_RETURN);
  ASSERT_EQ(OrxSendInput(1, &down), 1u);
  pump();
  EXPECT_EQ(keys_of(b->button), std::vector<UINT>{WM_KEYDOWN});
  b.reset();
  SetFocus(child);
  pump();
  seen.clear();
  ORX_INPUT repeat = key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN);
  repeat.button = ORX_KEY_REPEAT;
  const ORX_INPUT held[] = {repeat, repeat, key(ORX_INPUT_KEY_UP, frame, VK_RETURN)};
  OrxSendInput(3, held);
  pump();
  EXPECT_EQ(messages_of(child), std::vector<UINT>{WM_KEYUP});
  seen.clear();
  const ORX_INPUT again[] = {key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN), repeat,
                             key(ORX_INPUT_KEY_UP, frame, VK_RETURN)};
  OrxSendInput(3, again);
  pump();
  EXPECT_EQ(messages_of(child),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

// A press the screen does not call a repeat is a new one, though the release
// of the press before it never came (its window went): it acts where it is.
TEST_F(Input, APressAfterALostReleaseIsANewPress) {
  auto b = std::make_unique<BoxOverFrame>(frame);
  const ORX_INPUT down = key(ORX_INPUT_KEY_DOWN, b->box, VK_RETURN);
  ASSERT_EQ(OrxSendInput(1, &down), 1u);
  pump();
  b.reset();
  SetFocus(child);
  pump();
  seen.clear();
  const ORX_INPUT press[] = {key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN),
                             key(ORX_INPUT_KEY_UP, frame, VK_RETURN)};
  OrxSendInput(2, press);
  pump();
  EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

// A new press after a lost release, typed ahead of a focus the program moved
// to another window, is not taken there for a held key's repeat.
TEST_F(Input, APressAfterALostReleaseGoesToTheFocusMovedToAnotherWindow) {
  HWND gone = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 100);
  const ORX_INPUT held = key(ORX_INPUT_KEY_DOWN, gone, 'V');
  ASSERT_EQ(OrxSendInput(1, &held), 1u);
  pump();
  DestroyWindow(gone);
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  HWND field = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, other, 9);
  SetFocus(child);
  pump();
  seen.clear();
  const ORX_INPUT typed[] = {key(ORX_INPUT_KEY_DOWN, frame, 'V'),
                             key(ORX_INPUT_KEY_UP, frame, 'V')};
  ASSERT_EQ(OrxSendInput(2, typed), 2u);
  SetFocus(field);
  pump();
  EXPECT_EQ(keys_of(field), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  DestroyWindow(other);
}

// Alt let go over a window that went never reaches the core; the screen's
// modifiers at the next key let it go first, so Return is a plain key, not
// Alt+Return. While the screen has Alt down, the key stays a system key.
TEST_F(Input, AModifierTheScreenHasUpIsLetGoBeforeTheNextKey) {
  HWND gone = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 200, 100);
  const ORX_INPUT alt = key(ORX_INPUT_KEY_DOWN, gone, VK_MENU);
  ASSERT_EQ(OrxSendInput(1, &alt), 1u);
  pump();
  DestroyWindow(gone); // its Alt key-up is never given
  SetFocus(child);
  pump();
  seen.clear();
  const ORX_INPUT held[] = {{ORX_INPUT_MODIFIERS, frame, 0, 0, 0, 4},
                            key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN)};
  ASSERT_EQ(OrxSendInput(2, held), 2u);
  pump();
  EXPECT_EQ(keys_of(child), (std::vector<UINT>{WM_SYSKEYDOWN}));
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  seen.clear();
  const ORX_INPUT up[] = {{ORX_INPUT_MODIFIERS, frame, 0, 0, 0, 0},
                          key(ORX_INPUT_KEY_DOWN, frame, VK_RETURN)};
  ASSERT_EQ(OrxSendInput(2, up), 2u);
  pump();
  EXPECT_EQ(keys_of(child), (std::vector<UINT>{WM_SYSKEYUP, WM_KEYDOWN}));
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  const ORX_INPUT release = key(ORX_INPUT_KEY_UP, frame, VK_RETURN);
  OrxSendInput(1, &release);
  pump();
}

} // namespace
