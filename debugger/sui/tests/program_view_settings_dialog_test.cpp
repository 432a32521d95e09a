// The program views' settings dialog: what its controls show, what OK stores
// into the shared settings, and what reaches the engine.
#include "dialog_fixture.hpp"
#include "settings/program_view_settings.hpp"
#include "views/program_view_settings_dialog.hpp"

#include <icontrol.hpp>
#include <iwindow_dump.hpp>

#include <sstream>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests open the real dialog through the dialog manager and work it from a callback while it
// is up. A test first scripts the engine's breakpoint capabilities, then usually sets the shared
// record, opens the dialog and presses its buttons. Afterwards it checks the controls it saw, the
// shared record and the calls the engine received.
constexpr uint32_t kBothOptions = (1u << 21) | (1u << 14);

class ViewSettingsDialog : public DialogTest {
protected:
  void start(uint32_t breakpointOptions) {
    engine(capabilityWords({{"cms_fct_breakpoint_options", breakpointOptions}}) +
           "answer dbs_get_default_settings 0 0\n");
  }
  // Returns the live record, not a copy; a test that compares before and after has to copy it
  // first.
  ProgramViewSettings &shared() { return control_->settingsManager->programViewSettings(true); }
  // ACT runs while the dialog is up; the dialog's answer.
  int open(const std::function<void(ProgramViewSettingsDialog &)> &act) {
    // The driver gives the same answer whatever the callback did. Each callback here finishes with
    // an OK or cancel command, and a new one should too.
    modal::driver() = [&act](HWND window) {
      act(modal::dialogOf<ProgramViewSettingsDialog>(window));
      return ORX_MODAL_PENDING;
    };
    return manager_->openProgramViewSettingsDialog(IWindow::desktopWindow(), nullptr, nullptr);
  }
  // The cast is unchecked, so the id must be that of a radio button; check boxes are cast
  // separately.
  static void click(ProgramViewSettingsDialog &dialog, unsigned long id) {
    static_cast<IRadioButton *>(dialog.control(id))->select();
  }
  // The ids of the radio buttons and check boxes that are on.
  static std::vector<unsigned long> on(ProgramViewSettingsDialog &dialog) {
    std::vector<unsigned long> ids;
    // The result follows this order, which is not numeric, and expected lists must be written in
    // the same order. A control that does not exist is left out like one that is off.
    for (const unsigned long id : {16396ul, 16397ul, 16392ul, 16393ul, 16394ul, 16399ul, 16405ul,
                                   16414ul, 16412ul, 16401ul, 16411ul})
      if (dialog.isSelected(id))
        ids.push_back(id);
    return ids;
  }
};

TEST_F(ViewSettingsDialog, TheSecondButtonOfTheLeftBehindGroupMinimizesAndTheThirdCloses) {
  start(kBothOptions);
  struct Case {
    unsigned long button;
    uint8_t stored;
  };
  // Each round opens on the value the round before stored. The values 2, 1, 0 differ from one
  // another, so a later round cannot pass on a leftover.
  for (const Case c : {Case{16393, 2}, Case{16394, 1}, Case{16392, 0}}) {
    open([&](ProgramViewSettingsDialog &dialog) {
      click(dialog, c.button);
      modal::command(dialog.handle(), DebuggerDialog::okId);
    });
    EXPECT_EQ(shared().previousViewAction, c.stored) << c.button;
  }
}

TEST_F(ViewSettingsDialog, TheControlsShowTheRecordAndOkWithoutAChangeSendsNothing) {
  start(kBothOptions);
  shared().previousViewAction = 2;
  shared().viewChoiceOnStop = 1;
  shared().mouseButton2Action = 1;
  shared().keepOtherViewKinds = 1;
  shared().automaticEntryBreakpoints = 1;
  shared().deferredBreakpoints = 0;
  const ProgramViewSettings before = shared();
  std::vector<unsigned long> shown;
  open([&](ProgramViewSettingsDialog &dialog) {
    shown = on(dialog);
    modal::command(dialog.handle(), DebuggerDialog::okId);
  });
  // Stop choice 1 shows as 16397, previous view 2 as 16393, the kept kinds as 16399, the entry
  // option as 16405 and mouse action 1 as 16401. The deferred option is 0, so 16414 is absent.
  EXPECT_EQ(shown, (std::vector<unsigned long>{16397, 16393, 16399, 16405, 16401}));
  EXPECT_TRUE(shared() == before);
  // The shared prefix covers the calls for both breakpoint options.
  EXPECT_EQ(callCount("dba_bkpt_set_"), 0u);
}

TEST_F(ViewSettingsDialog, DefaultsThenResetShowTheOpeningValuesAndCancelStoresNothing) {
  start(kBothOptions);
  shared().previousViewAction = 0;
  shared().viewChoiceOnStop = 1;
  shared().mouseButton2Action = 2;
  const ProgramViewSettings before = shared();
  std::vector<unsigned long> opening, defaults, reset;
  open([&](ProgramViewSettingsDialog &dialog) {
    opening = on(dialog);
    modal::command(dialog.handle(), DebuggerDialog::thirdId);
    defaults = on(dialog);
    click(dialog, 16394);
    modal::command(dialog.handle(), DebuggerDialog::secondId);
    reset = on(dialog);
    modal::command(dialog.handle(), DebuggerDialog::cancelId);
  });
  EXPECT_EQ(opening, (std::vector<unsigned long>{16397, 16392, 16411}));
  // The defaults: the last stop's views, closing the others, the menu.
  EXPECT_EQ(defaults, (std::vector<unsigned long>{16396, 16394, 16412}));
  // Reset goes back to the values the dialog opened with, not to the defaults shown in between.
  EXPECT_EQ(reset, opening);
  EXPECT_TRUE(shared() == before);
}

TEST_F(ViewSettingsDialog,
       WithoutTheBreakpointCapabilitiesOnlyTheViewKindBoxShowsAndOkSwitchesOff) {
  start(0);
  shared().automaticEntryBreakpoints = 1;
  shared().deferredBreakpoints = 1;
  // Each flag starts opposite to what is expected, so the test fails if the callback never runs.
  bool entryBox = true, deferredBox = true, kindsBox = false;
  open([&](ProgramViewSettingsDialog &dialog) {
    entryBox = dialog.control(16405) != nullptr;
    deferredBox = dialog.control(16414) != nullptr;
    kindsBox = dialog.control(16399) != nullptr;
    modal::command(dialog.handle(), DebuggerDialog::okId);
  });
  EXPECT_FALSE(entryBox);
  EXPECT_FALSE(deferredBox);
  EXPECT_TRUE(kindsBox);
  EXPECT_EQ(shared().automaticEntryBreakpoints, 0);
  EXPECT_EQ(shared().deferredBreakpoints, 0);
  // The text stops before the value, so this counts sends of any value. Both options were 1 and
  // their boxes are missing, so OK clears each and sends it once.
  EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry(handle=0, token=94"), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set_date(handle=0, token=94"), 1u);
}

// The ids of the controls the dump shows inside group 16398, in order.
std::vector<unsigned long> optionGroupIds(const std::string &dump) {
  std::vector<unsigned long> ids;
  std::istringstream lines(dump);
  // Stays npos until the line of group 16398 is found; if it never is, the result is empty.
  size_t groupIndent = std::string::npos;
  for (std::string line; std::getline(lines, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (groupIndent != std::string::npos) {
      // A line indented no deeper than the group is outside it and ends the walk.
      if (indent <= groupIndent)
        break;
      // stoul stops at the first character that is no digit, so the rest of the line does no harm.
      ids.push_back(std::stoul(line.substr(line.find("id=") + 3)));
    } else if (line.find("id=16398 ") != std::string::npos) {
      groupIndent = indent;
    }
  }
  return ids;
}

TEST_F(ViewSettingsDialog, TheOptionGroupHoldsTheBoxesOfTheCapabilitiesTheEngineHas) {
  struct Case {
    uint32_t options;
    std::vector<unsigned long> boxes;
  };
  // Bit 21 brings box 16405 and bit 14 brings box 16414, each without the other; 16399 is there in
  // every row.
  for (const Case &c :
       {Case{0, {16399}}, Case{1u << 21, {16399, 16405}}, Case{1u << 14, {16399, 16414}},
        Case{kBothOptions, {16399, 16405, 16414}}}) {
    start(c.options);
    std::string dump;
    open([&](ProgramViewSettingsDialog &dialog) {
      // The dump has to be taken before the cancel command, while the dialog's windows still
      // exist.
      dump = OrxDumpWindowTree(dialog.handle());
      modal::command(dialog.handle(), DebuggerDialog::cancelId);
    });
    EXPECT_EQ(optionGroupIds(dump), c.boxes) << dump;
  }
}

TEST_F(ViewSettingsDialog, OkTellsTheEngineOnlyOfTheBreakpointOptionThatChanged) {
  start(kBothOptions);
  shared().automaticEntryBreakpoints = 0;
  shared().deferredBreakpoints = 1;
  open([&](ProgramViewSettingsDialog &dialog) {
    static_cast<ICheckBox *>(dialog.control(16405))->select(true);
    modal::command(dialog.handle(), DebuggerDialog::okId);
  });
  EXPECT_EQ(shared().automaticEntryBreakpoints, 1);
  EXPECT_EQ(shared().deferredBreakpoints, 1);
  // The toolkit keeps the option inverted: byte 0 switches it on.
  EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry(handle=0, token=94, value=0)"), 1u);
  // Together with the exact match above, this rules out a second send with another value.
  EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry("), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set_date("), 0u);
}

} // namespace
