// The watchpoint manager of a Win32 address space: watches in the threads'
// debug-address registers, kinds 2 and 3.
#pragma once

#include "idsl/watchpoint_manager.hpp"

class NT_Watchpoint_Manager : public Watchpoint_Manager {
public:
  using Watchpoint_Manager::Watchpoint_Manager;
  ~NT_Watchpoint_Manager() override;

  // A Debug_Register_Watch planted on every thread.
  std::unique_ptr<Watchpoint> create_watch(uint16_t &code, const Location &location,
                                           uint32_t length, uint8_t kind,
                                           Trigger_Condition *condition) override;
  // The active watches in the thread's triggered slots, per slot in list
  // order; none when the thread's registers cannot be read.
  void hit_watches(CUL_Pointer_List<Watchpoint> &out, Thread *thread, uint32_t word) override;
  uint32_t supports_kind(uint8_t kind) override { return kind == 2 || kind == 3 ? 1 : 0; }
  // Whether the address is a multiple of the length; never for length 0.
  uint32_t is_aligned(const Location &location, uint32_t length) override;
  // Clears the watch's slot on every thread that gave it one.
  void remove_from_threads(Watchpoint *watch) override;
  void plant_on_thread(Thread *thread) override;
};
