/*
 * Decides what a thread does after an event in the debuggee: stop and report, or run on. Plain
 * stops go to the thread's listeners and are then reported. Loaded modules, exceptions and single
 * steps first consult the module watches, the action set for the exception kind, or the
 * watchpoints, and the thread may continue when these ask for no stop.
 */
#include "idsl/thread_command.hpp"

#include "idsl/address_space.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"

#include <istring.hpp>

Module_Load_Watch_List *Thread_Command::load_watches() const {
  Address_Space *space = process_->address_space();
  return space == nullptr ? nullptr : space->module_load_watches();
}

Patch_Manager *Thread_Command::patch_manager() const { return process_->patch_manager(); }

void Thread_Command::stopped_with(Thread *thread, uint32_t word) {
  thread->notify_stopped_with(word);
  thread->stop_and_report();
}

void Thread_Command::stopped(Thread *thread) {
  thread->notify_stopped();
  thread->stop_and_report();
}

void Thread_Command::module_loaded(Thread *thread, uint32_t word,
                                   const CUL_Pointer_List<Module_Load_Record> &records) {
  CUL_Pointer_List<Module> modules;
  process_->load_module(modules, 0, records);
  if (word == 0 && modules.count() != 0) {
    Module_Load_Watch_List *watches = load_watches();
    const uint32_t fired = watches == nullptr ? 0 : watches->fire_for(modules, thread).count();
    if (fired != 0)
      thread->notify_stopped_for_report(IString());
    else
      thread->continue_execution();
    return;
  }
  // The process's reserved_g answers 0: the thread is left as it stands.
}

// The action is a set of bits: 1 tells the listeners, 2 keeps the exception instead of dropping
// it, 4 stops the thread. An unknown kind gets 0, so it is dropped and the thread runs on, while
// stopping on all exceptions gives 5, which is 4 plus 1.
void Thread_Command::exception_raised(Thread *thread, const Exception_Info &exception) {
  Exception_Registry *registry = thread->exception_registry();
  Exception_Kind *kind = registry == nullptr ? nullptr : registry->find_kind(exception);
  const uint8_t action = process_->stop_on_all_exceptions() != 0 ? 5
                         : kind == nullptr                       ? 0
                                                                 : process_->exception_action(kind);
  thread->record_stop(exception);
  if ((action & 1) != 0) {
    // With bits 1 and 2 set, the first arrival is announced and sets the flag; the next stays
    // silent and clears it, so announcements alternate.
    if (exception_seen_ == 0) {
      const uint32_t kind_number = kind == nullptr ? 0 : registry->index_of(kind);
      thread->notify_signaled(kind_number, thread->handler_address());
      if ((action & 2) != 0)
        exception_seen_ = 1;
    } else {
      exception_seen_ = 0;
    }
  }
  if ((action & 4) != 0) {
    thread->stop_and_report();
    return;
  }
  if ((action & 2) != 0) {
    thread->release_frozen_threads();
    thread->keep_exception();
  } else {
    thread->drop_exception();
  }
  thread->continue_execution();
}

void Thread_Command::single_stepped(Thread *thread, uint32_t word) {
  if (thread->check_watchpoints(word) == 0)
    thread->resume_pending_command();
  else
    thread->stop_and_report();
}
