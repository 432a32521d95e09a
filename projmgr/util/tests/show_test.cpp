// Exception display, frame placement and the busy pointer.
#include <gtest/gtest.h>

#include "iphexcpt.hpp"
#include "iphframe.hpp"
#include "iphmsg.hpp"
#include "iphshow.hpp"
#include "iphtrace.hpp"

#include <idll.hpp>
#include <imsgbox.hpp>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Shows exceptions through two handlers and the free functions, then reads back what was recorded:
// message boxes, beeps and trace records. The placement tests resize the shared desktop window and
// check where a frame ends up. Box records, trace level and installed exception function outlive a
// test, so the tests clear them first or put them back afterwards. A box is looked up by its
// position in the order of display.
std::vector<ORX_MESSAGE_BOX_RECORD> boxes() {
  std::vector<ORX_MESSAGE_BOX_RECORD> all(OrxMessageBoxCount());
  for (DWORD i = 0; i < all.size(); ++i)
    OrxGetMessageBoxRecord(i, &all[i]);
  return all;
}

TEST(ExceptionDisplay, ShowFunctions) {
  OrxResetMessageBoxes();
  const IDynamicLinkLibrary library("ORXWRENG");
  IFrameWindow frame;
  IPHError error("top is shown");
  // The window decides more than the owner: with a frame the caption is the default title, while
  // with null the box has no owner and the caption is string 1 of the library.
  IphShowException(error, &frame);
  IphShowException(error, nullptr);
  IphShowUnknownException("utilfile.cpp", "f()", 491, nullptr);
  const std::vector<ORX_MESSAGE_BOX_RECORD> shown = boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].owner, frame.handle());
  EXPECT_STREQ(shown[0].caption, IMessageBox::defaultTitle());
  EXPECT_STREQ(shown[0].text, "top is shown");
  EXPECT_EQ(shown[1].owner, nullptr);
  EXPECT_EQ(IString(shown[1].caption), library.loadString(1));
  EXPECT_EQ(IString(shown[2].text), IPHMessageText(16385, "utilfile.cpp", "491"));
  EXPECT_NE(std::string(shown[2].text).find("491"), std::string::npos);
}

TEST(ExceptionDisplay, SecondHandlerShowsTheLastText) {
  OrxResetMessageBoxes();
  const IDynamicLinkLibrary library("ORXWRENG");
  IFrameWindow frame;
  IPHExceptionHandler2 handler(&frame);
  IPHNotFoundError three("text 2 (the first given)");
  // Later texts go in front, so the text given first ends up at the last index, 2, and is the one
  // shown.
  three.addText("text 1");
  three.addText("text 0");
  IEvent event(&frame);
  EXPECT_TRUE(handler.handleException(three, event));
  IPHError none(nullptr);
  IPHExceptionHandler2 desktop(nullptr);
  EXPECT_TRUE(desktop.handleException(none, event));
  const std::vector<ORX_MESSAGE_BOX_RECORD> shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_STREQ(shown[0].caption, "IPHNotFoundError");
  EXPECT_STREQ(shown[0].text, "text 2 (the first given)");
  EXPECT_EQ(shown[0].owner, frame.handle());
  EXPECT_STREQ(shown[1].caption, "IPHError");
  // An exception without a text falls back to library string 10022.
  EXPECT_EQ(IString(shown[1].text), library.loadString(10022));
  EXPECT_EQ(shown[1].owner, nullptr);
}

TEST(ExceptionDisplay, FirstHandlerTracesAndBeeps) {
  OrxResetMessageBoxes();
  iphTraceAttach()->store(1);
  iphTraceRing()->empty();
  const DWORD beeps = OrxBeepCount();
  IPHExceptionHandler1 handler;
  IPHError error("older");
  error.addText("newer");
  IEvent event;
  // The null result shows that no earlier handler was installed. The handler is a local object, so
  // it has to be taken out again before the function ends.
  EXPECT_TRUE(IWindow::setExceptionFunction(&handler) == nullptr);
  EXPECT_TRUE(IWindow::dispatchException(error, event));
  IWindow::setExceptionFunction(nullptr);
  iphTraceAttach()->store(0);
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  ASSERT_EQ(OrxBeepCount(), beeps + 1);
  DWORD frequency = 0, duration = 0;
  // Indexes start at 0, so the count taken before the call is the index of the new beep.
  OrxGetBeep(beeps, &frequency, &duration);
  EXPECT_EQ(frequency, 500u);
  EXPECT_EQ(duration, 200u);
  const std::vector<std::string> expected = {
      "+IPHExceptionHandler1::handleException(IException&,IEvent&)", "newer", "older",
      "-IPHExceptionHandler1::handleException(IException&,IEvent&)"};
  for (const std::string &line : expected)
    EXPECT_EQ(iphTraceRing()->read().text.str(), line);
}

TEST(FramePlacement, CentredScaledAndTooLarge) {
  IWindow *desktop = IWindow::desktopWindow();
  struct Row {
    long deskW, deskH, w, h;
    float wf, hf;
    long x, y, outW, outH;
  };
  // The origin is half the space left, rounded down: (1024 - 300) / 2 = 362, and 723 / 2 gives
  // 361. In the third row a frame that is already too wide keeps its size and lies at 0, 0. In the
  // last row 600 * 2 = 1200 is cut to the desktop's 1024 and x is 0, while y is still centred:
  // (768 - 500) / 2 = 134.
  const Row rows[] = {
      {1024, 768, 300, 200, 1.0f, 1.0f, 362, 284, 300, 200},
      {1023, 767, 300, 200, 1.0f, 1.0f, 361, 283, 300, 200},
      {1024, 768, 1100, 200, 1.0f, 1.0f, 0, 0, 1100, 200},
      {1024, 768, 300, 200, 2.0f, 1.5f, 212, 234, 600, 300},
      {1024, 768, 600, 500, 2.0f, 1.0f, 0, 134, 1024, 500},
  };
  for (const Row &row : rows) {
    desktop->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(row.deskW, row.deskH)));
    IFrameWindow frame(ISize(row.w, row.h));
    IPHPositionAndSize place(&frame, row.wf, row.hf);
    EXPECT_EQ(frame.rect().minPoint(), IPoint(row.x, row.y)) << row.w << "x" << row.h;
    EXPECT_EQ(frame.size(), ISize(row.outW, row.outH)) << row.w << "x" << row.h;
  }
  // Later tests share this desktop window, so its size goes back to 1024 x 768.
  desktop->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(1024, 768)));
}

TEST(FramePlacement, BusyPointer) {
  IFrameWindow frame;
  frame.setMousePointer(IPointerHandle(77));
  {
    UtilSetPointerBusy busy(&frame);
    EXPECT_EQ(frame.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::wait));
  }
  // The destructor sets the arrow, not the pointer 77 that was there before.
  EXPECT_EQ(frame.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::arrow));
  UtilSetPointerBusy none(nullptr);
}

TEST(ExceptionDisplay, ReadErrrorNameAndTheTrap) {
  EXPECT_STREQ(IPHReadErrror("x").name(), "IPHReadErrror");
  IPHUtilCatchTrap trap(3);
  (void)trap;
}

} // namespace
