// The queue thread's side of the hand-shake with the debug-event thread.
#include "nt/nt_process.hpp"

#include "idsl/patch_manager.hpp"
#include "nt/nt_debug_thread.hpp"
#include "nt/nt_thread.hpp"

#include <win32/sync.h>
#include <win32/window.h>

#include <vector>

namespace {

constexpr int freeze_tries = 5;
constexpr DWORD freeze_retry_delay = 20;

} // namespace

void NT_Process::go() { SetEvent(go_event_); }

void NT_Process::set_continue_status(uint32_t status) {
  debug_thread_->exchange_continue_status(status);
}

void NT_Process::halt() {
  // No event is handed over while HALT is reset, so the thread list stays.
  ResetEvent(halt_event_);
  debug_thread_->exchange_halt_pending(1);
  std::vector<Thread *> frozen;
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    Thread *thread = all.at(i);
    if (thread->is_thawed() == 0)
      continue;
    for (int attempt = 0; attempt < freeze_tries; ++attempt) {
      if (thread->freeze() == 0) {
        frozen.push_back(thread);
        break;
      }
      Sleep(freeze_retry_delay);
    }
  }
  for (Thread *thread : frozen) {
    thread->invalidate_location();
    thread->forget_cached_state();
    patch_manager()->add_patch(Patch_Manager::halt, thread->current_pc());
  }
  for (Thread *thread : frozen)
    thread->thaw();
  // Threads that wait for messages wake up.
  PostMessageA(HWND_BROADCAST, WM_NULL, 0, 0);
  SetEvent(halt_event_);
}
