// The input script: steps played one at a time when the thread has nothing
// left to do, windows found by id and text, keys and typed characters, waits
// for windows, posted commands, and a step that cannot be played ending the
// process with its line.
#include "window_test_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace window_test;

namespace {

// A folder of the running test's own.
std::string folder() {
  // There is no current test outside a running one, so this may be called only from a test or its
  // fixture.
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // ORX_TEST_TMPDIR must be set: getenv gives null otherwise, and a string cannot be made from
  // that.
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" +
                          info->test_suite_name() + "." + info->name();
  // A folder that is already there is no error, so a test may write several scripts.
  std::filesystem::create_directories(dir);
  return dir;
}

std::string write_script(const std::string &text) {
  const std::string path = folder() + "/input.script";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the path
  // is returned. A second script in the same test replaces the first.
  std::ofstream(path) << text;
  return path;
}

// Runs the thread's message loop until every step was played and its
// messages handled.
void play_all() {
  // Steps are played when the thread runs out of messages, so it is the waiting in GetMessageA
  // that moves the script on. WM_QUIT or an error ends the loop early.
  while (OrxInputScriptSteps() > 0) {
    MSG m;
    if (GetMessageA(&m, nullptr, 0, 0) <= 0)
      break;
    // Makes the WM_CHAR messages out of key presses; without it typed text would arrive as bare
    // keys.
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The count reaches zero as the last step is played, when its messages may still be in the
  // queue.
  pump();
}

// Keeps the order in which the messages came, whatever the order of the kinds asked for.
std::vector<Seen> seen_of(std::initializer_list<UINT> kinds) {
  std::vector<Seen> out;
  for (const auto &s : seen)
    for (UINT kind : kinds)
      if (s.message == kind)
        out.push_back(s);
  return out;
}

// Three windows share the id 7: the button in the panel, a hidden child of the frame, and a child
// of the second top-level window. A lookup that ignored visibility or the path before the slash
// would pick the wrong one.
class InputScript : public ::testing::Test {
protected:
  void SetUp() override {
    clear();
    frame = make_window("Guide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    panel = make_window("", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, frame, 5);
    button = make_window("Next", WS_CHILD | WS_VISIBLE, 20, 30, 60, 20, panel, 7, true);
    hidden = make_window("", WS_CHILD, 0, 0, 300, 200, frame, 7);
    // Created hidden, which hides its child as well, so a bare #7 means the button until a test
    // shows this window.
    other = make_window("Other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    otherChild = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, other, 7);
    pump();
    seen.clear();
  }
  void TearDown() override {
    // The script goes before the windows do, so no step is left to look for a window that is being
    // destroyed.
    OrxSetInputScript(nullptr);
    DestroyWindow(other);
    DestroyWindow(frame);
    pump();
    clear();
  }
  HWND frame, panel, button, hidden, other, otherChild;
};

TEST_F(InputScript, ClicksFindTheVisibleWindowByIdOrTextAtTheCentreOrAPoint) {
  ShowWindow(other, SW_SHOW); // newer: searched first, so its #7 wins over the frame's
  pump();
  seen.clear();
  ASSERT_TRUE(OrxSetInputScript(write_script("# the button and a point of the panel\n"
                                             "\n"
                                             "click \"Guide\"/#7\n"
                                             "click \"Guide\"/#5 3 4\n"
                                             "rightclick #7\n"
                                             "doubleclick \"Next\"\n")
                                    .c_str()));
  // The comment and the empty line are not steps: six lines make four.
  EXPECT_EQ(OrxInputScriptSteps(), 4u);
  play_all();
  // Without a point a click goes to the centre: the 60 x 20 button gets 30, 10 and the 50 x 50
  // child 25, 25. The double click is a plain press followed by WM_LBUTTONDBLCLK.
  EXPECT_EQ(seen_of({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN}),
            (std::vector<Seen>{{button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10)},
                               {panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)},
                               {otherChild, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(25, 25)},
                               {button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10)},
                               {button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 10)}}));
  EXPECT_TRUE(messages_of(hidden).empty());
}

TEST_F(InputScript, KeysAndTypedTextGoToTheFocusWithTheirCharacters) {
  SetFocus(button);
  pump();
  seen.clear();
  // The typed text runs to the end of its line, with its space and its single backslash taken as
  // they stand. BACK 2 is two presses, hence two backspace characters.
  ASSERT_TRUE(OrxSetInputScript(write_script("type Hi D:\\a_b\n"
                                             "key BACK 2\n"
                                             "key SHIFT+TAB\n")
                                    .c_str()));
  play_all();
  std::string typed;
  for (const auto &s : seen_of({WM_CHAR}))
    typed += static_cast<char>(s.wparam);
  EXPECT_EQ(typed, "Hi D:\\a_b\b\b\t");
  for (const auto &s : seen_of({WM_KEYDOWN, WM_KEYUP, WM_CHAR}))
    EXPECT_EQ(s.window, button);
  // GetKeyState is negative while a key is down, so Shift must have been released after SHIFT+TAB.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "every key is let go";
}

TEST_F(InputScript, EachStepMeetsWhatTheStepBeforeLeft) {
  // The click shows a window that the next step clicks.
  HWND later = make_window("", WS_CHILD, 200, 0, 40, 40, frame, 9);
  // The window appears two messages after the click: the release posts WM_USER, and only handling
  // that shows it. Were #9 looked up straight after the first click, it would still be hidden and
  // the script would end the process.
  hook = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == button && message == WM_LBUTTONUP)
      PostMessageA(frame, WM_USER, 0, 0);
    if (window == frame && message == WM_USER)
      ShowWindow(later, SW_SHOW);
    return false;
  };
  ASSERT_TRUE(OrxSetInputScript(write_script("click #7\nclick #9\n").c_str()));
  play_all();
  EXPECT_EQ(seen_of({WM_LBUTTONDOWN}).size(), 2u);
  EXPECT_EQ(seen_of({WM_LBUTTONDOWN}).back().window, later);
}

TEST_F(InputScript, WaitsHoldTheStepsAfterThemUntilAWindowIsShownOrGoneAndCommandsArePosted) {
  HWND later = make_window("Ready now", WS_CHILD, 200, 0, 40, 40, frame, 9);
  // Another thread's message shows the window a little later; command 42
  // hides it again.
  hook = [&](HWND window, UINT message, WPARAM wparam, LPARAM) {
    if (window == frame && message == WM_USER + 1)
      ShowWindow(later, SW_SHOW);
    if (window == frame && message == WM_COMMAND && LOWORD(wparam) == 42)
      ShowWindow(later, SW_HIDE);
    return false;
  };
  // The number after a wait or gone step is its limit in seconds. The text may hold a star at
  // either end: "Ready*" finds "Ready now" and "*uide" finds "Guide".
  ASSERT_TRUE(OrxSetInputScript(write_script("wait \"Ready*\" 5\n"
                                             "click #9\n"
                                             "command \"Guide\" 42\n"
                                             "gone \"Guide\"/#9 5\n"
                                             "command \"*uide\" 43\n")
                                    .c_str()));
  // Posting hands the message to the thread that owns the frame, so the window is shown there and
  // not on this thread. The 100 ms are far below the limit of 5 s.
  std::thread shower([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessageA(frame, WM_USER + 1, 0, 0);
  });
  play_all();
  // A std::thread destroyed while still joinable ends the process, so the join comes before the
  // assertions that may leave the test.
  shower.join();
  const std::vector<Seen> done = seen_of({WM_LBUTTONDOWN, WM_COMMAND});
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0].window, later) << "the click waited for the window";
  EXPECT_EQ(done[1], (Seen{frame, WM_COMMAND, 42, 0}));
  // Command 43 comes after the gone step, so it shows that hiding the window let the script go on.
  EXPECT_EQ(done[2], (Seen{frame, WM_COMMAND, 43, 0}));
  EXPECT_FALSE(IsWindowVisible(later));
}

TEST_F(InputScript, AShownStepIsMetByAWindowTextThatCameAndWentWhileTheThreadWasBusy) {
  // One message shows "Running..." and takes it back before the thread is
  // idle again, as a short run of a program does with a status line; a wait
  // looks only at what is there when the thread is idle.
  hook = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == frame && message == WM_USER + 2) {
      SetWindowTextA(panel, "Running...");
      SetWindowTextA(panel, "Ready");
    }
    return false;
  };
  // The shown step must be met by a text that is no longer there, while the wait after it needs
  // the text still present.
  ASSERT_TRUE(OrxSetInputScript(write_script("shown \"Guide\"/\"Running...\" 30\n"
                                             "wait \"Guide\"/\"Ready\" 30\n"
                                             "click #7\n")
                                    .c_str()));
  // Posted after the script is set, so the first step is already in place when the text changes.
  PostMessageA(frame, WM_USER + 2, 0, 0);
  play_all();
  const std::vector<Seen> clicks = seen_of({WM_LBUTTONDOWN});
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].window, button);
}

TEST_F(InputScript, NoScriptNoSteps) {
  // A file that cannot be opened is reported by the result and leaves no steps behind; it does not
  // end the process as a bad step does.
  EXPECT_FALSE(OrxSetInputScript((folder() + "/missing.script").c_str()));
  EXPECT_EQ(OrxInputScriptSteps(), 0u);
}

using InputScriptDeath = InputScript;

TEST_F(InputScriptDeath, AStepThatCannotBePlayedEndsTheProcessWithItsLine) {
  // In this style the child process runs the test again from its start, so it builds its own
  // windows and writes the same script to the same path.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *script;
    // Searched for as a pattern in what the child writes to stderr, so the script's path may stand
    // before the line number.
    const char *message;
  };
  const Case cases[] = {
      {"click #7\nclick #99\n", ":2: no window #99"},
      {"click \"Other\"\n", ":1: no window \"Other\""}, // hidden
      {"click #5/#8\n", ":1: no window #5/#8"},
      {"press #7\n", ":1: unknown step 'press'"},
      {"key SUPER\n", ":1: unknown key 'SUPER'"},
      {"click 7\n", ":1: bad window '7'"},
      // A wait looks again while nothing comes, until its time is up.
      {"wait #99 1\n", ":1: window #99 not shown after 1 s"},
      {"gone \"Next\" 1\n", ":1: window \"Next\" still shown after 1 s"},
      {"command #7\n", ":1: usage: command WINDOW ID"},
      {"wait #7 0\n", ":1: bad seconds '0'"},
      {"dump \"Guide\" guide.txt\n", ":1: this program cannot write window dumps"},
  };
  for (const auto &c : cases) {
    const std::string path = write_script(c.script);
    EXPECT_EXIT(
        {
          OrxSetInputScript(path.c_str());
          play_all();
          std::exit(0);
        },
        ::testing::ExitedWithCode(125), c.message)
        << c.script;
  }
  // A disabled window is found, unlike the hidden one above, and is refused with a message of its
  // own.
  EnableWindow(button, FALSE);
  const std::string path = write_script("click #7\n");
  // The exit with 0 is reached only if the script plays through, and then fails the check for 125.
  EXPECT_EXIT(
      {
        OrxSetInputScript(path.c_str());
        play_all();
        std::exit(0);
      },
      ::testing::ExitedWithCode(125), ":1: window #7 takes no input");
}

} // namespace
