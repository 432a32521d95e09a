// The display options dialog, opened from the queue window's menu and driven
// while it runs modally: OK, Cancel, Default and Reset, and the limits that
// follow the spin fields 150 ms after the last change (drivable clock).
#include "display_dialog.hpp"
#include "iapp.hpp"
#include "main_frame.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "queue_window.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Namespace : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("ORX_OBJECT_NAMESPACE", ("msgmon-dialogs-" + std::to_string(getpid())).c_str(), 1);
  }
};
::testing::Environment *const space = ::testing::AddGlobalTestEnvironment(new Namespace);

template <typename T> T *control(HWND dialog, unsigned long id) {
  auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(dialog));
  for (IWindow *child : frame->client()->children())
    if (child->id() == id)
      return dynamic_cast<T *>(child);
  return nullptr;
}

void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

class DisplayDialog : public ::testing::Test {
protected:
  void SetUp() override {
    IApplication::current().setUserResourceLibrary("ORXDRQ1.DLL");
    setResourceLibrary(LoadLibraryA("ORXDRQ1"));
    loadMonitorSettings("/nonexistent/MQWA.DAT");
    frame_ = std::make_unique<MonitorMainFrame>(MonitorMainFrame::initialRectangle());
    frame_->processList()->setText("nobody (1)");
    SendMessageA(frame_->handle(), WM_COMMAND, 1112, 0);
    ASSERT_NE(queueWindow(), nullptr);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    OrxClockDrive(FALSE);
    frame_.reset();
    resetHelpBinding();
  }
  // Opens the dialog and runs DRIVE on it while it is modal.
  void run(std::function<void(HWND)> drive) {
    drive_ = std::move(drive);
    OrxSetModalScript(
        [](const ORX_MODAL_INFO *info, void *context) -> int {
          auto &self = *static_cast<DisplayDialog *>(context);
          EXPECT_EQ(currentModalDialog(), IWindow::windowWithHandle(info->window));
          self.drive_(info->window);
          return ORX_MODAL_PENDING;
        },
        this);
    SendMessageA(queueWindow()->handle(), WM_COMMAND, 14512, 0);
    OrxSetModalScript(nullptr, nullptr);
    EXPECT_EQ(currentModalDialog(), nullptr);
  }
  std::unique_ptr<MonitorMainFrame> frame_;
  std::function<void(HWND)> drive_;
};

void press(HWND dialog, unsigned long id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

TEST_F(DisplayDialog, OkStoresCancelStoresNothing) {
  run([](HWND d) {
    EXPECT_EQ(control<INumericSpinButton>(d, 17460)->value(), 50);
    EXPECT_EQ(control<INumericSpinButton>(d, 17462)->value(), 20);
    control<INumericSpinButton>(d, 17460)->spinTo(40);
    control<ICheckBox>(d, 17463)->select(true);
    control<IListBox>(d, 17459)->selectItem(3, true);
    press(d, 2);
  });
  EXPECT_EQ(liveSettings().word(960), 50u);
  EXPECT_EQ(liveSettings().word(968), 0u);
  EXPECT_EQ(MsgFieldEntry(3)->shown, 0);

  // Lines beyond the new maximum go at OK; a column shown gets its texts.
  MsgQueRecord record{};
  msgque_set_word(record, MSGQUE_KIND, 1);
  msgque_set_word(record, 8, 0x0F);
  for (int i = 0; i < 45; ++i)
    queueWindow()->MsgQueAddLine(std::make_unique<MsgQueLine>(record, nullptr));
  run([](HWND d) {
    control<INumericSpinButton>(d, 17460)->spinTo(40);
    control<ICheckBox>(d, 17463)->select(true);
    control<IListBox>(d, 17459)->selectItem(3, true);
    press(d, 1);
  });
  EXPECT_EQ(liveSettings().word(960), 40u);
  EXPECT_EQ(liveSettings().word(968), 1u);
  EXPECT_EQ(liveSettings().word(972), 1u);
  EXPECT_EQ(MsgFieldEntry(3)->shown, 1);
  EXPECT_EQ(MsgFieldEntry(3)->changed, 1);
  ListContainerBase *list = queueWindow()->list();
  EXPECT_EQ(list->objectCount(), 40u);
  EXPECT_EQ(static_cast<const MsgQueLine &>(*list->rows().front()).text(3), "15");
  EXPECT_TRUE(list->columns()[3]->isVisible());
}

TEST_F(DisplayDialog, DefaultLoadsTheDefaultsResetTheLiveCopy) {
  liveSettings().setWord(956, 1);
  liveSettings().setWord(960, 300);
  MsgFieldEntry(0)->shown = 0;
  run([](HWND d) {
    auto *maximum = control<INumericSpinButton>(d, 17460);
    EXPECT_EQ(maximum->value(), 300);
    EXPECT_FALSE(maximum->isEnabled());
    EXPECT_TRUE(control<ICheckBox>(d, 17461)->isSelected());
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(0));
    press(d, 17468);
    EXPECT_EQ(maximum->value(), 50);
    EXPECT_TRUE(maximum->isEnabled());
    EXPECT_FALSE(control<ICheckBox>(d, 17461)->isSelected());
    EXPECT_TRUE(control<IListBox>(d, 17459)->isSelected(0));
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(3));
    press(d, 17467);
    EXPECT_EQ(maximum->value(), 300);
    EXPECT_FALSE(control<IListBox>(d, 17459)->isSelected(0));
    // Default, then OK: the defaults become the live options.
    press(d, 17468);
    press(d, 1);
  });
  EXPECT_EQ(liveSettings().word(956), 0u);
  EXPECT_EQ(liveSettings().word(960), 50u);
  EXPECT_EQ(MsgFieldEntry(0)->shown, 1);
}

TEST_F(DisplayDialog, LimitsFollow150MillisecondsAfterTheLastSpin) {
  OrxClockDrive(TRUE);
  run([](HWND d) {
    auto *maximum = control<INumericSpinButton>(d, 17460);
    auto *remove = control<INumericSpinButton>(d, 17462);
    EXPECT_EQ(remove->upper(), 49);
    SendMessageA(maximum->handle(), WM_KEYDOWN, VK_DOWN, 0);
    OrxClockAdvance(100);
    pump();
    SendMessageA(maximum->handle(), WM_KEYDOWN, VK_DOWN, 0);
    OrxClockAdvance(149);
    pump();
    EXPECT_EQ(remove->upper(), 49) << "not before 150 ms after the last key";
    OrxClockAdvance(1);
    pump();
    EXPECT_EQ(maximum->value(), 48);
    EXPECT_EQ(remove->upper(), 47);
    // The timer stopped: no further adjustment.
    remove->setRange(1, 5);
    OrxClockAdvance(1000);
    pump();
    EXPECT_EQ(remove->upper(), 5);
    // The remove count moves the maximum's lower limit.
    remove->setRange(1, 47);
    remove->spinTo(20);
    SendMessageA(remove->handle(), WM_KEYDOWN, VK_UP, 0);
    OrxClockAdvance(150);
    pump();
    EXPECT_EQ(maximum->lower(), 22);
    // Unlimited turns both fields off.
    SendMessageA(control<ICheckBox>(d, 17461)->handle(), WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(maximum->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    press(d, 2);
  });
  EXPECT_EQ(liveSettings().word(956), 0u);
  EXPECT_EQ(liveSettings().word(964), 20u);
}

} // namespace
