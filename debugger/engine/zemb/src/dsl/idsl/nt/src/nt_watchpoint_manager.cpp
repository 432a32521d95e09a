/*
 * Plants watchpoints in the debug registers of threads and maps triggered registers back to
 * watches. create_watch makes Debug_Register_Watch objects, which the static casts here rely on.
 * After a stop, hit_watches joins the thread's triggered slots with the requests by register
 * number, asked for per thread.
 */
#include "nt/nt_watchpoint_manager.hpp"

#include "idsl/address_space.hpp"
#include "idsl/location.hpp"
#include "idsl/process.hpp"
#include "nt/debug_register_watch.hpp"
#include "nt/nt_thread.hpp"

#include <vector>

NT_Watchpoint_Manager::~NT_Watchpoint_Manager() = default;

std::unique_ptr<Watchpoint> NT_Watchpoint_Manager::create_watch(uint16_t &code,
                                                                const Location &location,
                                                                uint32_t length, uint8_t kind,
                                                                Trigger_Condition *condition) {
  return std::make_unique<Debug_Register_Watch>(code, location, length, kind, condition);
}

void NT_Watchpoint_Manager::hit_watches(CUL_Pointer_List<Watchpoint> &out, Thread *thread,
                                        uint32_t) {
  // The manager's own hit list is rebuilt on each call and then copied to out, so another thread
  // type or a failed context read leaves both empty, without hits of an earlier stop.
  CUL_Pointer_List<Watchpoint> &hits = hit_list();
  hits = CUL_Pointer_List<Watchpoint>();
  auto *nt_thread = dynamic_cast<NT_Thread *>(thread);
  std::vector<NT_Watch_Slot> triggered;
  if (nt_thread != nullptr && nt_thread->triggered_slots(triggered) == 0) {
    const CUL_Pointer_List<Watchpoint> &watches = watchpoint_requests();
    for (const NT_Watch_Slot &slot : triggered)
      for (uint32_t i = 0; i < watches.count(); ++i)
        if (static_cast<Debug_Register_Watch *>(watches.at(i))->slot_number(thread) ==
            slot.address_register)
          hits.append(watches.at(i));
  }
  out = hits;
}

// Length 0 is refused before the modulo, which would divide by zero. Address 0x1006 fits length 2
// but not 4, as 0x1006 % 4 is 2.
uint32_t NT_Watchpoint_Manager::is_aligned(const Location &location, uint32_t length) {
  if (length == 0)
    return 0;
  return location.address().low_word() % length == 0 ? 1 : 0;
}

void NT_Watchpoint_Manager::remove_from_threads(Watchpoint *watch) {
  auto *planted = dynamic_cast<Debug_Register_Watch *>(watch);
  Process *process = owner() == nullptr ? nullptr : owner()->process();
  if (planted == nullptr || process == nullptr)
    return;
  CUL_Pointer_List<Thread> &threads = process->threads();
  for (uint32_t i = 0; i < threads.count(); ++i)
    if (auto *thread = dynamic_cast<NT_Thread *>(threads.at(i)))
      planted->clear_from_thread(thread);
}

// Covers one thread and all requests, where remove_from_threads covers one watch and all threads.
void NT_Watchpoint_Manager::plant_on_thread(Thread *thread) {
  auto *nt_thread = dynamic_cast<NT_Thread *>(thread);
  if (nt_thread == nullptr)
    return;
  const CUL_Pointer_List<Watchpoint> &watches = watchpoint_requests();
  for (uint32_t i = 0; i < watches.count(); ++i)
    static_cast<Debug_Register_Watch *>(watches.at(i))->plant_on_thread(nt_thread);
}
