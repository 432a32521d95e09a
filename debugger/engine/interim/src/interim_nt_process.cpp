// Least bodies of the Win32 process and thread until their owners land.
#include "address_space.hpp"
#include "cul_buffer.hpp"
#include "exception_kind.hpp"
#include "nt_address_space.hpp"
#include "nt_debuggee_os.hpp"
#include "nt_process.hpp"
#include "nt_thread.hpp"
#include "unsigned_bits.hpp"
#include "watchpoint_manager.hpp"

#include <win32/sync.h>

#include <memory>
#include <string>

namespace {

Address_Space *make_address_space(NT_Process *process, uint32_t process_id,
                                  NT_Debuggee_OS *services) {
  return new NT_Address_Space(process, process_id, services->name_source());
}

} // namespace

NT_Process::NT_Process(NT_Debuggee_OS *services, HSL_Machine *machine_description,
                       uint32_t process_id, uint32_t, uint32_t thread_id,
                       const CREATE_PROCESS_DEBUG_INFO &details, const IString &program_name,
                       NT_Debug_Thread *debug_thread)
    : Process(services, machine_description, IString(process_id), IString("0"),
              make_address_space(this, process_id, services), program_name),
      debug_thread_(debug_thread), name_source_(services->name_source()), process_id_(process_id),
      process_handle_(details.hProcess) {
  std::string id = std::to_string(process_id);
  go_event_ = OpenEventA(EVENT_ALL_ACCESS, FALSE, ("GO" + id).c_str());
  halt_event_ = CreateEventA(nullptr, TRUE, TRUE, ("HALT" + id).c_str());
  add_thread(thread_id, details.hThread, details.lpStartAddress, 1);
  if (details.hFile != nullptr)
    CloseHandle(details.hFile);
}

NT_Process::~NT_Process() {
  // The threads go first: they live in the address space.
  while (threads().count() != 0) {
    delete threads().at(threads().count() - 1);
    threads().remove_at(threads().count() - 1);
  }
  delete address_space();
  for (HANDLE handle : {go_event_, halt_event_, process_handle_})
    if (handle != nullptr)
      CloseHandle(handle);
}

uint16_t NT_Process::run() {
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i)
    if (all.at(i)->is_thawed() != 0)
      return all.at(i)->run();
  return 1;
}

uint8_t NT_Process::exception_action(const Exception_Kind *kind) {
  auto *services = static_cast<NT_Debuggee_OS *>(os());
  if (services->attach_event() != 0) {
    services->set_attach_event(0);
    return 5;
  }
  return Process::exception_action(kind);
}

void NT_Process::add_thread(uint32_t thread_id, HANDLE thread_handle, uint32_t start_address,
                            uint32_t) {
  threads().append(
      new NT_Thread(this, machine_description(), thread_id, thread_handle, start_address));
}

NT_Thread *NT_Process::thread_by_id(uint32_t thread_id) {
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    auto *thread = static_cast<NT_Thread *>(all.at(i));
    if (thread->thread_id() == thread_id)
      return thread;
  }
  return nullptr;
}
