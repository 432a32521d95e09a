/*
 * Holds the debugger's picture of one debuggee process: its threads, its address space and the
 * event handles that pace it. The constructor registers the first thread and, given a program
 * name, loads the main image through the same load_module path as a DLL. Later work walks the
 * shared thread list, by id, by frozen state or by armed single step. Exception actions pass
 * through here too, so that an attach can stop once and added kinds can follow a general setting.
 */
#include "nt/nt_process.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "images/image_file.hpp"
#include "nt/nt_address_space.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "nt/nt_event_records.hpp"
#include "nt/nt_thread.hpp"

#include <win32/sync.h>

#include <string>

namespace {
constexpr uint8_t attach_stop_action = 5;
}

NT_Process::NT_Process(NT_Debuggee_OS *services, HSL_Machine *machine_description,
                       uint32_t process_id, uint32_t, uint32_t thread_id,
                       const CREATE_PROCESS_DEBUG_INFO &details, const IString &program_name,
                       NT_Debug_Thread *debug_thread)
    : Process(services, machine_description, IString(process_id), IString("0"),
              new NT_Address_Space(this, process_id, services->name_source()), program_name),
      debug_thread_(debug_thread), name_source_(services->name_source()), process_id_(process_id),
      process_handle_(details.hProcess) {
  const std::string id = std::to_string(process_id);
  // GO is only opened, so it has to exist already, while HALT is created here, manual-reset and
  // signalled. For process 1234 the names are GO1234 and HALT1234.
  go_event_ = OpenEventA(EVENT_ALL_ACCESS, FALSE, ("GO" + id).c_str());
  halt_event_ = CreateEventA(nullptr, TRUE, TRUE, ("HALT" + id).c_str());
  add_thread(thread_id, details.hThread, details.lpStartAddress, 1);
  if (program_name.isEmpty()) {
    // load_module closes the file handle on the other path; with no name it is not called, so the
    // handle is closed here.
    if (details.hFile != nullptr)
      CloseHandle(details.hFile);
    return;
  }
  // The process-creation event carries the image fields of a DLL load, so they are repacked to fit
  // a module load record.
  LOAD_DLL_DEBUG_INFO image{};
  image.hFile = details.hFile;
  image.lpBaseOfDll = details.lpBaseOfImage;
  image.dwDebugInfoFileOffset = details.dwDebugInfoFileOffset;
  image.nDebugInfoSize = details.nDebugInfoSize;
  image.lpImageName = details.lpImageName;
  image.fUnicode = details.fUnicode;
  NT_Module_Load_Record record(image, program_name);
  CUL_Pointer_List<Module_Load_Record> records(1);
  records.append(&record);
  CUL_Pointer_List<Module> modules(1);
  load_module(modules, 1, records);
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

// Prefers the current thread; if that is missing or frozen, the first thawed thread in list order
// runs. The result is 1 when no thread can run.
uint16_t NT_Process::run() {
  if (Thread *current = current_thread(); current != nullptr && current->is_thawed() != 0)
    return current->run();
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i)
    if (all.at(i)->is_thawed() != 0)
      return all.at(i)->run();
  return 1;
}

uint32_t NT_Process::set_exception_action(const Exception_Kind *kind, uint8_t action) {
  if (Process::set_exception_action(kind, action) == 0)
    return 0;
  // An action for one particular code ends here. Code 0 goes further: its action is copied to each
  // added kind of the same chance.
  if (kind->code() != 0)
    return 1;
  auto *services = static_cast<NT_Debuggee_OS *>(os());
  const CUL_Pointer_List<Exception_Kind> &added = services->added_kinds();
  for (uint32_t i = 0; i < added.count(); ++i)
    if (added.at(i)->chance() == kind->chance()) {
      // A kind the process was not told of gets its place first.
      Process::exception_action(added.at(i));
      Process::set_exception_action(added.at(i), action);
    }
  return 1;
}

uint8_t NT_Process::exception_action(const Exception_Kind *kind) {
  auto *services = static_cast<NT_Debuggee_OS *>(os());
  // Works once: the first query after an attach with an event clears it and gets the stop action
  // whatever the kind, and later queries take the usual route.
  if (services->attach_event() != 0) {
    services->set_attach_event(0);
    return attach_stop_action;
  }
  return Process::exception_action(kind);
}

// Finds the jump within a short thunk; the target is the address of the jump instruction itself,
// not where it leads. The jump may come first (FF), or after an add to EAX with a one-byte operand
// (83 C0, three bytes long) or a four-byte one (05, five bytes long). At 0x401000 the bytes 83 C0
// 08 E9 give 0x401003. Fewer than six readable bytes count as no thunk.
uint32_t NT_Process::thunk_target(uint32_t address, uint32_t &target) {
  CUL_Buffer bytes;
  if (address_space()->read(bytes, Unsigned_Bits(address), 6) < 6)
    return 0;
  const uint8_t *b = bytes.bytes();
  if (b[0] == 0xFF) {
    target = address;
    return 1;
  }
  if (b[0] == 0x83 && b[1] == 0xC0 && b[3] == 0xE9) {
    target = address + 3;
    return 1;
  }
  if (b[0] == 0x05 && b[5] == 0xE9) {
    target = address + 5;
    return 1;
  }
  return 0;
}

void NT_Process::reset_threads() {
  disarm_single_steps();
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    auto *thread = static_cast<NT_Thread *>(all.at(i));
    // Cached registers are dropped first, so that the refreshed location does not rest on old
    // values.
    thread->invalidate_context();
    thread->refresh_location();
  }
}

void NT_Process::add_thread(uint32_t thread_id, HANDLE thread_handle, uint32_t start_address,
                            uint32_t quiet) {
  auto *thread =
      new NT_Thread(this, machine_description(), thread_id, thread_handle, start_address);
  // Listed before the notice goes out, so whoever is told can already find the thread here; a
  // nonzero quiet leaves the notice out.
  threads().append(thread);
  if (quiet == 0)
    notify_thread_added(thread, 1);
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

NT_Thread *NT_Process::thread_with_single_step() {
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    auto *thread = static_cast<NT_Thread *>(all.at(i));
    if (thread->is_single_step_armed() != 0)
      return thread;
  }
  return nullptr;
}

// Threads that are already thawed are passed over, so none gets a thaw without a freeze to match.
void NT_Process::thaw_frozen_threads() {
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i)
    if (all.at(i)->is_thawed() == 0)
      all.at(i)->thaw();
}

// Clears each armed thread, whereas thread_with_single_step stops at the first one.
void NT_Process::disarm_single_steps() {
  CUL_Pointer_List<Thread> &all = threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    auto *thread = static_cast<NT_Thread *>(all.at(i));
    if (thread->is_single_step_armed() != 0)
      thread->cancel_single_step();
  }
}
