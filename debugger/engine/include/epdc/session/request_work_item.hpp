// The work item of one request.
#pragma once

#include "transport/request_queue.hpp"

#include <cstdint>
#include <memory>

class Engine_Session;

class Request_Work_Item : public Queue_Work_Item {
public:
  explicit Request_Work_Item(Engine_Session *session) : session_(session) {}
  // Copies the request, dispatches it; a command that cannot be made is
  // answered with EPDC_RC_FAILED.
  void execute() override;

private:
  Engine_Session *session_;
  uint32_t length_ = 256;
  std::unique_ptr<uint8_t[]> copy_;
};
