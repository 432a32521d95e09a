// Thread notices handed to the queue thread: the run control's handler hears
// of the entry's thread, and a notice whose handler went does nothing.
#include "model/threads/run_control.hpp"
#include "model/threads/thread_notice_work_item.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Recording_Handler : public Thread_Notice_Handler {
public:
  void thread_notice(Thread *thread) override { heard.push_back(thread); }
  std::vector<Thread *> heard;
};

Thread *fake_thread(uintptr_t value) { return reinterpret_cast<Thread *>(value); }

TEST(Thread_Notice_Test, TheHandlerHearsOfTheEntrysThread) {
  Recording_Handler handler;
  Run_Control owner;
  owner.set_handler(&handler);
  Run_Control_Thread_Entry first{1, 0, fake_thread(0x1000)};
  Run_Control_Thread_Entry second{2, 0, fake_thread(0x2000)};
  std::vector<std::unique_ptr<Queue_Work_Item>> items;
  items.push_back(std::make_unique<Thread_Notice_Work_Item>(&second, &owner));
  items.push_back(std::make_unique<Thread_Notice_Work_Item>(&first, &owner));
  for (auto &item : items)
    item->execute();
  EXPECT_EQ(handler.heard, (std::vector<Thread *>{fake_thread(0x2000), fake_thread(0x1000)}));
}

TEST(Thread_Notice_Test, ANoticeAfterTheHandlerWentDoesNothing) {
  Recording_Handler handler;
  Run_Control owner;
  owner.set_handler(&handler);
  Run_Control_Thread_Entry entry{1, 0, fake_thread(0x1000)};
  auto item = std::make_unique<Thread_Notice_Work_Item>(&entry, &owner);
  owner.set_handler(nullptr);
  item->execute();
  EXPECT_TRUE(handler.heard.empty());
  // The handler read at execution, not when the notice was made.
  Recording_Handler later;
  owner.set_handler(&later);
  item->execute();
  EXPECT_EQ(later.heard, (std::vector<Thread *>{fake_thread(0x1000)}));
  // Through the queue's work-item interface, destroyed after it ran.
  std::unique_ptr<Queue_Work_Item> posted = std::move(item);
  owner.set_handler(nullptr);
  posted->execute();
  posted.reset();
  EXPECT_EQ(later.heard.size(), 1u);
}

} // namespace
