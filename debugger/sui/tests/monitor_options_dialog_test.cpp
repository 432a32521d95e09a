// The monitor options dialog: a fresh profile's defaults, OK storing the
// chosen word, 16013 undoing, and 16005 then Cancel storing nothing.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "monitors/monitor_options_dialog.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

MonitorOptionsDialog &monitorOptionsDialogOf(HWND window) {
  return modal::dialogOf<MonitorOptionsDialog>(window);
}

class MonitorOptions : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords({}));
  }
  // The reference leads to the word held by the settings, so the tests use it both to set the
  // starting choices and to read what the dialog stored.
  uint32_t &stored() { return control_->settingsManager->monitorDialogSettings(true).choices; }
  int open() { return manager_->openMonitorDialog(IWindow::desktopWindow(), nullptr); }
};

TEST_F(MonitorOptions, AFreshProfileShowsTheProgramMonitorAndCloseModeOne) {
  EXPECT_EQ(stored(), 0x84u);
  uint32_t shown = 0;
  // Starting from true means the check for false below can pass only if the driver really ran and
  // found no fourth button.
  bool storageShown = true;
  modal::driver() = [&](HWND window) {
    MonitorOptionsDialog &d = monitorOptionsDialogOf(window);
    shown = d.readControls();
    storageShown = d.button(3) != nullptr;
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(shown, 0x84u);
  EXPECT_FALSE(storageShown);
}

TEST_F(MonitorOptions, OkStoresTheChosenWordAndUndoRestoresTheStoredOne) {
  stored() = 0x20 | 0x08;
  uint32_t changed = 0, undone = 0;
  modal::driver() = [&](HWND window) {
    MonitorOptionsDialog &d = monitorOptionsDialogOf(window);
    d.button(1)->select(); // view monitor
    d.button(6)->select(); // close mode 0
    // Selecting a button releases the others in its group: 0x20 gives way to 0x40 and 0x08 to
    // 0x02, and no old bit stays behind.
    changed = d.readControls();
    // Undo goes back to the stored word, not to the defaults, and leaves the dialog open.
    modal::command(window, 16013);
    undone = d.readControls();
    // Undo took both choices back, so they are made again before OK stores them.
    d.button(1)->select();
    d.button(6)->select();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(changed, 0x40u | 0x02u);
  EXPECT_EQ(undone, 0x20u | 0x08u);
  EXPECT_EQ(stored(), 0x40u | 0x02u);
}

TEST_F(MonitorOptions, DefaultsThenCancelLeavesTheStoredWord) {
  stored() = 0x40 | 0x02;
  uint32_t defaults = 0;
  modal::driver() = [&](HWND window) {
    MonitorOptionsDialog &d = monitorOptionsDialogOf(window);
    modal::command(window, 16005);
    // The defaults appear in the controls only: 132 is 0x84, that is 0x80 for the program monitor
    // and 0x04 for the close mode. The stored word stays 0x42 because Cancel follows.
    defaults = d.readControls();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(defaults, 132u);
  EXPECT_EQ(stored(), 0x40u | 0x02u);
}

} // namespace
