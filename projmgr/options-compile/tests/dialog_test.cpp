// The compile-options dialog, headless: its buttons and its close over a block.
#include "block_files.h"
#include "options_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <windows.h>

#include <gtest/gtest.h>

using namespace orxvcopt;

namespace {

struct Dialog {
  COBOL_OPTIONS defaults{};
  COBOL_OPTIONS block{};
  COBOL_OPTIONS before{};
  std::unique_ptr<PhOptsOptionsDialog> dialog;
  Dialog() {
    EXPECT_TRUE(loadResourceLibrary());
    PhActOptionsUtil().SetDefaultOptions(&defaults, nullptr);
    block = pythonBlock({"szOptimize=OPTIMIZE(2)", "ulWidth=1", "ulHeight=2", "ulX=3", "ulY=4"});
    before = block;
    dialog = std::make_unique<PhOptsOptionsDialog>(&defaults, &block, "Compile", "p", nullptr);
    dialog->moveSizeTo(IRectangle(IPoint(50, 60), IPoint(650, 520)));
  }
  // A click posts its command: the frame gets it from the queue.
  void press(PhOptsOptionsDialog::Command command) {
    dialog->button(command).click();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  // BLOCK as it was, with the geometry the dialog had.
  COBOL_OPTIONS withGeometry(COBOL_OPTIONS made) const {
    made.ulX = 50;
    made.ulY = 60;
    made.ulWidth = 600;
    made.ulHeight = 460;
    return made;
  }
};

TEST(CompileDialog, NinePagesAndFiveButtons) {
  Dialog d;
  EXPECT_EQ(d.dialog->notebook().totalPages(), 9u);
  EXPECT_EQ(d.dialog->notebook().tabText(d.dialog->notebook().firstPage()), "Syntax");
  EXPECT_EQ(d.dialog->button(PhOptsOptionsDialog::cancel).text(), "Cancel");
}

TEST(CompileDialog, CancelChangesOnlyTheGeometry) {
  Dialog d;
  d.press(PhOptsOptionsDialog::cancel);
  EXPECT_EQ(d.dialog->dismissedWith(), 6);
  const COBOL_OPTIONS expected = d.withGeometry(d.before);
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
}

TEST(CompileDialog, DefaultThenOkCopiesTheDefaultBlock) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(d.dialog->dismissedWith(), 3);
  const COBOL_OPTIONS expected = d.withGeometry(d.defaults);
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
  // The python reader sees the defaults.
  EXPECT_NE(pythonDump(&d.block, sizeof d.block).find("szOptimize=OPTIMIZE(0)\n"),
            std::string::npos);
}

TEST(CompileDialog, DefaultResetOkCopiesNothing) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.press(PhOptsOptionsDialog::reset);
  d.press(PhOptsOptionsDialog::ok);
  const COBOL_OPTIONS expected = d.withGeometry(d.before);
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
}

TEST(CompileDialog, TheCloseSavesWithoutGeometry) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.dialog->sendEvent(0x0010); // the close request of the system menu
  EXPECT_EQ(d.dialog->dismissedWith(), 3);
  EXPECT_EQ(std::memcmp(&d.block, &d.defaults, sizeof d.block), 0);
  Dialog e;
  e.dialog->sendEvent(0x0010);
  EXPECT_EQ(std::memcmp(&e.block, &e.before, sizeof e.block), 0);
}

} // namespace
