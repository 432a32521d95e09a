// The thread change list (kind 3): live threads and the threads that ended.
#pragma once

#include "epdc/session/model_change_lists.hpp"
#include "model/locations/location_record.hpp"

#include <cstdint>
#include <vector>

// A thread as it was when it was noted ended.
struct Ended_Thread {
  uint32_t system_id = 0;
  uint32_t identifier = 0;
  uint32_t thread_word = 0;
  Location_Record location;
  uint16_t state = 0;
  uint16_t thawed = 0;
};

class EPDC_Thread_Change_List : public Thread_Change_List {
public:
  explicit EPDC_Thread_Change_List(EPDC_Stream_Factory *session);
  ~EPDC_Thread_Change_List() override;
  void add(EPDC_Thread *thread) override;
  // Drops the live notes of the thread; a snapshot of it stays.
  void forget(const EPDC_Thread *thread) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  std::vector<EPDC_Thread *> live_;
  std::vector<Ended_Thread> ended_;
};
