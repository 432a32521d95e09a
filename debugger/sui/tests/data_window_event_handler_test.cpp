// The data windows' handler base sees only the private events.
#include "windows/data_window_event_handler.hpp"

#include <iobjwin.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends messages to an IObjectWindow and checks which events a DataWindowEventHandler hands to its
// private hook. Two handlers sit on one window and record the ids they see, and the message result
// tells which one answered, 7 or 3. The fallback is attached first, so it is offered just what the
// later handler lets pass.
class Counting : public DataWindowEventHandler {
public:
  std::vector<unsigned long> seen;

protected:
  bool handlePrivateEvent(IEvent &event) override {
    seen.push_back(event.eventId());
    event.setResult(7);
    return true;
  }
};

// Answers 3 to every event it is offered, after the handler before it.
class Fallback : public IHandler {
public:
  std::vector<unsigned long> seen;
  bool dispatchHandlerEvent(IEvent &event) override {
    seen.push_back(event.eventId());
    event.setResult(3);
    return true;
  }
};

TEST(DataWindowEvents, OnlyPrivateEventsReachTheHook) {
  IObjectWindow window;
  Fallback fallback;
  Counting handler;
  fallback.handleEventsFor(&window);
  handler.handleEventsFor(&window);
  // 1023 and 1024 lie on either side of WM_USER, where private numbers begin; 0x10 is WM_CLOSE.
  for (UINT number : {1023u, 1024u, 1081u, 0x10u}) {
    const LRESULT result = SendMessageA(window.handle(), number, 0, 0);
    EXPECT_EQ(result, number >= 1024 ? 7 : 3) << number;
  }
  EXPECT_EQ(handler.seen, (std::vector<unsigned long>{1024, 1081}));
  EXPECT_EQ(fallback.seen, (std::vector<unsigned long>{1023, 0x10}));
  handler.stopHandlingEventsFor(&window);
  fallback.stopHandlingEventsFor(&window);
}

TEST(DataWindowEvents, TheBaseLetsEveryEventPass) {
  IObjectWindow window;
  Fallback fallback;
  DataWindowEventHandler base;
  fallback.handleEventsFor(&window);
  base.handleEventsFor(&window);
  // 1077 is a private number, so the answer 3 shows that the base hook leaves it unhandled.
  EXPECT_EQ(SendMessageA(window.handle(), 1077, 0, 0), 3);
  EXPECT_EQ(fallback.seen, (std::vector<unsigned long>{1077}));
  base.stopHandlingEventsFor(&window);
  fallback.stopHandlingEventsFor(&window);
}

} // namespace
