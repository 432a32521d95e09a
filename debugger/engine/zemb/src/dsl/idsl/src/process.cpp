/*
 * Keeps the threads, listeners and pending command of one debuggee process and passes its events
 * on. A command is made pending first; at a stop, notify_stopped() tells the process listeners,
 * while the report_stop variants end the command and the active call and tell the stop listeners.
 * Threads in the list are owned here and deleted on removal, at the process's end or in the
 * destructor. The walks over listeners use member cursors, so a listener can be taken off its list
 * while the walk is running.
 */
#include "idsl/process.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_call.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/module.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process_description.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"

#include <cstdio>

namespace {
constexpr uint32_t no_heap_check_message = 119;
}

Process::Process(Debuggee_OS *os, HSL_Machine *machine_description, const IString &identifier,
                 const IString &second_identifier, Address_Space *address_space,
                 const IString &program_name)
    : address_space_(address_space), os_(os),
      description_(std::make_unique<Process_Description>(os, identifier, second_identifier,
                                                         program_name, IString(), IString())),
      machine_description_(machine_description),
      exception_registry_(os == nullptr ? nullptr : os->exception_registry()),
      heap_check_command_(std::make_unique<CmdT_Heap_Check>(this)),
      step_command_(std::make_unique<CmdT_Step>(this)) {
  // os may be null here; then there is no registry and no default actions are taken over.
  if (exception_registry_ != nullptr)
    exception_actions_ = exception_registry_->default_actions();
}

Process::~Process() {
  // The call goes before the threads, since it refers to one of them.
  release_active_call();
  for (uint32_t i = threads_.count(); i-- > 0;)
    delete threads_.at(i);
}

// Removes one entry and keeps a running walk in step. With the cursor at 2, removing index 1 moves
// entry 3 down to 2; the cursor drops to 1 and the loop's increment brings it back to 2, so no
// listener is skipped.
template <class T>
void Process::remove_from(CUL_Pointer_List<T> &list, uint32_t &cursor, T *entry) {
  for (uint32_t i = 0; i < list.count(); ++i) {
    if (list.at(i) != entry)
      continue;
    // Compared as signed: removing entry 0 at cursor 0 wraps the cursor to -1, which the loop's
    // increment turns back to 0. A further removal before that must not lower it again.
    if (int32_t(i) <= int32_t(cursor))
      --cursor;
    list.remove_at(i);
    return;
  }
}

void Process::remove_listener(Process_Listener *listener) {
  remove_from(listeners_, listener_cursor_, listener);
}

void Process::remove_stop_listener(Stop_Listener *listener) {
  remove_from(stop_listeners_, stop_cursor_, listener);
}

void Process::remove_watcher(void *watcher) { remove_from(watchers_, watcher_cursor_, watcher); }

const CUL_Byte_List &Process::default_exception_actions() const {
  return os_->exception_registry()->default_actions();
}

void Process::heap_check() {
  IString message;
  os_->message_text(message, no_heap_check_message);
  report_stop(message);
}

// Made on the first call and handed out again after that, without being refreshed.
const Process_Description &Process::description_copy() {
  if (description_copy_ == nullptr)
    description_copy_ = std::make_unique<Process_Description>(*description_);
  return *description_copy_;
}

uint32_t Process::set_exception_action(const Exception_Kind *kind, uint8_t action) {
  Exception_Registry *registry = os_->exception_registry();
  const uint32_t index = registry->index_of(kind);
  if (registry->is_allowed(kind, action) == 0)
    return 0;
  exception_actions_.set_at(index, action);
  return 1;
}

uint8_t Process::exception_action(const Exception_Kind *kind) {
  Exception_Registry *registry = os_->exception_registry();
  const uint32_t index = registry->index_of(kind);
  // Missing entries up to the index are filled with the registry's defaults: with 3 entries and
  // index 5, entries 3, 4 and 5 are appended.
  while (exception_actions_.count() <= index)
    exception_actions_.append(registry->kind_at(exception_actions_.count())->default_action());
  return exception_actions_.at(index);
}

// A pending heap check is not interrupted. The result is 0 whether or not halt() was called.
uint32_t Process::request_halt() {
  if (pending_command_ != heap_check_command_.get())
    halt();
  return 0;
}

void Process::remove_thread(Thread *thread) {
  // Listeners get reason 2 when the whole process is ending and 1 when just this thread goes.
  const uint8_t reason = is_ending() != 0 ? 2 : 1;
  for (uint32_t i = threads_.count(); i-- > 0;) {
    if (threads_.at(i) != thread)
      continue;
    thread->set_state(Thread::exited);
    // A call that belongs to this thread must not outlive it.
    if (active_call_ != nullptr && active_call_->thread() == thread)
      release_active_call();
    // Listeners are told while the thread still exists and is still in threads_.
    notify_thread_removed(thread, reason);
    if (current_thread_ == thread)
      current_thread_ = nullptr;
    delete thread;
    threads_.remove_at(i);
    return;
  }
}

// No thunk is known here: 0 tells the caller to disregard target, which is left as it was.
uint32_t Process::thunk_target(uint32_t, uint32_t &) { return 0; }

Patch_Manager *Process::patch_manager() {
  return address_space() == nullptr ? nullptr : address_space()->patch_manager();
}

// A command must be pending; without one this throws rather than returning null.
Thread_Command *Process::pending_command() const {
  if (pending_command_ == nullptr)
    throw CUL_Exception("zemb/src/dsl/idsl/idcpros", 175, CUL_OPERATION_FAILED);
  return pending_command_;
}

void Process::set_heap_check_pending() { pending_command_ = heap_check_command_.get(); }

void Process::set_step_pending(Thread *thread) {
  step_command_->set_stepping_thread(thread);
  pending_command_ = step_command_.get();
}

uint32_t Process::load_module(CUL_Pointer_List<Module> &, uint32_t,
                              const CUL_Pointer_List<Module_Load_Record> &) {
  return 1;
}

void Process::set_active_call(std::unique_ptr<Debuggee_Call> call) {
  active_call_ = std::move(call);
}

void Process::release_active_call() { active_call_.reset(); }

void Process::append_exception_action(uint8_t action) { exception_actions_.append(action); }

uint32_t Process::has_thread(const Thread *thread) {
  for (uint32_t i = 0; i < threads_.count(); ++i)
    if (threads_.at(i) == thread)
      return 1;
  return 0;
}

void Process::invalidate_thread_contexts() {
  for (uint32_t i = 0; i < threads_.count(); ++i) {
    threads_.at(i)->invalidate_location();
    threads_.at(i)->forget_cached_state();
  }
}

void Process::notify_module_added(Module *module) {
  if (trace_switch_ != 0)
    std::fputs("Process::notify_module_added ... ", stderr);
  for (listener_cursor_ = 0; listener_cursor_ < listeners_.count(); ++listener_cursor_) {
    if (trace_switch_ != 0)
      std::fprintf(stderr, "%u ...", listener_cursor_ + 1);
    listeners_.at(listener_cursor_)->module_added(module);
  }
  if (trace_switch_ != 0)
    std::fputs(" notifications sent ... \n", stderr);
}

void Process::notify_module_removed(Module *module) {
  for (listener_cursor_ = 0; listener_cursor_ < listeners_.count(); ++listener_cursor_)
    listeners_.at(listener_cursor_)->module_removed(module);
}

void Process::notify_thread_added(Thread *thread, uint8_t reason) {
  for (listener_cursor_ = 0; listener_cursor_ < listeners_.count(); ++listener_cursor_)
    listeners_.at(listener_cursor_)->thread_added(thread, reason);
}

void Process::notify_thread_removed(Thread *thread, uint8_t reason) {
  for (listener_cursor_ = 0; listener_cursor_ < listeners_.count(); ++listener_cursor_)
    listeners_.at(listener_cursor_)->thread_removed(thread, reason);
}

void Process::notify_stopped(const IString &message) {
  uint8_t reason = 0;
  // Reason 2 is given once: the flag is used up here even if the process turns out to be ending.
  if (report_reason_pending_ == 1) {
    reason = 2;
    report_reason_pending_ = 0;
  }
  // An ending process reports the removal of its threads but no stop. Going from the end keeps the
  // remaining indices good as entries leave.
  if (is_ending() != 0) {
    for (uint32_t i = threads_.count(); i-- > 0;)
      remove_thread(threads_.at(i));
    os_->terminate(this);
    return;
  }
  for (listener_cursor_ = 0; listener_cursor_ < listeners_.count(); ++listener_cursor_)
    listeners_.at(listener_cursor_)->process_stopped(message, reason);
  // Tested after the listeners ran, so a command that one of them made pending keeps on_stopped()
  // from running.
  if (pending_command_ == nullptr)
    on_stopped();
}

// The old command and call are closed before the listeners run, so a command started by a listener
// is not wiped here. The two variants below keep the same order.
void Process::report_stop(const IString &message) {
  clear_pending_command();
  release_active_call();
  on_stopped();
  for (stop_cursor_ = 0; stop_cursor_ < stop_listeners_.count(); ++stop_cursor_)
    stop_listeners_.at(stop_cursor_)->stopped(this, message);
}

void Process::report_stop_at(const Location &location, Module *module, const IString &text) {
  clear_pending_command();
  release_active_call();
  on_stopped();
  for (stop_cursor_ = 0; stop_cursor_ < stop_listeners_.count(); ++stop_cursor_)
    stop_listeners_.at(stop_cursor_)->stopped_at(this, location, module, text);
}

void Process::report_stop_quietly() {
  clear_pending_command();
  release_active_call();
  on_stopped();
  for (stop_cursor_ = 0; stop_cursor_ < stop_listeners_.count(); ++stop_cursor_)
    stop_listeners_.at(stop_cursor_)->stopped_quietly(this);
}

// The stopping thread becomes current and is told first, then the others; listeners come last,
// when the threads already know of the stop.
void Process::stopped_by(Thread *thread, const IString &message) {
  current_thread_ = thread;
  thread->notify_process_stopped();
  for (uint32_t i = 0; i < threads_.count(); ++i)
    if (threads_.at(i) != thread)
      threads_.at(i)->notify_process_stopped();
  notify_stopped(message);
}

// Replays the present state as events: modules, then threads, then a stop with an empty message.
// At least one thread is needed, as the first becomes current.
void Process::report_initial_state() {
  if (address_space_ != nullptr) {
    const CUL_Pointer_List<Module> modules = address_space_->modules();
    for (uint32_t i = 0; i < modules.count(); ++i)
      notify_module_added(modules.at(i));
  }
  for (uint32_t i = 0; i < threads_.count(); ++i) {
    notify_thread_added(threads_.at(i), 1);
    threads_.at(i)->report_initial_stop();
  }
  current_thread_ = threads_.at(0);
  notify_stopped(IString());
}

void Process::settle() {
  if (address_space_ != nullptr)
    address_space_->refresh_storage_monitors();
  clear_pending_command();
  for (uint32_t i = 0; i < threads_.count(); ++i) {
    threads_.at(i)->location();
    threads_.at(i)->release_frozen_threads();
  }
  reset_threads();
}

// Unlike remove_thread(), this reports reason 1 without asking whether the process is ending.
// Modules are reported after the threads, and only if there is an address space.
void Process::process_ended() {
  release_active_call();
  while (threads_.count() != 0) {
    Thread *thread = threads_.at(0);
    thread->set_state(Thread::exited);
    notify_thread_removed(thread, 1);
    if (current_thread_ == thread)
      current_thread_ = nullptr;
    delete thread;
    threads_.remove_at(0);
  }
  if (address_space_ == nullptr)
    return;
  const CUL_Pointer_List<Module> modules = address_space_->modules();
  for (uint32_t i = 0; i < modules.count(); ++i)
    notify_module_removed(modules.at(i));
}
