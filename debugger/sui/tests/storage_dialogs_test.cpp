// The storage window's settings and expression dialogs, run modally from
// the window's commands: what they offer and show, what their buttons change
// and what OK sends.
#include "storage/storage_expression_dialog.hpp"
#include "storage/storage_settings_dialog.hpp"
#include "storage_window_fixture.hpp"

#include <icontrol.hpp>
#include <ilistctl.hpp>

#include <vector>

namespace {

// Copies the values out in list order, so that they can still be compared once the dialog and its
// items are gone.
std::vector<uint8_t> values(const std::vector<StorageChoiceItem *> &items) {
  std::vector<uint8_t> list;
  for (const StorageChoiceItem *item : items)
    list.push_back(item->value());
  return list;
}

struct Shown {
  uint8_t style = 0, unit = 0;
  long perLine = 0;
  bool option = false;
};

// Reads the controls themselves and not the stored settings, so it gives what the user would see
// at that moment.
Shown shown(const StorageSettingsDialog &d) {
  return {StorageSettingsDialog::selectedValue(d.styleList()),
          StorageSettingsDialog::selectedValue(d.unitList()), d.unitsPerLine().value(),
          d.optionBox().isSelected()};
}

// Moves the cursor and the selection together, as a click would. A value that is not offered
// changes nothing, so the test notices only through its later checks.
void select(DialogListContainer &list, const std::vector<StorageChoiceItem *> &items,
            uint8_t value) {
  for (StorageChoiceItem *item : items)
    if (item->value() == value) {
      list.setCursor(item);
      list.setSelected(item, true);
    }
}

using SettingsDialog = StorageWindowTest;

TEST_F(SettingsDialog, OnlyTheStylesAndUnitsOfTheCapabilityWordAreOffered) {
  // Styles 1, 6 and 18 (bits 28, 23, 12); units 1 and 3 (bits 31, 29).
  startEngine((1u << 28) | (1u << 23) | (1u << 12) | (1u << 31) | (1u << 29));
  StorageWindow &window = openView(viewScript(6, 3, 4, -2, 3, 44));
  std::vector<uint8_t> styles, units;
  Shown at;
  std::vector<bool> details;
  // handleCommand does not return until the dialog has closed, so the driver has to do all its
  // work from inside the modal loop. It copies what it sees into locals, which are checked after
  // the loop, and ends the dialog with command 2, Cancel.
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    styles = values(d.styleItems());
    units = values(d.unitItems());
    at = shown(d);
    details = {d.styleList().isDetailsView(), d.unitList().isDetailsView()};
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  // The command counts as handled even though the dialog was cancelled.
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_EQ(modal::loops(), 1);
  EXPECT_EQ(styles, (std::vector<uint8_t>{1, 6, 18}));
  EXPECT_EQ(units, (std::vector<uint8_t>{1, 3}));
  // The lists draw their items' texts, not columns they have none of.
  EXPECT_EQ(details, (std::vector<bool>{false, false}));
  // The window's own choices.
  EXPECT_EQ(at.style, 6u);
  EXPECT_EQ(at.unit, 3u);
  EXPECT_EQ(at.perLine, 4);
  EXPECT_TRUE(at.option);
  // Popped after it closed.
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
}

// Spinning beyond an end stops at the end: 40 gives 16 and 0 gives 1. Selecting a style then
// replaces the number with that style's default, 2 for style 10 and 4 for style 6.
TEST_F(SettingsDialog, TheSpinFieldTakesOneToSixteenAndAStyleSetsItsDefault) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  std::vector<long> seen;
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    d.unitsPerLine().spinTo(40);
    seen.push_back(d.unitsPerLine().value());
    d.unitsPerLine().spinTo(0);
    seen.push_back(d.unitsPerLine().value());
    select(d.styleList(), d.styleItems(), 10);
    seen.push_back(d.unitsPerLine().value());
    select(d.styleList(), d.styleItems(), 6);
    seen.push_back(d.unitsPerLine().value());
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_EQ(seen, (std::vector<long>{16, 1, 2, 4}));
}

TEST_F(SettingsDialog, DefaultsAndResetChangeOnlyTheDialog) {
  startEngine();
  StorageWindow &window = openView(viewScript(8, 2, 4, -2, 3, 32));
  // The option is cleared in the stored settings, so that the set box seen after Defaults can only
  // come from the defaults.
  stored().setOptionFlag(0);
  const StorageWindowSettings before(stored());
  Shown defaults, reset;
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    // Command 16005 is Defaults and 16013 is Reset, which goes back to the view's own style 8,
    // unit 2 and 4 per line. Defaults is pressed again before Cancel, so that the dialog closes
    // while its choices differ from the stored ones and still sends nothing.
    modal::command(h, 16005);
    defaults = shown(d);
    modal::command(h, 16013);
    reset = shown(d);
    modal::command(h, 16005);
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_EQ(defaults.style, 1u);
  EXPECT_EQ(defaults.unit, 1u);
  EXPECT_EQ(defaults.perLine, 16);
  EXPECT_TRUE(defaults.option);
  EXPECT_EQ(reset.style, 8u);
  EXPECT_EQ(reset.unit, 2u);
  EXPECT_EQ(reset.perLine, 4);
  EXPECT_TRUE(stored().equals(before));
  EXPECT_EQ(callCount("dba_storage_set_style2"), 0u);
}

// OK compares the choices with the stored settings and not with what the window shows. Choosing
// style 6 is therefore no change, although the window still displays style 1, and no request goes
// out.
TEST_F(SettingsDialog, ChoosingTheStoredSettingsClosesWithoutTouchingTheWindow) {
  startEngine();
  // The window shows style 1; the stored settings say style 6, 4 per line.
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  stored().setFirstStyle(6);
  stored().setCountValue(4);
  const StorageWindowSettings before(stored());
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    // Selecting style 6 also sets its default of 4 per line, which matches the stored count.
    select(d.styleList(), d.styleItems(), 6);
    // The box is brought to the stored flag as well, since a difference there would make the
    // choice a new one.
    d.optionBox().select(before.optionFlag() != 0);
    modal::command(h, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_EQ(modal::loops(), 1);
  EXPECT_EQ(callCount("dba_storage_set_style2"), 0u);
  EXPECT_TRUE(stored().equals(before));
  EXPECT_EQ(window.container().displayStyle(), 1u);
}

// The two scripted replies are used in order. The first OK gets 282, an ordinary refusal, so the
// dialog stays open with its values and nothing is stored. The second gets 0, and only then are
// style 9 and count 3 stored.
TEST_F(SettingsDialog, OkSendsANewChoiceAndStoresItOrStaysOpenWhenRefused) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=282\n"
                                 "call dba_storage_set_style2 done=0\n"));
  bool openAfterRefusal = false;
  long perLineAfterRefusal = 0;
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    select(d.styleList(), d.styleItems(), 9);
    // The count has to be set after the style, because selecting a style overwrites it with the
    // style's default.
    d.unitsPerLine().spinTo(3);
    modal::command(h, 16010);
    openAfterRefusal = IsWindow(h) && IsWindowVisible(h);
    perLineAfterRefusal = d.unitsPerLine().value();
    // Checked inside the driver, as only between the two presses of OK can it be seen that the
    // refusal stored nothing.
    EXPECT_EQ(stored().firstStyle(), 1u);
    modal::command(h, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(perLineAfterRefusal, 3);
  EXPECT_EQ(callCount("dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=9, "
                      "word=3,"),
            2u);
  EXPECT_EQ(stored().firstStyle(), 9u);
  EXPECT_EQ(stored().countValue(), 3);
}

// No OK command is sent here: the Enter key in the style list has to close the dialog and send the
// choice by itself. The count was not touched, so the 4 sent is the default of style 7.
TEST_F(SettingsDialog, EnterOnAStyleIsOk) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=0\n"));
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageSettingsDialog>(h);
    select(d.styleList(), d.styleItems(), 7);
    SendMessageA(d.styleList().handle(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(d.styleList().handle(), WM_KEYUP, VK_RETURN, 0);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7202));
  EXPECT_EQ(callCount("dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=7, "
                      "word=4,"),
            1u);
  EXPECT_EQ(stored().firstStyle(), 7u);
}

using ExpressionDialog = StorageWindowTest;

// A view on a fixed address offers no expression to edit, so the field is empty and the box clear.
// Otherwise the view's expression is shown with the box set.
TEST_F(ExpressionDialog, AFixedAddressViewOpensEmptyWithAClearBox) {
  struct Case {
    int fixed;
    std::string text;
    bool box;
  };
  for (const Case &c : {Case{1, "", false}, Case{0, "buffer", true}}) {
    SCOPED_TRACE(c.fixed);
    startEngine();
    StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32, c.fixed));
    // Text and box start at values that the case does not expect, so a driver that never ran
    // cannot pass.
    std::string text = "unset";
    bool box = !c.box;
    unsigned long limit = 0;
    modal::driver() = [&](HWND h) {
      auto &d = modal::dialogOf<StorageExpressionDialog>(h);
      text = d.entryField().text();
      box = d.checkBox().isSelected();
      limit = d.entryField().limit();
      modal::command(h, 2);
      return ORX_MODAL_PENDING;
    };
    EXPECT_TRUE(window.handleCommand(7203));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(limit, 256u);
    EXPECT_EQ(callCount("dba_storage_set_range"), 0u);
    // Each pass starts an engine and window of its own. The pointer is cleared after the delete so
    // that it does not dangle into the next pass or the teardown.
    delete process_;
    process_ = nullptr;
  }
}

TEST_F(ExpressionDialog, A257thCharacterCannotBeTyped) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32, 1));
  size_t length = 0;
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageExpressionDialog>(h);
    // The characters go in as single key messages, because the limit is on typing. The view has a
    // fixed address, so the field starts empty and all 256 accepted characters are typed ones.
    for (int i = 0; i < 257; ++i)
      SendMessageA(d.entryField().handle(), WM_CHAR, 'a', 0);
    length = d.entryField().text().size();
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7203));
  EXPECT_EQ(length, 256u);
}

// The box is sent inverted: set gives enable2=0, clear gives enable2=1. An accepted expression
// becomes the container's typed expression.
TEST_F(ExpressionDialog, OkSendsTheTextAndKeepsItAsTheTypedExpression) {
  struct Case {
    bool box;
    int enable2;
  };
  for (const Case &c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.box);
    // The loop counter runs on across the passes, and each pass expects exactly one dialog.
    modal::loops() = 0;
    startEngine();
    StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
    ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_range done=0\n"));
    modal::driver() = [&](HWND h) {
      auto &d = modal::dialogOf<StorageExpressionDialog>(h);
      d.entryField().setText("p->next");
      d.checkBox().select(c.box);
      modal::command(h, 16010);
      return ORX_MODAL_PENDING;
    };
    EXPECT_TRUE(window.handleCommand(7203));
    EXPECT_EQ(modal::loops(), 1);
    // No context goes with a dialog's expression.
    const std::string sent = "enable1=0, enable2=" + std::to_string(c.enable2) +
                             ", expression=\"p->next\", part=0, line=0, view=0, fourth=0, "
                             "word3=0, word4=0)";
    size_t found = 0;
    // The start and the tail of the call are matched apart, leaving out the range words between
    // the id and enable1, which this test does not pin.
    for (const std::string &call : tkfake::calls())
      if (call.rfind("dba_storage_set_range(handle=0, token=21, id=9, ", 0) == 0 &&
          call.find(sent) != std::string::npos)
        ++found;
    EXPECT_EQ(found, 1u) << ::testing::PrintToString(tkfake::calls());
    EXPECT_EQ(window.container().typedExpression(), "p->next");
    EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
    delete process_;
    process_ = nullptr;
  }
}

// Code 266 is an ordinary refusal of setRange, so OK leaves the dialog open with its text, ready
// to be corrected. The container keeps its empty typed expression, as only an accepted one is
// stored.
TEST_F(ExpressionDialog, ARefusedExpressionKeepsTheDialogOpenWithTheText) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_range done=266\n"));
  bool open = false;
  std::string text;
  modal::driver() = [&](HWND h) {
    auto &d = modal::dialogOf<StorageExpressionDialog>(h);
    d.entryField().setText("nowhere");
    modal::command(h, 16010);
    // Has to be read before Cancel, which closes the dialog.
    open = IsWindow(h) && IsWindowVisible(h);
    text = d.entryField().text();
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7203));
  EXPECT_TRUE(open);
  EXPECT_EQ(text, "nowhere");
  EXPECT_EQ(callCount("dba_storage_set_range"), 1u);
  EXPECT_EQ(window.container().typedExpression(), "");
}

TEST_F(ExpressionDialog, ASecondDialogIsRefusedWhileOneIsOpen) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  // Starts at -1, so that the 0 found afterwards proves that the driver ran and the second open
  // was refused.
  int second = -1;
  // Runs while the first dialog is open. The refused open must return at once without entering a
  // modal loop of its own, so the loop count stays at 1.
  modal::driver() = [&](HWND h) {
    second = control_->dialogManager()->openStorageDialog16470(IWindow::desktopWindow(), &window,
                                                               window, 1);
    modal::command(h, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(window.handleCommand(7203));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(modal::loops(), 1);
}

} // namespace
