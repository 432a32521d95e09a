// A thread's notice handed to the queue thread, to be handled after the
// current request.
#pragma once

#include "transport/request_queue.hpp"

struct Run_Control_Thread_Entry;
class Run_Control;

class Thread_Notice_Work_Item : public Queue_Work_Item {
public:
  // Neither is owned.
  Thread_Notice_Work_Item(const Run_Control_Thread_Entry *entry, Run_Control *owner)
      : entry_(entry), owner_(owner) {}
  // The owner's handler, when it still has one, hears of the entry's thread.
  void execute() override;

private:
  const Run_Control_Thread_Entry *entry_;
  Run_Control *owner_;
};
