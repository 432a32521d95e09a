// The debuggee services under the Win32 debug interface: the Win32 exception
// kinds, starting and attaching on debug-event threads of their own, and the
// processes those threads report.
#pragma once

#include "idsl/debuggee_os.hpp"

#include <win32/debug.h>

#include <cstdint>

class NT_Debug_Thread;
class NT_Process;

class NT_Debuggee_OS : public Debuggee_OS {
public:
  // F = 0 lets the first chance of the exceptions that stop stop the debuggee
  // instead of their last chance.
  NT_Debuggee_OS(Request_Queue *dispatcher, HSL_Machine *machine_description, Image_Loader *loader,
                 bool flag);
  // Ends every debuggee and joins every debug-event thread before anything
  // is deleted.
  ~NT_Debuggee_OS() override;

  CUL_Pointer_List<Process_Description> &
  process_list(CUL_Pointer_List<Process_Description> &out) override;
  uint16_t attach(const Process_Description &description, uint8_t flag) override;
  uint16_t attach_by_id(const Process_Description &description, const IString &attach_event,
                        uint8_t flag) override;
  uint16_t kill(Process *process) override;
  void start(uint32_t cookie, const IString &program, const IString &arguments, uint32_t word,
             uint8_t mode) override;
  // Throws CUL_Exception 999 for a process the services do not hold.
  void terminate(Process *process) override;
  Exception_Kind *add_exception_kind(uint32_t code, uint32_t chance) override;

  // Called by the create-process item.
  NT_Process *create_process(uint32_t process_id, uint32_t word, uint32_t thread_id,
                             const CREATE_PROCESS_DEBUG_INFO &details, const IString &program_name,
                             NT_Debug_Thread *debug_thread);
  NT_Process *find_process(uint32_t process_id);
  bool owns_process(const Process *process);
  // Ends the process in the model, tells the listeners and deletes it.
  void remove_process(Process *process, uint8_t reason);

  // 0 nothing pending, 1 start pending, 2 attach pending.
  uint8_t start_mode() const { return start_mode_; }
  uint32_t attach_event() const { return attach_event_; }
  void set_attach_event(uint32_t event) { attach_event_ = event; }
  const CUL_Pointer_List<NT_Debug_Thread> &debug_threads() const { return debug_threads_; }
  const CUL_Pointer_List<Exception_Kind> &added_kinds() const { return added_kinds_; }
  Exception_Kind *unknown_first_chance_kind() const { return unknown_first_; }
  Exception_Kind *unknown_last_chance_kind() const { return unknown_last_; }

private:
  void register_table(bool flag);
  void run_without_debugging(const IString &program, const IString &arguments);

  uint8_t start_mode_ = 0;
  uint32_t attach_event_ = 0;
  CUL_Pointer_List<NT_Debug_Thread> debug_threads_;
  Exception_Kind *unknown_first_ = nullptr;
  Exception_Kind *unknown_last_ = nullptr;
  CUL_Pointer_List<Exception_Kind> added_kinds_;
};
