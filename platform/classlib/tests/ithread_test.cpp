/*
 * Checks how quit messages and waiting end a thread, with and without a message queue. The lambdas
 * store their results in locals of the test by reference, so those are read after the thread has
 * been waited for.
 */
#include <gtest/gtest.h>

#include "imsgbox.hpp"
#include "ithread.hpp"

#include <windows.h>

#include <atomic>
#include <future>

namespace {

TEST(Thread, WindowSystemThreadTakesQuitPostedAtOnce) {
  std::atomic<unsigned long> seenId{0};
  std::atomic<int> loops{0};
  IThread thread([&] {
    seenId = IThread::currentId();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
      ++loops;
  });
  EXPECT_NE(thread.id(), IThread::currentId());
  // The queue exists before the constructor returns.
  ASSERT_TRUE(IThread::postQuit(thread.id()));
  thread.waitForThreadEnd();
  // Waiting again for an ended thread must return.
  thread.waitForThreadEnd();
  EXPECT_EQ(seenId.load(), thread.id());
  // GetMessageA returns 0 for the quit message, so the loop body never runs.
  EXPECT_EQ(loops.load(), 0);
}

TEST(Thread, PlainThreadHasNoQueueAndIsWaitedFor) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ended{false};
  {
    IThread thread(
        [&] {
          released.wait();
          ended = true;
        },
        false);
    // The thread is still held at the promise, so the refusal cannot come from its having ended.
    EXPECT_FALSE(IThread::postQuit(thread.id()));
    release.set_value();
  }
  // The destructor waited for the end.
  EXPECT_TRUE(ended.load());
}

// Reports the box as up, then leaves it unanswered. A promise takes one value, so each BoxUp
// serves one box.
struct BoxUp {
  std::promise<HWND> shown;
  static int CALLBACK script(const ORX_MODAL_INFO *info, void *context) {
    static_cast<BoxUp *>(context)->shown.set_value(info->owner);
    return ORX_MODAL_PENDING;
  }
};

// A message box that nobody answers ends when its thread gets the quit
// message.
TEST(Thread, ModalBoxEndsOnTheThreadsQuit) {
  OrxResetMessageBoxes();
  BoxUp up;
  OrxSetModalScript(&BoxUp::script, &up);
  std::atomic<int> answer{-1};
  IThread thread([&] {
    answer = IMessageBox(nullptr).setTitle("Loading").show("Please wait", IMessageBox::information);
  });
  // Blocks until the box is up, so the quit reaches the modal wait.
  EXPECT_EQ(up.shown.get_future().get(), nullptr);
  ASSERT_TRUE(IThread::postQuit(thread.id()));
  thread.waitForThreadEnd();
  OrxSetModalScript(nullptr, nullptr);
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_STREQ(record.caption, "Loading");
  EXPECT_STREQ(record.text, "Please wait");
  EXPECT_EQ(answer.load(), record.answer);
}

} // namespace
