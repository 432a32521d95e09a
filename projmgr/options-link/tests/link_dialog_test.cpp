// The link notebook, headless: its buttons and its close over a block.
#include "link_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace orxvlopt;

namespace {

// Drives the link options dialog from end to end and checks what it leaves in the options block.
// Each test builds a fixture holding a defaults block, a working block and a dialog over both,
// types into page fields, presses buttons, then reads the working block and the dismissal code.
// The blocks are declared before the dialog, so they are destroyed after it and the pointers it
// was given stay valid for its whole life.
struct Notebook {
  COBOL_OPTIONS defaults{};
  COBOL_OPTIONS block{};
  std::unique_ptr<PhOptsOptionsDialog> dialog;
  Notebook() {
    EXPECT_TRUE(loadResourceLibrary());
    PhActOptionsUtil().SetDefaultOptions(&defaults, nullptr);
    block = defaults;
    std::strcpy(block.szOutFile, "app.exe");
    std::strcpy(block.szMapFile, "app.map");
    // This stored geometry differs in all four values from the rectangle set below, so a test can
    // tell whether the dialog wrote its own geometry back.
    block.lWidth = 1;
    block.lHeight = 2;
    block.lX = 3;
    block.lY = 4;
    dialog = std::make_unique<PhOptsOptionsDialog>(&defaults, &block, "Link", nullptr);
    // The two points are opposite corners: 650 - 50 gives the width 600 and 520 - 60 the height
    // 460 expected later.
    dialog->moveSizeTo(IRectangle(IPoint(50, 60), IPoint(650, 520)));
  }
  void type(int field, const char *text) { dialog->page().field(field).setText(text); }
  // A click posts its command: the frame gets it from the queue.
  void press(PhOptsOptionsDialog::Command command) {
    dialog->button(command).click();
    MSG message;
    // Runs until the queue is empty, so the command has been handled by the time press returns and
    // the caller can check the result at once.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
};

TEST(LinkNotebook, ThePageShowsTheBlock) {
  Notebook n;
  EXPECT_EQ(n.dialog->page().field(0).text(), "app.exe");
  EXPECT_EQ(n.dialog->page().field(1).text(), "app.map");
  EXPECT_EQ(n.dialog->page().field(2).limit(), 1024u);
  EXPECT_EQ(n.dialog->button(PhOptsOptionsDialog::ok).text(), "OK");
}

TEST(LinkNotebook, ThePageSitsInItsViewPortAndTheTabsFitTheFont) {
  Notebook n;
  INotebook &book = n.dialog->notebook();
  EXPECT_EQ(book.window(book.firstPage()), &n.dialog->viewPort());
  EXPECT_EQ(n.dialog->page().parent(), &n.dialog->viewPort());
  EXPECT_EQ(n.dialog->viewPort().id(), 7999u);
  const IFont font = book.font();
  EXPECT_EQ(book.majorTabSize(), ISize(font.textWidth("Quorm Tolv2") + 10, font.charHeight() + 10));
  EXPECT_EQ(book.minorTabSize(), book.majorTabSize());
}

TEST(LinkNotebook, CancelKeepsTheTextsAndTakesTheGeometry) {
  Notebook n;
  n.type(0, "other.exe");
  n.press(PhOptsOptionsDialog::cancel);
  EXPECT_EQ(n.dialog->dismissedWith(), 6);
  EXPECT_EQ(fieldText(n.block.szOutFile), "app.exe");
  EXPECT_EQ(n.block.lX, 50);
  EXPECT_EQ(n.block.lY, 60);
  EXPECT_EQ(n.block.lWidth, 600);
  EXPECT_EQ(n.block.lHeight, 460);
}

TEST(LinkNotebook, OkSavesTheFieldsAndTheGeometry) {
  Notebook n;
  n.type(2, "a.lib b.lib");
  n.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(n.dialog->dismissedWith(), 3);
  EXPECT_EQ(fieldText(n.block.szLibraries), "a.lib b.lib");
  EXPECT_EQ(fieldText(n.block.szOutFile), "app.exe");
  EXPECT_EQ(n.block.lWidth, 600);
}

TEST(LinkNotebook, DefaultThenOkAndDefaultResetOk) {
  Notebook n;
  n.press(PhOptsOptionsDialog::defaults);
  EXPECT_EQ(n.dialog->page().field(0).text(), "");
  n.type(3, "my.def");
  n.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(fieldText(n.block.szOutFile), "");
  EXPECT_EQ(fieldText(n.block.szDefFile), "my.def");
  EXPECT_EQ(fieldText(n.block.szSignature), kSignature);

  Notebook m;
  m.press(PhOptsOptionsDialog::defaults);
  // Reset brings back the text the dialog opened with, not the defaults, whose output file is
  // empty.
  m.press(PhOptsOptionsDialog::reset);
  EXPECT_EQ(m.dialog->page().field(0).text(), "app.exe");
  m.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(fieldText(m.block.szOutFile), "app.exe");
}

TEST(LinkNotebook, TheCloseSavesWithoutGeometry) {
  Notebook n;
  n.type(4, "/DEBUG");
  n.dialog->sendEvent(0x0010); // the close request of the system menu
  EXPECT_EQ(n.dialog->dismissedWith(), 3);
  EXPECT_EQ(fieldText(n.block.szLinkOptions), "/DEBUG");
  // Still the 1 and 3 stored by the fixture; OK would have left 600 and 50 here.
  EXPECT_EQ(n.block.lWidth, 1);
  EXPECT_EQ(n.block.lX, 3);
}

} // namespace
