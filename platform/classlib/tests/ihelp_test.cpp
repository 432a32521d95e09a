// The help window: panels and pages shown in its own window, the help
// request of a control reaching the frame's help handler, association by
// frame (also for windows inside it) that ends with the help window, and
// refused panel and page numbers.
#include "icontrol.hpp"
#include "iexcept.hpp"
#include "iframe.hpp"
#include "ihelp.hpp"

#include "window_test_support.hpp"
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class HelpWindow : public ::testing::Test {
protected:
  IFrameWindow frame{4050, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
};

TEST_F(HelpWindow, ShowsPanelsAndPages) {
  IHelpWindow help(16000, &frame, "Make help");
  EXPECT_EQ(help.helpTableId(), 16000u);
  EXPECT_EQ(help.title(), "Make help");
  EXPECT_FALSE(help.isShowing());
  help.showPanel(4070);
  EXPECT_TRUE(help.isShowing());
  EXPECT_EQ(help.shownPanel(), 4070u);
  help.show(IHelpWindow::index);
  EXPECT_EQ(help.shownPanel(), IHelpWindow::noPanel);
  EXPECT_EQ(help.shownType(), IHelpWindow::index);
  help.hide();
  EXPECT_FALSE(help.isShowing());
  EXPECT_THROW(help.showPanel(IHelpWindow::noPanel), IException);
  EXPECT_THROW(help.show(static_cast<IHelpWindow::HelpType>(5)), IException);
  EXPECT_FALSE(help.isShowing());
}

TEST_F(HelpWindow, KeepsItsHelpFiles) {
  IHelpWindow help(16000, &frame, "Make help");
  EXPECT_EQ(help.helpLibraries(), "");
  EXPECT_EQ(help.setHelpLibraries("ORXWPLH1.HLP EXTRA.HLP").helpLibraries(),
            "ORXWPLH1.HLP EXTRA.HLP");
  EXPECT_EQ(help.setHelpLibraries(nullptr).helpLibraries(), "");
  EXPECT_EQ(help.title(), "Make help");
}

TEST_F(HelpWindow, HelpRequestOfAControlReachesTheFramesHelpWindow) {
  IPushButton button(4077, &frame, &frame, rect(10, 10, 100, 40),
                     IControl::tabStop | IPushButton::helpButton);
  IHelpHandler handler;
  handler.handleEventsFor(&frame);
  {
    IHelpWindow help(16000, &frame);
    EXPECT_EQ(IHelpWindow::helpWindow(&button), nullptr);
    help.setAssociatedWindow(&frame);
    EXPECT_EQ(IHelpWindow::helpWindow(&button), &help);
    button.click();
    EXPECT_TRUE(help.isShowing());
    EXPECT_EQ(help.shownType(), IHelpWindow::general);
  }
  EXPECT_EQ(IHelpWindow::helpWindow(&frame), nullptr); // gone with the help window
  button.click();                                      // nothing to show, nothing breaks
  handler.stopHandlingEventsFor(&frame);
}

TEST_F(HelpWindow, ALaterAssociationWins) {
  IHelpWindow first(16000, &frame), second(16001, &frame);
  first.setAssociatedWindow(&frame);
  second.setAssociatedWindow(&frame);
  EXPECT_EQ(IHelpWindow::helpWindow(&frame), &second);
  first.setAssociatedWindow(nullptr); // does not drop the other's
  EXPECT_EQ(IHelpWindow::helpWindow(&frame), &second);
}

} // namespace

// The help system's reports reach the handler's operations with their
// fields; the base handler leaves them unhandled.
TEST_F(HelpWindow, ReportsOfTheHelpSystemReachTheHandler) {
  struct Recording : IHelpHandler {
    std::vector<std::string> seen;
    bool subitemNotFound(IHelpSubitemNotFoundEvent &event) override {
      seen.push_back("item " + std::to_string(event.isFrame()) + " " +
                     std::to_string(event.windowId()) + " " + std::to_string(event.controlId()));
      event.setResult(5);
      return true;
    }
    bool handleError(IHelpErrorEvent &event) override {
      seen.push_back("error " + std::to_string(event.error()));
      return false;
    }
  } recording;
  IHelpHandler plain;
  plain.handleEventsFor(&frame);
  EXPECT_EQ(SendMessageA(frame.handle(), IHELP_SUBITEM_NOT_FOUND, 1, 0), 0);
  recording.handleEventsFor(&frame);
  EXPECT_EQ(SendMessageA(frame.handle(), IHELP_SUBITEM_NOT_FOUND, IHelpSubitemNotFoundEvent::frame,
                         (2003u << 16) | 20000u),
            5);
  SendMessageA(frame.handle(), IHELP_ERROR, 12, 0);
  SendMessageA(frame.handle(), IHELP_UNDEFINED, 0, 0);
  EXPECT_EQ(recording.seen, (std::vector<std::string>{"item 1 20000 2003", "error 12"}));
  recording.stopHandlingEventsFor(&frame);
  plain.stopHandlingEventsFor(&frame);
}
