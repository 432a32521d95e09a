// A debuggee process under the Win32 debug interface.
#pragma once

#include "idsl/process.hpp"

#include <win32/debug.h>

#include <cstdint>
#include <memory>
#include <vector>

class CUL_OS_Services;
class Image_File;
class Module;
class Module_Load_Record;
class NT_Debug_Thread;
class NT_Debuggee_OS;
class NT_Thread;

class NT_Process : public Process {
public:
  // Opens the GO event the debug thread made, creates the HALT event and adds
  // the first thread quietly.
  NT_Process(NT_Debuggee_OS *services, HSL_Machine *machine_description, uint32_t process_id,
             uint32_t word, uint32_t thread_id, const CREATE_PROCESS_DEBUG_INFO &details,
             const IString &program_name, NT_Debug_Thread *debug_thread);
  // Closes the GO and HALT events and the process handle.
  ~NT_Process() override;

  // The current thread when thawed, else the first thawed one; 1 when none.
  uint16_t run() override;
  // The base rule; an unknown kind's action also goes to every added kind
  // of its chance.
  uint32_t set_exception_action(const Exception_Kind *kind, uint8_t action) override;
  // The first query after an attach by id answers 5 and clears the event.
  uint8_t exception_action(const Exception_Kind *kind) override;
  // A jump stub at the address: its jump, or the address for an indirect
  // jump; 0 when there is none.
  uint32_t thunk_target(uint32_t address, uint32_t &target) override;
  // Single steps cancelled; every thread reads its registers again.
  void reset_threads() override;
  // Resets HALT, plants a halt stop at each thread it could suspend, wakes
  // the debuggee's windows and sets HALT again.
  void halt() override;
  // Has the current thread call the run time's "_zolt_heap_check"; a stop
  // with message 119 when the debuggee has none.
  void heap_check() override;

  // Lets the debug-event thread continue the debuggee.
  void go();
  // The status the next ContinueDebugEvent passes.
  void set_continue_status(uint32_t status);
  void set_terminated() { terminated_ = 1; }
  uint32_t is_terminated() const { return terminated_; }
  HANDLE process_handle() const { return process_handle_; }
  HANDLE go_event() const { return go_event_; }
  HANDLE halt_event() const { return halt_event_; }
  uint32_t process_id() const { return process_id_; }
  NT_Debug_Thread *debug_thread() const { return debug_thread_; }
  // Unless quiet, the process's listeners hear of the new thread.
  void add_thread(uint32_t thread_id, HANDLE thread_handle, uint32_t start_address, uint32_t quiet);
  NT_Thread *thread_by_id(uint32_t thread_id);
  NT_Thread *thread_with_single_step();
  // Makes the module of the first record's image, with one section per
  // section record, and adds it to the address space; unless quiet the
  // listeners hear of it. 1 when nothing was loaded. The record's file
  // handle is closed either way.
  uint32_t load_module(CUL_Pointer_List<Module> &modules, uint32_t quiet,
                       const CUL_Pointer_List<Module_Load_Record> &records) override;
  // The image of a module that left the address space is let go.
  void release_image(const Image_File *image);
  void thaw_frozen_threads();
  void disarm_single_steps();

private:
  NT_Debug_Thread *debug_thread_;
  CUL_OS_Services *name_source_;
  HANDLE go_event_ = nullptr;
  HANDLE halt_event_ = nullptr;
  uint32_t process_id_;
  HANDLE process_handle_;
  uint32_t terminated_ = 0;
  // The images of the loaded modules; the modules do not own them.
  std::vector<std::unique_ptr<Image_File>> images_;
};
