// The focus handler: the two focus messages reach their operations.
#include "windows/program_view_handler.hpp"

#include <iframe.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The recording handler returns true for gained focus and false for lost focus, so the result of a
// dispatch shows which hook answered. The tests send events directly, then through a real frame
// window, and last to the plain base handler, which handles none.
class Watching : public ProgramViewHandler {
public:
  std::vector<std::string> seen;

protected:
  bool gotFocus(FocusEvent &event) override {
    seen.push_back("got " + std::to_string(event.parameter1()));
    return true;
  }
  bool lostFocus(FocusEvent &) override {
    seen.push_back("lost");
    return false;
  }
};

TEST(FocusHandler, TheTwoFocusMessagesReachTheirOperations) {
  IFrameWindow frame(ISize(200, 100));
  Watching handler;
  handler.handleEventsFor(&frame);
  // The last two numbers are no focus messages: they must add nothing to the record and come back
  // unhandled.
  for (UINT number : {UINT(WM_SETFOCUS), UINT(WM_KILLFOCUS), 9u, UINT(WM_PAINT)}) {
    IEvent event(&frame, number, 12, 0);
    const bool handled = handler.dispatchHandlerEvent(event);
    EXPECT_EQ(handled, number == WM_SETFOCUS) << number;
  }
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"got 12", "lost"}));
  // Through the window: a focus change reaches the hook once.
  handler.seen.clear();
  frame.show();
  SetFocus(frame.handle());
  SetFocus(nullptr);
  // WM_SETFOCUS carries the window that lost the focus; there was none, hence 0 instead of the 12
  // sent by hand.
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"got 0", "lost"}));
  // The handler is declared after the frame and so is destroyed first; it has to be detached
  // before that.
  handler.stopHandlingEventsFor(&frame);
}

TEST(FocusHandler, TheBaseLetsEveryEventPass) {
  ProgramViewHandler handler;
  for (UINT number : {UINT(WM_SETFOCUS), UINT(WM_KILLFOCUS), 1024u}) {
    IEvent event(nullptr, number);
    EXPECT_FALSE(handler.dispatchHandlerEvent(event)) << number;
  }
}

} // namespace
