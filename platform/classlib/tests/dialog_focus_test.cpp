// A dialog's keys go to its controls: shown, focused itself or run modally,
// a dialog frame gives the focus to its first tab stop, unless the program
// gave it to one of its controls; a main frame keeps the focus it is given.
#include "icontrol.hpp"
#include "iframe.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct DialogParts {
  explicit DialogParts(unsigned long style)
      : frame(1, nullptr, nullptr, rect(0, 0, 200, 120), style, "Copy file") {}
  IFrameWindow frame;
  IStaticText label{10, &frame, &frame, rect(10, 10, 60, 25)};
  IEntryField name{11, &frame, &frame, rect(60, 10, 190, 25)};
  IEntryField directory{12, &frame, &frame, rect(60, 30, 190, 45)};
  IPushButton ok{13, &frame, &frame, rect(10, 80, 60, 100)};
};

void typeLetters(HWND window, const std::string &letters) {
  for (char c : letters) {
    const UINT key = static_cast<UINT>(c - 'a' + 'A');
    send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, key);
    send_input(ORX_INPUT_KEY_UP, window, 0, 0, key);
  }
}

TEST(DialogFocus, AShownDialogFocusedItselfHandsTheFocusToItsFirstField) {
  DialogParts dialog(IFrameWindow::titleBar | IFrameWindow::systemMenu |
                     IFrameWindow::dialogBorder);
  dialog.frame.setFocus();
  dialog.frame.show();
  dispatch_all();
  EXPECT_TRUE(dialog.name.hasFocus());
  typeLetters(dialog.frame.handle(), "abc");
  EXPECT_EQ(dialog.name.text(), "abc") << "typed text reaches the field at once";
  // Focused again from outside, it starts at its first field again.
  dialog.frame.setFocus();
  EXPECT_TRUE(dialog.name.hasFocus());
}

TEST(DialogFocus, AMainFrameKeepsTheFocusItIsGiven) {
  DialogParts main(IFrameWindow::defaultStyle);
  main.frame.show();
  main.frame.setFocus();
  dispatch_all();
  EXPECT_TRUE(main.frame.hasFocus());
}

// Notes the focus while the modal loop runs, and ends it.
int CALLBACK noteFocus(const ORX_MODAL_INFO *, void *context) {
  *static_cast<HWND *>(context) = GetFocus();
  return 1;
}

TEST(DialogFocus, AModalRunStartsAtTheFirstFieldOrTheOneTheProgramChose) {
  DialogParts dialog(IFrameWindow::titleBar | IFrameWindow::systemMenu);
  HWND focused = nullptr;
  OrxSetModalScript(noteFocus, &focused);
  EXPECT_EQ(dialog.frame.showModally(), 1);
  EXPECT_EQ(focused, dialog.name.handle());
  dialog.directory.setFocus();
  dialog.frame.showModally();
  EXPECT_EQ(focused, dialog.directory.handle());
  // Without a tab stop the frame holds the focus itself.
  IFrameWindow empty(2, nullptr, nullptr, rect(0, 0, 80, 60), IFrameWindow::titleBar, "Empty");
  empty.showModally();
  EXPECT_EQ(focused, empty.handle());
  OrxSetModalScript(nullptr, nullptr);
}

} // namespace
