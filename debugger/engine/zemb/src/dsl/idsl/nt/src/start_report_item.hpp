// The outcome of a start or attach, told to the services' listeners on the
// queue thread: the debug-event thread posts it instead of calling them.
#pragma once

#include "transport/request_queue.hpp"

#include <cstdint>

class Debuggee_OS;

class Start_Report_Item : public Queue_Work_Item {
public:
  // Message 0: the start succeeded; otherwise the failure with that text.
  Start_Report_Item(Debuggee_OS *services, uint32_t cookie, uint32_t message);
  void execute() override;

private:
  Debuggee_OS *services_;
  uint32_t cookie_;
  uint32_t message_;
};
