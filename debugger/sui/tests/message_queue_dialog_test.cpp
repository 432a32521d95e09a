// The message-queue debugging dialog: the triple shown, the switch taking
// two modes away, the engine's defaults, and what OK sends and keeps.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/message_queue_dialog.hpp"
#include "modal_driver.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

#include <icontrol.hpp>

#include <functional>
#include <tuple>

namespace {

// As the user's click: selects it and tells its handlers.
void click(IWindow &button) { SendMessageA(button.handle(), WM_LBUTTONUP, 0, 0); }

// Dereferences the window found for the handle and casts it by reference, so a window of another
// class throws std::bad_cast instead of yielding a null to test for.
VJDebuggingDialog &messageQueueDialogOf(HWND window) {
  return modal::dialogOf<VJDebuggingDialog>(window);
}

// What the dialog showed at one moment, copied out by a driver so that a test can compare it after
// the modal loop has ended. -1 means nothing selected. Brace order is switch, mode, row, mode 1
// enabled, mode 2 enabled: {1, 2, 5, true, true} is switch on, mode 2, row 5, both switched modes
// enabled.
struct QueueShown {
  int switchOn = -1, mode = -1, row = -1;
  bool mode1Enabled = false, mode2Enabled = false;
  bool operator==(const QueueShown &) const = default;
};

QueueShown shown(VJDebuggingDialog &d) {
  QueueShown s;
  // Button 1 is asked first; -1 is left only when neither button is selected.
  s.switchOn = d.switchButton(1).isSelected() ? 1 : d.switchButton(0).isSelected() ? 0 : -1;
  for (int i = 0; i < 4; ++i)
    if (d.modeButton(i).isSelected())
      s.mode = i;
  // The last selected row wins, as with the modes above, and -1 stays when no row is selected.
  for (int i = 0; i < VJDebuggingDialog::rowCount; ++i)
    if (d.list().isSelected(d.row(i)))
      s.row = i;
  s.mode1Enabled = d.modeButton(1).isEnabled();
  s.mode2Enabled = d.modeButton(2).isEnabled();
  return s;
}

class MessageQueue : public DialogTest {
protected:
  // In each answer the first number is the return code and the rest are mode, row and switch. The
  // engine thus starts with mode 2, row 5, switch off, and its defaults are mode 0, row 0, switch
  // on.
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords({{"cms_fct_general_functions", 1u << 29}}) +
           "answer dbs_vjdebugging_query_mode 0 2 5 0\n"
           "answer dbs_vjdebugging_query_defaults 0 0 0 1\n");
  }
  // The first set request in the toolkit's log, found by its prefix; an empty result is how the
  // tests see that nothing was sent.
  static std::string setLine() {
    for (const std::string &line : tkfake::calls())
      if (line.rfind("dbd_vjdebugging_set_mode", 0) == 0)
        return line;
    return "";
  }
  // Runs the modal loop before it returns, so the driver must be set first and may capture the
  // test's locals by reference. The tests get 1 after OK and after Cancel alike, so the result
  // does not tell them apart.
  int open() { return manager_->openVJDebuggingDialog(IWindow::desktopWindow(), nullptr); }
};

TEST_F(MessageQueue, TheCurrentTripleIsShownWithoutTheSwitchedModes) {
  QueueShown atStart;
  modal::driver() = [&](HWND window) {
    atStart = shown(messageQueueDialogOf(window));
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  // Mode 2 without the switch counts as 0.
  EXPECT_EQ(atStart, (QueueShown{0, 0, 5, false, false}));
  EXPECT_EQ(setLine(), "");
}

TEST_F(MessageQueue, SwitchingOffMovesALostModeToTheFirst) {
  QueueShown on, off;
  modal::driver() = [&](HWND window) {
    VJDebuggingDialog &d = messageQueueDialogOf(window);
    click(d.switchButton(1));
    // Mode 2 can be chosen only after the switch is on; switching off then moves it to mode 0
    // while row 5 stays.
    click(d.modeButton(2));
    on = shown(d);
    click(d.switchButton(0));
    off = shown(d);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(on, (QueueShown{1, 2, 5, true, true}));
  EXPECT_EQ(off, (QueueShown{0, 0, 5, false, false}));
}

TEST_F(MessageQueue, TheDefaultsAreShownAndOkSendsAndKeepsTheChoice) {
  QueueShown defaults;
  modal::driver() = [&](HWND window) {
    VJDebuggingDialog &d = messageQueueDialogOf(window);
    modal::command(window, 16005);
    defaults = shown(d);
    EXPECT_EQ(setLine(), "") << "nothing is sent before OK";
    click(d.modeButton(3));
    d.list().setSelected(d.row(4));
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(defaults, (QueueShown{1, 0, 0, true, true}));
  // mode1 carries the mode, mode2 the row and mode3 the switch. The 1 comes from the defaults, as
  // no switch button is clicked here.
  EXPECT_NE(setLine().find("mode1=3, mode2=4, mode3=1"), std::string::npos) << setLine();
  const MessageQueueSettings &kept = control_->settingsManager->messageQueueSettings(false);
  EXPECT_EQ(kept.queueMode, 3);
  EXPECT_EQ(kept.entryIndex, 4);
  EXPECT_EQ(kept.queueSwitch, 1);
}

TEST_F(MessageQueue, NoRowSelectedSendsTheRowCount) {
  modal::driver() = [&](HWND window) {
    VJDebuggingDialog &d = messageQueueDialogOf(window);
    d.list().setSelected(d.row(5), false);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_NE(setLine().find("mode2=15"), std::string::npos) << setLine();
}

TEST_F(MessageQueue, DestroyingTheDialogSendsNothingAndStoresNothing) {
  const MessageQueueSettings &kept = control_->settingsManager->messageQueueSettings(false);
  // KEPT is a reference and follows later changes, so the values are copied here for the
  // comparison at the end.
  const auto before = std::make_tuple(kept.queueMode, kept.entryIndex, kept.queueSwitch);
  modal::driver() = [&](HWND window) {
    VJDebuggingDialog &d = messageQueueDialogOf(window);
    click(d.switchButton(1));
    click(d.modeButton(3));
    d.list().setSelected(d.row(7));
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  // Left on the manager's stack, so it is destroyed only by the pop below.
  EXPECT_EQ(manager_->openVJDebuggingDialog(IWindow::desktopWindow(), nullptr, 0), 1);
  ASSERT_NE(manager_->topDialog(), nullptr);
  // The whole log is compared around the pop, so any toolkit call made by the destruction shows,
  // not just a set request.
  const std::vector<std::string> calls = tkfake::calls();
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), nullptr);
  EXPECT_EQ(tkfake::calls(), calls);
  EXPECT_EQ(std::make_tuple(kept.queueMode, kept.entryIndex, kept.queueSwitch), before);
  EXPECT_EQ(setLine(), "");
}

} // namespace
