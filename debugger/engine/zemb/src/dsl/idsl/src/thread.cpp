/*
 * Keeps a debugged thread's state and passes its events on: a lazily read pc, register access,
 * stack walks, listener calls and the freezing of sibling threads. Readers of the pc go through a
 * validity flag that a jump clears. For a reported stop the listeners hear first, then the process
 * settles, and the report is prepared and handed to it. Threads frozen for a step are remembered
 * in a list, so that the release thaws just those.
 */
#include "idsl/thread.hpp"

#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/expression_context.hpp"
#include "idsl/process.hpp"
#include "idsl/register_context.hpp"
#include "idsl/step_range_source.hpp"
#include "idsl/thread_listeners.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "program/stack_frame.hpp"

#include <cstdio>

namespace {

Address_Space *space_of(Process *process) {
  return process == nullptr ? nullptr : process->address_space();
}

Exception_Registry *registry_of(Process *process) {
  return process == nullptr || process->os() == nullptr ? nullptr
                                                        : process->os()->exception_registry();
}

// Drops the first match and leaves later duplicates; an absent entry changes nothing.
template <class T> void remove_first(CUL_Pointer_List<T> &list, T *entry) {
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (list.at(i) == entry) {
      list.remove_at(i);
      return;
    }
  }
}

} // namespace

// A null process or machine description gives null members here rather than a failure. Members are
// set in declaration order, so address_space_ has to be declared before pc_location_, which reads
// it.
Thread::Thread(Process *process, HSL_Machine *machine_description, const IString &name)
    : address_space_(space_of(process)), pc_location_(address_space_, Unsigned_Bits(0u)),
      instruction_set_(machine_description == nullptr ? nullptr
                                                      : machine_description->instruction_set()),
      process_(process), machine_description_(machine_description),
      exception_registry_(registry_of(process)),
      expression_context_(std::make_unique<Expression_Context>(this)), name_(name),
      patch_manager_(process == nullptr ? nullptr : process->patch_manager()) {}

Thread::~Thread() = default;

void Thread::remove_stop_listener(Thread_Stop_Listener *listener) {
  remove_first(stop_listeners_, listener);
}

void Thread::remove_context_listener(Thread_Context_Listener *listener) {
  remove_first(context_listeners_, listener);
}

Address_Location &Thread::location() {
  if (location_valid_ == 0)
    refresh_location();
  return pc_location_;
}

const Unsigned_Bits &Thread::current_pc() {
  if (location_valid_ == 0)
    refresh_location();
  return pc_;
}

// Updates both cached copies together and marks them valid; the thread's register is not written
// here.
void Thread::set_pc_value(const Unsigned_Bits &pc) {
  pc_ = pc;
  pc_location_ = Address_Location(address_space_, pc);
  location_valid_ = 1;
}

void Thread::set_pc(const Unsigned_Bits &address) {
  // Cleared before the write, so the old address is not left marked as valid.
  location_valid_ = 0;
  set_pc_register(address);
}

// A location in another address space is refused with 1 before the pc is touched. On success the
// jump is reported as a stop with an empty message, which tells the process of the new place.
uint16_t Thread::jump_to(const Location &location) {
  if (location.address_space() != address_space_)
    return 1;
  set_pc(location.address());
  report_stop(IString());
  return 0;
}

uint16_t Thread::get_register(Unsigned_Bits &value, const HSL_Register &reg, uint8_t &tag_class) {
  return register_context()->read_register(reg, value, tag_class);
}

Address_Space_Interface *Thread::memory_reader() { return address_space_; }

uint16_t Thread::read_register_value(const HSL_Register *reg, Unsigned_Bits &value,
                                     uint8_t &flag) {
  Register_Context *context = register_context();
  if (reg == nullptr || context == nullptr)
    return 1;
  return context->read_register(*reg, value, flag);
}

uint16_t Thread::set_register(const Unsigned_Bits &value, const HSL_Register &reg) {
  const uint16_t code = register_context()->write_register(reg, value);
  if (code == 0)
    notify_context_changed(&reg);
  return code;
}

// Counts by asking for frames 0, 1, 2 and so on until get_frame refuses, so the cost grows with
// the stack's depth.
uint32_t Thread::frame_count() {
  Stack_Frame frame;
  uint32_t count = 0;
  while (get_frame(frame, count) == 0)
    ++count;
  return count;
}

// A frame covers its base up to, but not including, base plus frame_word: for base 0x1000 and a
// word of 0x20, 0x101F is inside and 0x1020 is not. Frames without a base are passed over.
uint32_t Thread::has_frame_in(const Location &location) {
  Stack_Frame frame;
  for (uint32_t index = 0; get_frame(frame, index) == 0; ++index) {
    const Location *base = frame.frame_base();
    if (base == nullptr || !(location >= *base))
      continue;
    if (location < *base->plus(Unsigned_Bits(frame.frame_word())))
      return 1;
  }
  return 0;
}

std::unique_ptr<Location> Thread::tls_block(Module *) { return nullptr; }

uint32_t Thread::is_frame_instruction(const X86_Instruction &) { return 0; }

void Thread::notify_stopped_with(uint32_t word) {
  // Taken once, so a listener added during this round is first called in the next; the other
  // notify methods do the same.
  const uint32_t count = stop_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    stop_listeners_.at(i)->stopped_with(this, word);
}

void Thread::notify_stopped() {
  const uint32_t count = stop_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    stop_listeners_.at(i)->stopped(this);
}

void Thread::notify_signaled(uint32_t first, uint32_t second) {
  if (exception_registry_ != nullptr && exception_registry_->trace_switch() != 0)
    std::fputs("-----Thread::notify_signaled\n", stderr);
  const uint32_t count = stop_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    stop_listeners_.at(i)->signaled(this, first, second);
}

void Thread::notify_process_stopped() {
  const uint32_t count = stop_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    stop_listeners_.at(i)->process_stopped(this);
}

void Thread::notify_context_changed(const HSL_Register *reg) {
  const uint32_t count = context_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    context_listeners_.at(i)->context_changed(this, reg);
}

void Thread::report_stop(const IString &message) {
  prepare_stop_report(0);
  process_->stopped_by(this, message);
}

void Thread::stop_and_report() {
  process_->settle();
  report_stop(IString());
}

void Thread::notify_stopped_for_report(const IString &message) {
  const uint32_t count = stop_listeners_.count();
  for (uint32_t i = 0; i < count; ++i)
    stop_listeners_.at(i)->stopped_for_report(this);
  process_->settle();
  report_stop(message);
}

uint32_t Thread::heap_check_report(const Unsigned_Bits &) { return 0; }

void Thread::report_initial_stop() {
  prepare_stop_report(0);
  notify_process_stopped();
}

// Threads already frozen are left off the list, so a later release does not thaw what was frozen
// for another reason. For the same reason a second call does not list a thread twice.
void Thread::freeze_other_threads() {
  const CUL_Pointer_List<Thread> all = process_->threads();
  for (uint32_t i = 0; i < all.count(); ++i) {
    Thread *other = all.at(i);
    if (other == this || other->is_thawed() == 0)
      continue;
    other->freeze();
    frozen_for_step_.append(other);
  }
}

void Thread::release_frozen_threads() {
  // Backwards, so removing an entry does not shift those still to be visited.
  for (uint32_t i = frozen_for_step_.count(); i-- > 0;) {
    Thread *frozen = frozen_for_step_.at(i);
    // A thread that ended in the meantime has left the process and must not be touched.
    if (process_->has_thread(frozen))
      frozen->thaw();
    frozen_for_step_.remove_at(i);
  }
}

void Thread::forget_frozen_thread(const Thread *thread) {
  for (uint32_t i = 0; i < frozen_for_step_.count(); ++i) {
    if (frozen_for_step_.at(i) == thread) {
      frozen_for_step_.remove_at(i);
      return;
    }
  }
}

// Answers 0 for a lone thread, as there are no others to be frozen. Of three threads, two frozen
// siblings give 1; one thawed sibling gives 0.
uint32_t Thread::others_all_frozen() {
  const CUL_Pointer_List<Thread> all = process_->threads();
  if (all.count() <= 1)
    return 0;
  for (uint32_t i = 0; i < all.count(); ++i)
    if (all.at(i) != this && all.at(i)->is_thawed() == 1)
      return 0;
  return 1;
}

uint32_t Thread::check_watchpoints(uint32_t word) {
  Watchpoint_Manager *manager =
      address_space_ == nullptr ? nullptr : address_space_->watchpoint_manager();
  return manager == nullptr ? 0 : manager->collect_hits(this, word);
}
