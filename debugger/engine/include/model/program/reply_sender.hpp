// Queues a finished command's reply and change packets, then releases the
// caller.
#pragma once

#include "transport/request_queue.hpp"

class Model_Session;

class Reply_Sender : public Queue_Work_Item {
public:
  explicit Reply_Sender(Model_Session *session) : session_(session) {}
  void execute() override { send(); }
  void send();

private:
  Model_Session *session_;
};
