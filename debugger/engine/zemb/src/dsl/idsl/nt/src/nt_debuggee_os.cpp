/*
 * Keeps the processes being debugged and the kinds of exception they can raise. The constructor
 * fills the kinds from a fixed table, and codes met later are added in pairs, one kind for the
 * first chance and one for the last. Processes enter through create_process and leave through
 * remove_process, which deletes them. Ending one normally takes two steps: terminate() marks it
 * and lets it run, and its exit event then removes it.
 */
#include "nt/nt_debuggee_os.hpp"

#include "cul/cul_exception.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "nt/nt_debug_thread.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <win32/process.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Stop: 1 yes, 0 no, -1 as the flag says.
struct Exception_Row {
  uint32_t code;
  uint32_t message;
  int stop;
};

constexpr uint32_t dbg_control_c = 0x40010005;
constexpr uint32_t dbg_control_break = 0x40010008;

// The last row (code 0) stands for every code outside the table.
constexpr std::array<Exception_Row, 27> exception_table{{
    {EXCEPTION_ACCESS_VIOLATION, 9, 1},
    {EXCEPTION_DATATYPE_MISALIGNMENT, 11, 1},
    {EXCEPTION_BREAKPOINT, 18, -1},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 10, 1},
    {EXCEPTION_FLT_DENORMAL_OPERAND, 5, 1},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, 1, 1},
    {EXCEPTION_FLT_INEXACT_RESULT, 6, 1},
    {EXCEPTION_FLT_INVALID_OPERATION, 4, 1},
    {EXCEPTION_FLT_OVERFLOW, 2, 1},
    {EXCEPTION_FLT_STACK_CHECK, 7, 1},
    {EXCEPTION_FLT_UNDERFLOW, 3, 1},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, 14, 1},
    {EXCEPTION_INT_OVERFLOW, 15, 1},
    {EXCEPTION_PRIV_INSTRUCTION, 12, 1},
    {EXCEPTION_IN_PAGE_ERROR, 20, 1},
    {EXCEPTION_ILLEGAL_INSTRUCTION, 8, 1},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, 22, 1},
    {EXCEPTION_STACK_OVERFLOW, 17, 1},
    {EXCEPTION_INVALID_DISPOSITION, 231, 1},
    {EXCEPTION_GUARD_PAGE, 16, 0},
    {CONTROL_C_EXIT, 24, 1},
    {dbg_control_c, 23, 1},
    {dbg_control_break, 21, 1},
    {0x00020000, 27, 1},
    {0xE06D7363, 28, 1},
    {0x00030000, 29, 1},
    {0x00000000, 36, 1},
}};

// Message texts of the kind names.
constexpr uint32_t last_chance_suffix = 37;
constexpr uint32_t added_kind_name = 233;
constexpr uint32_t host_signal_kind_name = 266;

// The exit code of an engine termination; its exit event removes the process
// with reason 2.
constexpr UINT terminate_exit_code = 2;

CUL_Byte_List action_list(std::initializer_list<uint8_t> actions) {
  CUL_Byte_List list;
  for (uint8_t action : actions)
    list.append(action);
  return list;
}

} // namespace

NT_Debuggee_OS::NT_Debuggee_OS(Request_Queue *dispatcher, HSL_Machine *machine_description,
                               Image_Loader *loader, bool flag)
    : Debuggee_OS(dispatcher, machine_description, loader) {
  register_table(flag);
  // The registry is built from the kind list, so the table has to be registered first.
  set_exception_registry(std::make_unique<Exception_Registry>(this, kind_list()));
}

NT_Debuggee_OS::~NT_Debuggee_OS() {
  // A debug thread must not outlive what it uses: end its debuggees, let it
  // run out, and join it before anything goes.
  for (uint32_t i = 0; i < debug_threads_.count(); ++i)
    debug_threads_.at(i)->close_down();
  // Joined only after all threads were told to close, so they end side by side. Joining one that
  // was not told could wait forever on a debuggee held for GO.
  for (uint32_t i = 0; i < debug_threads_.count(); ++i)
    debug_threads_.at(i)->join();
  for (uint32_t i = 0; i < debug_threads_.count(); ++i)
    delete debug_threads_.at(i);
}

// Makes two kinds per row, for chance 0 and chance 1. With the flag set, the first chance gets
// action 2 and the row's own action moves to the last chance. Without it the first chance has the
// row's action, and the last can only be passed on.
void NT_Debuggee_OS::register_table(bool flag) {
  IString suffix;
  message_text(suffix, last_chance_suffix);
  const CUL_Byte_List allowed = action_list({2, 5, 3, 1, 0});
  const CUL_Byte_List pass_only = action_list({2});
  for (const Exception_Row &row : exception_table) {
    IString first_name;
    message_text(first_name, row.message);
    IString last_name(first_name.str() + " " + suffix.str());
    // Action 5 stops and 2 passes on. The breakpoint row, with stop -1, gets 5 when the flag is
    // set and 2 otherwise; the guard page row gets 2 either way.
    uint8_t action = row.stop == 1 ? 5 : row.stop == 0 ? 2 : flag ? 5 : 2;
    std::unique_ptr<Exception_Kind> first;
    std::unique_ptr<Exception_Kind> last;
    if (flag) {
      first = std::make_unique<Exception_Kind>(first_name, row.code, 0, 2, allowed);
      last = std::make_unique<Exception_Kind>(last_name, row.code, 1, action, allowed);
    } else {
      first = std::make_unique<Exception_Kind>(first_name, row.code, 0, action, allowed);
      last = std::make_unique<Exception_Kind>(last_name, row.code, 1, 2, pass_only);
    }
    // The registry made next owns every kind.
    unknown_first_ = first.release();
    // Both members are overwritten by each row and end up with the kinds of the last one, which
    // stands for unlisted codes. That row must therefore stay last.
    unknown_last_ = last.release();
    kind_list().append(unknown_first_);
    kind_list().append(unknown_last_);
  }
}

// Adds both kinds for a code and returns the one for the chance asked, where any value but 0 means
// the last chance. The code is not checked for being known already, so the caller must look first.
Exception_Kind *NT_Debuggee_OS::add_exception_kind(uint32_t code, uint32_t chance) {
  // The unknown kinds' actions of the first process seed the new kinds; with
  // no process their defaults do.
  uint8_t first_action = unknown_first_->default_action();
  uint8_t last_action = unknown_last_->default_action();
  if (processes().count() != 0) {
    Process *first_process = processes().at(0);
    first_action = first_process->exception_action(unknown_first_);
    last_action = first_process->exception_action(unknown_last_);
  }
  // Eight hex digits and the closing zero: 0xC0000005 fills it as "C0000005".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
  IString text;
  message_text(text, added_kind_name);
  IString first_name(text.str() + " " + hex);
  // A stop by a host signal that Win32 has no code for is named after it.
  const uint32_t signal = code - EXCEPTION_HOST_SIGNAL_BASE;
  // The difference is unsigned and wraps for codes below the base, hence the first test. The base
  // plus 11 gives signal 11, named SIGSEGV; a number without a name keeps the hex text made above.
  if (code > EXCEPTION_HOST_SIGNAL_BASE && signal < 65 && sigabbrev_np(static_cast<int>(signal)) &&
      name_source() != nullptr)
    name_source()->message_text_with_inserts(
        first_name, host_signal_kind_name,
        {IString(std::string("SIG") + sigabbrev_np(static_cast<int>(signal))),
         IString(sigdescr_np(static_cast<int>(signal)))});
  IString suffix;
  message_text(suffix, last_chance_suffix);
  IString last_name(first_name.str() + " " + suffix.str());
  const CUL_Byte_List allowed = action_list({5, 3, 2, 1, 0});
  Exception_Registry *registry = exception_registry();
  Exception_Kind *made[2];
  for (uint32_t kind_chance : {0u, 1u}) {
    // The registry owns the kind.
    auto kind = std::make_unique<Exception_Kind>(
        kind_chance == 0 ? first_name : last_name, code, kind_chance,
        kind_chance == 0 ? first_action : last_action, allowed);
    made[kind_chance] = kind.get();
    registry->add_kind(kind.release());
    kind_list().append(made[kind_chance]);
    added_kinds_.append(made[kind_chance]);
  }
  // Each process gets an action for both new kinds, first chance before last, in the order the
  // kinds were appended.
  for (uint32_t i = processes().count(); i-- > 0;) {
    processes().at(i)->append_exception_action(first_action);
    processes().at(i)->append_exception_action(last_action);
  }
  return chance == 0 ? made[0] : made[1];
}

// Answers 1 for null and 0 once the termination is under way; a process not in the list makes
// terminate() throw.
uint16_t NT_Debuggee_OS::kill(Process *process) {
  if (process == nullptr)
    return 1;
  terminate(process);
  return 0;
}

void NT_Debuggee_OS::terminate(Process *process) {
  // Checked before the pointer is used in any other way, so a process already removed is refused.
  if (!owns_process(process))
    throw CUL_Exception("zemb/src/dsl/idsl/nt/idtos", 479, CUL_OPERATION_FAILED);
  auto *nt_process = static_cast<NT_Process *>(process);
  CUL_Pointer_List<Thread> &threads = nt_process->threads();
  // Frozen threads are thawed so that none is still held when the process is let run to its end.
  for (uint32_t i = 0; i < threads.count(); ++i)
    if (threads.at(i)->is_thawed() == 0)
      threads.at(i)->thaw();
  if (TerminateProcess(nt_process->process_handle(), terminate_exit_code)) {
    // Marked before run(), because the items test the mark to let further events pass, and the
    // exit event takes its reason from it.
    nt_process->set_terminated();
    nt_process->run();
    return;
  }
  // When the platform refuses, the process is removed at once instead of on its exit event. The
  // caller's pointer is dead after this.
  remove_process(nt_process, 2);
}

NT_Process *NT_Debuggee_OS::create_process(uint32_t process_id, uint32_t word, uint32_t thread_id,
                                           const CREATE_PROCESS_DEBUG_INFO &details,
                                           const IString &program_name,
                                           NT_Debug_Thread *debug_thread) {
  auto *process = new NT_Process(this, machine_description(), process_id, word, thread_id, details,
                                 program_name, debug_thread);
  // In the list before process_added tells of it, so a lookup by id made from there already finds
  // it. The process is owned from here on and deleted in remove_process.
  processes().append(process);
  process_added(process, start_mode_ == 1 ? 1 : 0, 0);
  // The mode counts for one process; the next one starts from 0 again.
  start_mode_ = 0;
  return process;
}

NT_Process *NT_Debuggee_OS::find_process(uint32_t process_id) {
  for (uint32_t i = 0; i < processes().count(); ++i) {
    auto *process = static_cast<NT_Process *>(processes().at(i));
    if (process->process_id() == process_id)
      return process;
  }
  return nullptr;
}

// Compares pointers only and never looks into the process, so it can be asked about one that is
// already deleted.
bool NT_Debuggee_OS::owns_process(const Process *process) {
  for (uint32_t i = 0; i < processes().count(); ++i)
    if (processes().at(i) == process)
      return true;
  return false;
}

// The end is announced while the process is still whole and in the list; only then is it taken out
// and, last of all, deleted.
void NT_Debuggee_OS::remove_process(Process *process, uint8_t reason) {
  process->process_ended();
  process_ended(process, reason);
  for (uint32_t i = 0; i < processes().count(); ++i) {
    if (processes().at(i) == process) {
      processes().remove_at(i);
      break;
    }
  }
  delete process;
}
