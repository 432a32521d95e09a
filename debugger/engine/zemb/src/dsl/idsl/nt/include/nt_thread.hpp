// A debuggee thread under the Win32 debug interface.
#pragma once

#include "thread.hpp"

#include <win32/base.h>

#include <cstdint>

class NT_Process;

class NT_Thread : public Thread {
public:
  // The thread is named by its decimal id; the start address is not kept.
  NT_Thread(NT_Process *process, HSL_Machine *machine_description, uint32_t thread_id,
            HANDLE thread_handle, uint32_t start_address);
  // Closes the thread handle.
  ~NT_Thread() override;

  // SuspendThread.
  uint16_t freeze() override;
  uint16_t run() override;
  // ResumeThread.
  uint16_t thaw() override;
  void forget_cached_state() override;
  // From the instruction pointer.
  void refresh_location() override;

  uint32_t thread_id() const { return thread_id_; }
  HANDLE thread_handle() const { return thread_handle_; }

private:
  HANDLE thread_handle_;
  uint32_t thread_id_;
};
