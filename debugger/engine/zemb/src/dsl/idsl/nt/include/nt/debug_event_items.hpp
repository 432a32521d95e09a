// The work items that carry the Win32 debug events to the queue thread: the
// debug-event thread builds one per event, copying what it needs, and posts
// it; the queue thread runs it and then destroys it.
#pragma once

#include "transport/request_queue.hpp"

#include <istring.hpp>
#include <win32/debug.h>

#include <cstdint>

class NT_Debug_Thread;
class NT_Debuggee_OS;
class NT_Process;
class NT_Thread;

class Debug_Event_Item : public Queue_Work_Item {
public:
  Debug_Event_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id);

  uint32_t process_id() const { return process_id_; }
  uint32_t thread_id() const { return thread_id_; }

protected:
  NT_Debuggee_OS *services() const { return services_; }
  // Looked up once; none when the services hold no such process.
  NT_Process *event_process();
  // Looked up once in the process; a thread found forgets its registers.
  NT_Thread *event_thread();
  // Whether the engine terminated the process.
  bool process_ended();
  // Lets the debug-event thread continue the debuggee.
  void release();
  // The event's thread of a process the engine did not end; otherwise the
  // debuggee is let go and none is answered.
  NT_Thread *stopped_thread();

private:
  NT_Debuggee_OS *services_;
  NT_Process *process_ = nullptr;
  uint32_t process_id_;
  NT_Thread *thread_ = nullptr;
  uint32_t thread_id_;
};

class Create_Process_Item : public Debug_Event_Item {
public:
  // Sets the debug thread's initial-break word.
  Create_Process_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t word,
                      uint32_t thread_id, const CREATE_PROCESS_DEBUG_INFO &details,
                      const IString &program_name, NT_Debug_Thread *debug_thread);
  void execute() override;

  const CREATE_PROCESS_DEBUG_INFO &details() const { return details_; }
  const IString &program_name() const { return program_name_; }
  NT_Debug_Thread *debug_thread() const { return debug_thread_; }

private:
  CREATE_PROCESS_DEBUG_INFO details_;
  IString program_name_;
  NT_Debug_Thread *debug_thread_;
  uint32_t word_;
};

class Create_Thread_Item : public Debug_Event_Item {
public:
  Create_Thread_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                     const CREATE_THREAD_DEBUG_INFO &details);
  void execute() override;

  const CREATE_THREAD_DEBUG_INFO &details() const { return details_; }

private:
  CREATE_THREAD_DEBUG_INFO details_;
};

class Exit_Thread_Item : public Debug_Event_Item {
public:
  Exit_Thread_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                   uint32_t exit_code);
  void execute() override;

  uint32_t exit_code() const { return exit_code_; }

private:
  uint32_t exit_code_;
};

class Exit_Process_Item : public Debug_Event_Item {
public:
  Exit_Process_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                    uint32_t exit_code);
  void execute() override;

  uint32_t exit_code() const { return exit_code_; }

private:
  uint32_t exit_code_;
};

class Load_Dll_Item : public Debug_Event_Item {
public:
  Load_Dll_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                const LOAD_DLL_DEBUG_INFO &details);
  void execute() override;

  const LOAD_DLL_DEBUG_INFO &details() const { return details_; }

private:
  LOAD_DLL_DEBUG_INFO details_;
};

class Unload_Dll_Item : public Debug_Event_Item {
public:
  Unload_Dll_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                  const UNLOAD_DLL_DEBUG_INFO &details);
  void execute() override;

  uint32_t image_base() const { return image_base_; }

private:
  uint32_t image_base_;
};

class Output_String_Item : public Debug_Event_Item {
public:
  Output_String_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                     const OUTPUT_DEBUG_STRING_INFO &details);
  void execute() override;

private:
  OUTPUT_DEBUG_STRING_INFO details_;
};

// RIP events and codes outside 1 to 8.
class Other_Event_Item : public Debug_Event_Item {
public:
  Other_Event_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id);
  void execute() override;
};

class Exception_Item : public Debug_Event_Item {
public:
  Exception_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                 const EXCEPTION_DEBUG_INFO &details);
  void execute() override;

  const EXCEPTION_DEBUG_INFO &details() const { return details_; }

private:
  EXCEPTION_DEBUG_INFO details_;
};

class Single_Step_Item : public Debug_Event_Item {
public:
  Single_Step_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id);
  void execute() override;
};

class Breakpoint_Item : public Debug_Event_Item {
public:
  Breakpoint_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                  const EXCEPTION_DEBUG_INFO &details);
  void execute() override;

  const EXCEPTION_DEBUG_INFO &details() const { return details_; }

private:
  EXCEPTION_DEBUG_INFO details_;
};

// A breakpoint exception that arrived while a halt was pending.
class Halt_Item : public Debug_Event_Item {
public:
  Halt_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
            const EXCEPTION_DEBUG_INFO &details);
  void execute() override;

  const EXCEPTION_DEBUG_INFO &details() const { return details_; }

private:
  EXCEPTION_DEBUG_INFO details_;
};
