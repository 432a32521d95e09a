// The session settings dialog: the check boxes of the session option word,
// the word OK answers, the defaults and the stored word shown again.
#include "dialog_fixture.hpp"
#include "dialogs/session_settings_dialog.hpp"
#include "settings/general_settings.hpp"

#include <icontrol.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

SessionSettingsDialog &sessionSettingsDialogOf(HWND window) {
  return modal::dialogOf<SessionSettingsDialog>(window);
}

std::string ticks(SessionSettingsDialog &dialog) {
  std::string ticks;
  for (int i = 0; i < 5; ++i)
    ticks += dialog.checkBox(i).isSelected() ? '1' : '0';
  return ticks;
}

class SessionSettings : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords() + "answer dbs_get_default_settings 0 0\n"
                               "answer dbs_get_debug_engine_platform 0 6\n");
  }
  GeneralSettings &general() { return control_->settingsManager->generalSettings(true); }
  // Opens over the stored WORD, runs STEPS (commands, or -1 to look at the
  // boxes), answers the dialog left on top.
  SessionSettingsDialog *run(uint32_t word, const std::vector<int> &steps,
                             std::vector<std::string> *seen = nullptr) {
    general().setSessionOptions(word);
    modal::driver() = [=](HWND window) {
      for (const int step : steps) {
        if (step < 0) {
          if (seen != nullptr)
            seen->push_back(ticks(sessionSettingsDialogOf(window)));
          continue;
        }
        modal::command(window, static_cast<unsigned long>(step));
      }
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(manager_->openSessionControlDialog(IWindow::desktopWindow()), 1);
    return dynamic_cast<SessionSettingsDialog *>(manager_->topDialog());
  }
};

TEST_F(SessionSettings, TheBoxesFollowTheirBitsInIdOrder) {
  std::vector<std::string> seen;
  run(0x16D, {-1, 2}, &seen);
  run(0x002, {-1, 2}, &seen);
  run(0x040, {-1, 2}, &seen);
  // 16132 0x02, 16133 0x40, 16134 0x08, 16135 0x04, 16136 0x20.
  EXPECT_EQ(seen, (std::vector<std::string>{"01111", "10000", "01000"}));
}

TEST_F(SessionSettings, OkWithoutAChangeAnswersTheWordWithBitOneSet) {
  SessionSettingsDialog *dialog = run(0x16C, {16010});
  ASSERT_NE(dialog, nullptr) << "the caller reads the answer and pops";
  EXPECT_EQ(dialog->resultCode(), 16010u);
  EXPECT_EQ(dialog->resultWord(), 0x16Du);
  EXPECT_EQ(general().sessionOptions(), 0x16Cu) << "the dialog itself stores nothing";
  manager_->popDialog();
}

TEST_F(SessionSettings, DefaultsThenCancelChangeNothingDefaultsThenOkKeepTheWindowBits) {
  SessionSettingsDialog *cancelled = run(0x192, {16005, 2});
  ASSERT_NE(cancelled, nullptr);
  EXPECT_EQ(cancelled->resultCode(), 2u);
  manager_->popDialog();
  // The defaults' five boxes (0x04, 0x08, 0x20, 0x40) with the stored tool
  // bar, fly-over help and info area bits (0x10, 0x80, 0x100).
  SessionSettingsDialog *accepted = run(0x192, {16005, 16010});
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->resultCode(), 16010u);
  EXPECT_EQ(accepted->resultWord(), 0x01u | 0x04 | 0x08 | 0x20 | 0x40 | 0x10 | 0x80 | 0x100);
  manager_->popDialog();
  EXPECT_EQ(general().sessionOptions(), 0x192u);
}

TEST_F(SessionSettings, ResetShowsTheStoredWordAgain) {
  std::vector<std::string> seen;
  run(0x006, {16005, -1, 16013, -1, 2}, &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"01111", "10010"}));
  manager_->popDialog();
}

TEST_F(SessionSettings, ClosingTheFrameAnswersAsCancel) {
  SessionSettingsDialog *dialog = nullptr;
  general().setSessionOptions(0x16D);
  modal::driver() = [](HWND) { return 2; };
  EXPECT_EQ(manager_->openSessionControlDialog(IWindow::desktopWindow()), 1);
  dialog = dynamic_cast<SessionSettingsDialog *>(manager_->topDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->resultCode(), 2u);
  manager_->popDialog();
}

} // namespace
