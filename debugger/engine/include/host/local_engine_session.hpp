// The engine session of a local connection.
#pragma once

#include "epdc/session/engine_session.hpp"

#include <win32/base.h>

// Supplies what the engine session asks of a local connection: streams, the reply signal, case
// sensitivity and the column tables of stacks and processes. Each table is returned as a bare
// pointer, so its length reaches the caller only through the matching count.
class Local_Engine_Session : public Engine_Session {
public:
  Local_Engine_Session(uint32_t level, uint16_t platform_code,
                       Program_Model_Root *root, Request_Queue *queue,
                       bool mode5);
  // Closes the stop event, so a later connection starts with a fresh one.
  ~Local_Engine_Session() override;

  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override;
  void signal_reply_ready() override;
  uint32_t exact_stack() override { return 0; }
  bool is_case_sensitive() override { return case_sensitive_ != 0; }
  const Stack_Column *stack_columns() override;
  uint32_t stack_column_count() override { return 8; }
  const Process_Column *process_columns() override;
  uint32_t process_column_count() override { return 4; }

  bool has_stop_event() const { return stop_event_ != nullptr; }

private:
  // Null while there is no event, which is what has_stop_event() tests.
  HANDLE stop_event_ = nullptr;
  uint32_t case_sensitive_ = 0;
  // Its 8 rows must agree with stack_column_count().
  uint32_t stack_columns_[8][5];
};
