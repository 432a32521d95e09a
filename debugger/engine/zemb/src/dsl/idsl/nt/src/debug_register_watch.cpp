/*
 * Keeps one watchpoint in the debug registers of the threads of a process. The constructor plants
 * it on the threads that exist, and plant_on_thread serves those made later. Each thread may give
 * the watch a different slot, so the slots are kept by thread and clearing looks them up there.
 */
#include "nt/debug_register_watch.hpp"

#include "idsl/address_space.hpp"
#include "idsl/location.hpp"
#include "idsl/process.hpp"
#include "nt/nt_thread.hpp"

Debug_Register_Watch::Debug_Register_Watch(uint16_t &code, const Location &location,
                                           uint32_t length, uint8_t kind,
                                           Trigger_Condition *condition)
    : Watchpoint(location, length, kind, condition) {
  code = plant_on_all_threads();
}

uint8_t Debug_Register_Watch::access_code(uint8_t kind) { return kind == 3 ? 3 : 1; }

// The x86 encoding, the length less one: 1 gives 0, 2 gives 1 and 4 gives 3.
uint8_t Debug_Register_Watch::length_code(uint32_t length) {
  switch (length) {
  case 1:
    return 0;
  case 2:
    return 1;
  default:
    return 3;
  }
}

uint16_t Debug_Register_Watch::plant_on_all_threads() {
  Address_Space *space = location().address_space();
  Process *process = space == nullptr ? nullptr : space->process();
  if (process == nullptr)
    return 0;
  uint16_t code = 0;
  CUL_Pointer_List<Thread> &threads = process->threads();
  for (uint32_t i = 0; i < threads.count(); ++i) {
    auto *thread = dynamic_cast<NT_Thread *>(threads.at(i));
    if (thread == nullptr)
      continue;
    const uint16_t answer = plant_on_thread(thread);
    // The first failure is the answer, but the remaining threads are still tried.
    if (code == 0)
      code = answer;
  }
  return code;
}

uint16_t Debug_Register_Watch::plant_on_thread(NT_Thread *thread) {
  uint8_t slot = 0;
  const uint16_t code =
      thread->set_watch(location().address(), access_code(kind()), length_code(length()), slot);
  if (code == 0) {
    // Recorded only on success, so clear_from_thread never frees a slot this watch did not get.
    slots_[thread] = slot;
    last_slot_ = slot;
  }
  return code;
}

uint16_t Debug_Register_Watch::clear_from_thread(NT_Thread *thread) {
  auto it = slots_.find(thread);
  if (it == slots_.end())
    return 0;
  const uint8_t slot = it->second;
  slots_.erase(it);
  return thread->clear_watch(slot);
}

uint8_t Debug_Register_Watch::slot_number(const Thread *thread) const {
  auto it = slots_.find(thread);
  return it == slots_.end() ? 0 : it->second;
}
