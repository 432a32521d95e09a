// A watch carried out with one debug-address register of every thread of the
// process. Threads may give it different slots, so the slot is kept per
// thread.
#pragma once

#include "idsl/watchpoint.hpp"

#include <cstdint>
#include <map>

class NT_Thread;
class Thread;

class Debug_Register_Watch : public Watchpoint {
public:
  // Planted on every thread at once; CODE is 0 when every thread took it.
  Debug_Register_Watch(uint16_t &code, const Location &location, uint32_t length, uint8_t kind,
                       Trigger_Condition *condition);

  // 0, or the first refusal of a thread's set_watch.
  uint16_t plant_on_all_threads();
  // The thread's set_watch code.
  uint16_t plant_on_thread(NT_Thread *thread);
  // Clears the thread's slot of this watch; 0 when the thread has none.
  uint16_t clear_from_thread(NT_Thread *thread);
  // The slot the thread gave it (75 to 78), 0 when none.
  uint8_t slot_number(const Thread *thread) const;
  // The slot the last successful set_watch gave.
  uint8_t slot_number() const { return last_slot_; }

  // kind 2 data writes (1), kind 3 reads or writes (3), others 1.
  static uint8_t access_code(uint8_t kind);
  // 1 byte 0, 2 bytes 1, anything else 3.
  static uint8_t length_code(uint32_t length);

private:
  std::map<const Thread *, uint8_t> slots_;
  uint8_t last_slot_ = 0;
};
