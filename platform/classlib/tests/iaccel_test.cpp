// Accelerators: a table loaded by resource id turns matching keys pressed in
// the frame or in a control of it into the frame's commands; other keys reach
// the window with the focus, and a destroyed table no longer translates.
#include "iaccel.hpp"
#include "icontrol.hpp"
#include "idll.hpp"
#include "iexcept.hpp"
#include "iframe.hpp"
#include "imenu_handler.hpp"
#include "imle.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string accelFixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

struct Commands : ICommandHandler {
  std::vector<unsigned long> ids;
  bool command(ICommandEvent &event) override {
    ids.push_back(event.commandId());
    return true;
  }
};

void press(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

struct AcceleratedFrame : ::testing::Test {
  IDynamicLinkLibrary resources{accelFixture().c_str()};
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 300, 200),
                     IFrameWindow::defaultStyle | IFrameWindow::visible};
  IMultiLineEdit edit{7, &frame, &frame, rect(0, 0, 200, 100)};
  Commands commands;
  AcceleratedFrame() {
    frame.setClient(&edit);
    commands.handleEventsFor(&frame);
    edit.setFocus();
  }
  ~AcceleratedFrame() override { commands.stopHandlingEventsFor(&frame); }
};

TEST_F(AcceleratedFrame, MatchingKeysInAControlBecomeTheFramesCommands) {
  IAccelerator keys(1000, &frame, &resources);
  EXPECT_EQ(keys.numberOfEntries(), 3u);
  press(edit.handle(), VK_F1);
  send_input(ORX_INPUT_KEY_DOWN, edit.handle(), 0, 0, VK_CONTROL);
  press(edit.handle(), 'O');
  send_input(ORX_INPUT_KEY_UP, edit.handle(), 0, 0, VK_CONTROL);
  press(edit.handle(), 'X'); // the character "x"
  EXPECT_EQ(commands.ids, (std::vector<unsigned long>{9501, 2101, 2103}));
  // Keys of no entry are typed into the control.
  press(edit.handle(), 'Q');
  EXPECT_EQ(commands.ids.size(), 3u);
  EXPECT_EQ(edit.text(), "q");
}

TEST_F(AcceleratedFrame, KeysOfTheFrameItselfAndNoneAfterTheTableIsGone) {
  {
    IAccelerator keys(1000, &frame, &resources);
    frame.setFocus();
    press(frame.handle(), VK_F1);
    EXPECT_EQ(commands.ids, std::vector<unsigned long>{9501});
  }
  edit.setFocus();
  press(edit.handle(), VK_F1);
  press(edit.handle(), 'X');
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{9501});
  EXPECT_EQ(edit.text(), "x");
}

TEST(Accelerators, AMissingTableOrFrameIsRefused) {
  IDynamicLinkLibrary resources(accelFixture().c_str());
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 100, 100));
  EXPECT_THROW(IAccelerator(4321, &frame, &resources), IInvalidRequest);
  EXPECT_THROW(IAccelerator(1000, nullptr, &resources), IInvalidRequest);
}

} // namespace
