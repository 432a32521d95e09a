// Modal loops: the script that answers them, the loop that dispatches while
// they are open, the log (also through ORX_MODAL_SCRIPT and ORX_MODAL_LOG in
// a child process).
#include "child_process_support.h"
#include "file_test_support.h"
#include "window_test_support.h"

using namespace window_test;

namespace {

// Opens message boxes and a dialog loop with no user present and checks who answers them and what
// is logged. A script callback is asked first, then the queued answers, then the default button;
// the callback may also answer by sending a message to the box. The log, the queue and the script
// are shared between tests, so tests reset the records before they count and remove their script
// when done. The last two tests work as a pair: one starts the other as a child process, with its
// answers and log in files.
std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  char line[512];
  for (DWORD i = 0; i < OrxModalLogCount(); ++i) {
    EXPECT_TRUE(OrxGetModalLogLine(i, line, sizeof line));
    lines.emplace_back(line);
  }
  return lines;
}

TEST(ModalLoop, ScriptRunsOnTheUiThreadForEachBoxAndAnswersIt) {
  OrxResetMessageBoxes();
  // Filled by the callback through its context pointer. It lives on this stack frame, so the
  // script has to be removed before the test returns.
  struct Calls {
    std::vector<std::string> texts;
    std::vector<UINT> styles;
    DWORD thread = 0;
    bool onUiThread = true;
  } calls;
  calls.thread = GetCurrentThreadId();
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *context) {
        auto *c = static_cast<Calls *>(context);
        c->texts.emplace_back(info->text);
        c->styles.push_back(info->style);
        // Once false it stays false, so a single call on another thread is enough to fail the
        // check at the end.
        c->onUiThread = c->onUiThread && GetCurrentThreadId() == c->thread;
        EXPECT_EQ(info->kind, static_cast<DWORD>(ORX_MODAL_MESSAGE_BOX));
        EXPECT_TRUE(IsWindow(info->window));
        // The text is already added at this point: the first box sees size 1 and gets IDNO, the
        // second sees 2 and gets IDCANCEL.
        return c->texts.size() == 1 ? IDNO : IDCANCEL;
      },
      &calls);
  OrxScriptMessageBoxAnswer(IDYES); // the script comes first; this stays queued
  EXPECT_EQ(MessageBoxA(nullptr, "first", "A", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "second", "B", MB_OKCANCEL), IDCANCEL);
  OrxSetModalScript(nullptr, nullptr);
  // With the script gone the queued IDYES wins over the default, which is the second button, No.
  // The fourth box finds the queue empty and gets that default, IDNO.
  EXPECT_EQ(MessageBoxA(nullptr, "third", "C", MB_YESNO | MB_DEFBUTTON2), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "fourth", "D", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(calls.texts, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(calls.styles, (std::vector<UINT>{MB_YESNO, MB_OKCANCEL}));
  EXPECT_TRUE(calls.onUiThread);
  EXPECT_EQ(OrxMessageBoxCount(), 4u);
}

TEST(ModalLoop, BoxesAndBeepsAreLoggedInOrder) {
  OrxResetMessageBoxes();
  HWND owner = make_window("", 0, 0, 0, 10, 10);
  OrxScriptMessageBoxAnswer(IDOK);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(owner, "line one\nline\ttwo", "Title", MB_OK | MB_ICONERROR);
  MessageBeep(0);
  char owner_text[16];
  // The log holds the owner's handle in hex, which is known only at run time, so the expected text
  // is built from it.
  std::snprintf(owner_text, sizeof owner_text, "0x%X",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(owner)));
  // A box line holds owner, style, answer, caption and text, with tabs between them. The line
  // break and tab inside the text are written as \n and \t, so each box stays on one line with its
  // fields in place. Here 0x10 is MB_ICONERROR and 1 is IDOK.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"beep\t0x30",
                                                   std::string("box\t") + owner_text +
                                                       "\t0x10\t1\tTitle\tline one\\nline\\ttwo",
                                                   "beep\t0x0"}));
  OrxResetMessageBoxes();
  EXPECT_EQ(OrxModalLogCount(), 0u);
  DestroyWindow(owner);
}

TEST(ModalLoop, EchoWritesTheTextsOfBoxesAndDialogsToStandardError) {
  OrxResetMessageBoxes();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Static";
  RegisterClassA(&wc);
  HWND dialog = make_window("Settings", WS_VISIBLE, 0, 0, 100, 100);
  CreateWindowExA(0, "Static", "Pick one.", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, dialog, nullptr,
                  nullptr, nullptr);
  // Without WS_VISIBLE this text must stay out of the echo.
  CreateWindowExA(0, "Static", "hidden", WS_CHILD, 0, 20, 50, 10, dialog, nullptr, nullptr,
                  nullptr);
  make_window("a button's text", WS_CHILD | WS_VISIBLE, 0, 40, 50, 10, dialog);
  ORX_MODAL_INFO info{};
  info.kind = ORX_MODAL_DIALOG;
  info.window = dialog;
  info.caption = "Settings";
  // This text is not echoed for a dialog; the output has the caption and, indented below it, the
  // text of the visible Static child.
  info.text = "16130";
  testing::internal::CaptureStderr();
  OrxEchoModalText(TRUE);
  OrxScriptMessageBoxAnswer(IDOK);
  MessageBoxA(nullptr, "Line one\nline two", "Error", MB_OK);
  OrxScriptMessageBoxAnswer(IDCANCEL);
  // The queued IDCANCEL wins over the IDOK passed in.
  EXPECT_EQ(OrxRunModalLoop(&info, IDOK), IDCANCEL);
  OrxEchoModalText(FALSE);
  MessageBoxA(nullptr, "quiet", "Information", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: Line one\nline two\nSettings\n  Pick one.\n");
  // The two calls of MessageBoxA count, the dialog loop does not.
  EXPECT_EQ(OrxMessageBoxCount(), 2u) << "the boxes are answered as before";
  DestroyWindow(dialog);
}

TEST(ModalLoop, EndModalAnswersOnlyAnOpenLoop) {
  EXPECT_FALSE(OrxEndModal(reinterpret_cast<HWND>(0x4321), IDOK));
  OrxResetMessageBoxes();
  // The script answers through the box window, as a user pressing a button.
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *) {
        // SendMessageA returns only after the box has handled the command, so IDRETRY is in place
        // before the callback ends. ORX_MODAL_PENDING says that the return value itself is no
        // answer.
        SendMessageA(info->window, WM_COMMAND, IDRETRY, 0);
        return ORX_MODAL_PENDING;
      },
      nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
  OrxSetModalScript(nullptr, nullptr);
}

// The child: boxes answered from ORX_MODAL_SCRIPT, logged to ORX_MODAL_LOG.
TEST(ModalLoop, ChildRole) {
  // In an ordinary run of all tests the role is not "modal", so the boxes below open only in the
  // child.
  if (std::string(child_test::role()) != "modal")
    GTEST_SKIP() << "runs as a child of ModalLoop.ScriptAndLogFilesReachAProgram";
  MessageBoxA(nullptr, "Save changes?", "Editor", MB_YESNOCANCEL);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(nullptr, "Retry?", "Disk", MB_RETRYCANCEL);
  MessageBoxA(nullptr, "Done", "Editor", MB_OK); // no line left: the default
  MessageBoxA(nullptr, "Retry again?", "Disk", MB_RETRYCANCEL);
}

TEST(ModalLoop, ScriptAndLogFilesReachAProgram) {
  const std::string dir = file_test::fresh_dir();
  // The Disk boxes take their caption's answer, the others the lines in order.
  file_test::write_text(dir + "/answers.txt", "NO\n\n\"Disk\" RETRY\n");
  const int status = child_test::run_child(
      "ModalLoop.ChildRole", "modal",
      {"ORX_MODAL_SCRIPT=" + dir + "/answers.txt", "ORX_MODAL_LOG=" + dir + "/log.txt"});
  // The child has to end well before its log is worth comparing.
  ASSERT_EQ(status, 0);
  // The fourth field is the answer: 7 is IDNO from the NO line, 4 is IDRETRY for both Disk boxes,
  // and 1 is IDOK, the default for the box that had no line left.
  EXPECT_EQ(file_test::read_text(dir + "/log.txt"), "box\t0x0\t0x3\t7\tEditor\tSave changes?\n"
                                                    "beep\t0x30\n"
                                                    "box\t0x0\t0x5\t4\tDisk\tRetry?\n"
                                                    "box\t0x0\t0x0\t1\tEditor\tDone\n"
                                                    "box\t0x0\t0x5\t4\tDisk\tRetry again?\n");
}

} // namespace
