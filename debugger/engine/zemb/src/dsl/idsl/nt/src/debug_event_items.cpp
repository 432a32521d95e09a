// The items copy what they need: the debug-event thread reuses its event
// record for the next event.
#include "nt/debug_event_items.hpp"

#include "nt/nt_debug_thread.hpp"

// The process and thread ids are both plain uint32_t, so a call that swaps them still compiles;
// the process id comes first throughout.
Debug_Event_Item::Debug_Event_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                   uint32_t thread_id)
    : services_(services), process_id_(process_id), thread_id_(thread_id) {}

// Here the extra word sits between the process id and the thread id, unlike in the other items.
Create_Process_Item::Create_Process_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                         uint32_t word, uint32_t thread_id,
                                         const CREATE_PROCESS_DEBUG_INFO &details,
                                         const IString &program_name, NT_Debug_Thread *debug_thread)
    : Debug_Event_Item(services, process_id, thread_id), details_(details),
      program_name_(program_name), debug_thread_(debug_thread), word_(word) {
  // The flag is raised while the item is being built, not when it is later handled. A null debug
  // thread is accepted, and then no flag is set.
  if (debug_thread != nullptr)
    debug_thread->initial_break_pending().store(1);
}

Create_Thread_Item::Create_Thread_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                       uint32_t thread_id, const CREATE_THREAD_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}

Exit_Thread_Item::Exit_Thread_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                   uint32_t thread_id, uint32_t exit_code)
    : Debug_Event_Item(services, process_id, thread_id), exit_code_(exit_code) {}

Exit_Process_Item::Exit_Process_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                     uint32_t thread_id, uint32_t exit_code)
    : Debug_Event_Item(services, process_id, thread_id), exit_code_(exit_code) {}

// The record carries a file handle from the system; this constructor neither duplicates nor closes
// it.
Load_Dll_Item::Load_Dll_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                             const LOAD_DLL_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}

// The base address is the one field this event's record has, so it is kept in place of the record.
Unload_Dll_Item::Unload_Dll_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                                 const UNLOAD_DLL_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), image_base_(details.lpBaseOfDll) {}

// The record holds the string's address in the debuggee and its length, not the characters, so the
// text still has to be read from that process's memory.
Output_String_Item::Output_String_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                       uint32_t thread_id, const OUTPUT_DEBUG_STRING_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}

Other_Event_Item::Other_Event_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                   uint32_t thread_id)
    : Debug_Event_Item(services, process_id, thread_id) {}

// The exception record is embedded in the details by value, together with the first-chance flag,
// but any address inside it belongs to the debuggee.
Exception_Item::Exception_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                               const EXCEPTION_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}

// Takes no exception details: the item's type and its ids are all that is passed on.
Single_Step_Item::Single_Step_Item(NT_Debuggee_OS *services, uint32_t process_id,
                                   uint32_t thread_id)
    : Debug_Event_Item(services, process_id, thread_id) {}

Breakpoint_Item::Breakpoint_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                                 const EXCEPTION_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}

// Built from the same arguments as a breakpoint item, so only the type tells the two apart;
// whoever creates the item has to choose between them.
Halt_Item::Halt_Item(NT_Debuggee_OS *services, uint32_t process_id, uint32_t thread_id,
                     const EXCEPTION_DEBUG_INFO &details)
    : Debug_Event_Item(services, process_id, thread_id), details_(details) {}
