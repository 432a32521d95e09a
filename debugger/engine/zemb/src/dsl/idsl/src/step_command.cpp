/*
 * Decides what a step does next when a thread stops: run on, single-step or report.
 * stopped_at_patch() has the patch manager classify the stop and hands it to the handler for that
 * kind. A patch planted by a handler brings control back here at the next stop. stepping_thread_
 * is the thread the step belongs to; it is nulled where the step no longer holds other threads
 * back.
 */
#include "eval/tov_evaluator.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"

#include <istring.hpp>

void CmdT_Step::stopped_at_patch(Thread *thread, uint32_t single_step) {
  Patch_Manager *patches = patch_manager();
  // Has to come first: at_patch() and stop_kind() give the results of this call.
  patches->note_stop(thread, single_step);
  if (patches->at_patch() == 0) {
    // Not one of ours: a heap report of the debuggee, or a stop to report.
    if (thread->heap_check_report(thread->current_pc()) == 0)
      thread->notify_stopped_for_report(IString());
    process()->clear_pending_command();
    return;
  }
  switch (patches->stop_kind()) {
  case Patch_Manager::halt:
    at_temporary_stop(thread);
    return;
  case Patch_Manager::call_return:
  case Patch_Manager::exit:
    at_return_or_exit(thread);
    return;
  case Patch_Manager::in_range:
    at_in_range(thread);
    return;
  case Patch_Manager::control:
    at_control(thread);
    return;
  default:
    thread->notify_stopped_for_report(IString());
    return;
  }
}

void CmdT_Step::at_temporary_stop(Thread *thread) {
  // The patch at this address is out of memory. A single step gets past it before threads are
  // resumed, so that it can be put back.
  if (patch_manager()->lifted() != nullptr) {
    thread->single_step_from_pc(0, nullptr);
    return;
  }
  if (stepping_thread_ == nullptr || stepping_thread_ != thread)
    thread->release_frozen_threads();
  if (stepping_thread_ != nullptr) {
    stepping_thread_->freeze_other_threads();
    stepping_thread_->resume();
  } else {
    thread->resume();
  }
}

void CmdT_Step::at_return_or_exit(Thread *thread) {
  const Unsigned_Bits pc = thread->current_pc();
  if (thread->is_recursive_return_hit() != 0) {
    thread->single_step_from_pc(0, nullptr);
    return;
  }
  if (thread->should_stop_at(pc) == 1) {
    // The 0 keeps the return stops; the step's other patches go.
    patch_manager()->drop_transient(0);
    if (stepping_thread_ != nullptr && thread->pc_is_call() != 0 &&
        thread->step_range_count() != 0) {
      into_call(thread, pc);
      return;
    }
    thread->stop_and_report();
    return;
  }
  patch_manager()->drop_transient(0);
  if (thread->in_step_range(pc) != 0) {
    thread->set_step_frame(0);
    thread->step_in_range(pc);
    return;
  }
  stepping_thread_ = nullptr;
  thread->release_frozen_threads();
  thread->resume();
}

void CmdT_Step::into_call(Thread *thread, const Unsigned_Bits &pc) {
  // A call the object model resolves runs on to the method it reaches.
  uint32_t target = 0;
  if (TovEvaluator *tov = process()->tov_evaluator())
    if (tov->resolveMethod(thread, &target) != 0 && target != pc.low_word()) {
      // The method gets an exit patch, so the stop there comes back through at_return_or_exit().
      patch_manager()->add_patch(Patch_Manager::exit, Unsigned_Bits(target));
      thread->set_step_mode(3);
      thread->resume();
      return;
    }
  // A jump thunk is followed to its target; anything else ends the step.
  target = 0;
  if (process()->thunk_target(pc.low_word(), target) == 0) {
    thread->stop_and_report();
    return;
  }
  // Mode 2, not 3, makes at_in_range() single-step once the target is reached. A thunk at 0x2000
  // leading to 0x3000 gets its patch at 0x3000; one whose target is pc itself is stepped from
  // where it stands.
  thread->set_step_mode(2);
  if (target == pc.low_word()) {
    thread->single_step_from_pc(2, nullptr);
    return;
  }
  patch_manager()->add_patch(Patch_Manager::in_range, Unsigned_Bits(target));
  thread->freeze_other_threads();
  thread->resume();
}

void CmdT_Step::at_in_range(Thread *thread) {
  patch_manager()->drop_transient(0);
  if (thread->step_mode() == 3) {
    stepping_thread_ = nullptr;
    thread->release_frozen_threads();
    thread->step_over(2, nullptr);
    return;
  }
  thread->single_step_from_pc(2, nullptr);
}

void CmdT_Step::at_control(Thread *thread) {
  patch_manager()->drop_transient(0);
  stepping_thread_ = nullptr;
  thread->step_return_frames(1);
}
