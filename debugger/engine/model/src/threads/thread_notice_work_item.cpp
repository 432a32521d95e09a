#include "model/threads/thread_notice_work_item.hpp"

#include "model/threads/run_control.hpp"

void Thread_Notice_Work_Item::execute() {
  Thread_Notice_Handler *handler = owner_->handler();
  if (handler == nullptr)
    return;
  handler->thread_notice(entry_->thread);
}
