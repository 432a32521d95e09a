/*
 * Checks frame geometry and pointers, the hook that receives escaped exceptions, and what a
 * message box passes on to the system. The exception hook and the message box log outlive a single
 * object, so the tests clear or restore them around their own use. Boxes are answered from a
 * script and then read back from the log in the order they were shown.
 */
#include <gtest/gtest.h>

#include "imsgbox.hpp"
#include "iwindow.hpp"

#include <windows.h>

namespace {

TEST(Windows, DesktopFrameAndPointer) {
  const IWindow *desktop = IWindow::desktopWindow();
  EXPECT_EQ(desktop->size(), ISize(1024, 768));
  EXPECT_EQ(desktop->handle(), nullptr);
  IFrameWindow frame(ISize(300, 200));
  EXPECT_NE(frame.handle(), nullptr);
  EXPECT_TRUE(IsWindow(frame.handle()));
  EXPECT_EQ(frame.size(), ISize(300, 200));
  // The two points are opposite corners, so the size is 110 - 10 by 70 - 20, that is 100 by 50.
  frame.moveSizeTo(IRectangle(IPoint(10, 20), IPoint(110, 70)));
  EXPECT_EQ(frame.size(), ISize(100, 50));
  EXPECT_EQ(frame.rect().minPoint(), IPoint(10, 20));
  EXPECT_EQ(frame.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::arrow));
  frame.setMousePointer(ISystemPointerHandle(ISystemPointerHandle::wait));
  EXPECT_EQ(frame.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::wait));
}

struct MessageBoxRecorder : IWindow::ExceptionFn {
  bool handleException(IException &exception, IEvent &event) override {
    seen = exception.text();
    window = event.window();
    return true;
  }
  std::string seen;
  IWindow *window = nullptr;
};

TEST(Windows, ExceptionFunction) {
  IException error("escaped");
  IEvent event(IWindow::desktopWindow(), 5);
  EXPECT_FALSE(IWindow::dispatchException(error, event));
  MessageBoxRecorder recorder;
  EXPECT_EQ(IWindow::setExceptionFunction(&recorder), nullptr);
  EXPECT_TRUE(IWindow::dispatchException(error, event));
  EXPECT_EQ(recorder.seen, "escaped");
  EXPECT_EQ(recorder.window, IWindow::desktopWindow());
  // The setter returns the function it replaces. Putting null back matters because the recorder is
  // a local and would otherwise stay registered after it is destroyed.
  EXPECT_EQ(IWindow::setExceptionFunction(nullptr), &recorder);
}

TEST(MessageBoxes, OwnerTitleTextAndStyle) {
  OrxResetMessageBoxes();
  IFrameWindow frame;
  // One answer is scripted for two boxes: the first returns cancel, the second, which has no
  // button style, returns ok.
  OrxScriptMessageBoxAnswer(IDCANCEL);
  IMessageBox owned(&frame);
  EXPECT_EQ(owned.show("text one", IMessageBox::okCancelButton | IMessageBox::warningIcon),
            IMessageBox::cancel);
  IMessageBox desktop(nullptr);
  desktop.setTitle("Title");
  EXPECT_EQ(desktop.show("text two", IMessageBox::catastrophic), IMessageBox::ok);
  ASSERT_EQ(OrxMessageBoxCount(), 2u);
  ORX_MESSAGE_BOX_RECORD box;
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &box));
  EXPECT_EQ(box.owner, frame.handle());
  EXPECT_STREQ(box.caption, IMessageBox::defaultTitle());
  EXPECT_STREQ(box.text, "text one");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  ASSERT_TRUE(OrxGetMessageBoxRecord(1, &box));
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_STREQ(box.caption, "Title");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
}

} // namespace
