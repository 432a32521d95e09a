/*
 * Carries out the run and step requests of the front end, one class for each kind of run.
 * perform() checks the thread, the view and whether something can run, leaves a script with the
 * program where a step may need several runs, and then starts the debuggee through the thread or
 * its process. Failures are kept as a return code with an optional message number, which
 * message_number() turns into the text to show. The stop itself comes back later through
 * EPDC_Program, except for actions that end in place.
 */
#include "model/program/epdc_run_action.hpp"

#include "codec/epdc_return_codes.hpp"
#include "idsl/thread.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"

namespace {

bool runnable(uint8_t state) { return state == 1 || state == 2 || state == 5; }

// The action type of the exception dialog's answer that examines.
constexpr uint32_t examine_type = 11;

} // namespace

// The view is copied because check_step may change it, while location_ keeps what was asked for.
EPDC_Run_Action::EPDC_Run_Action(EPDC_Program *program, Program_Thread *thread,
                                 const EPDC_Location &location)
    : program_(program), location_(location), thread_(thread), view_(location.view_kind) {}

EPDC_Run_Action::~EPDC_Run_Action() = default;

// A message set by fail() goes before the one that belongs to the return code. Codes not listed,
// success among them, give 0 for no message.
uint32_t EPDC_Run_Action::message_number() const {
  if (message_ != 0)
    return message_;
  switch (result_) {
  case EPDC_RC_FAILED:
    return 159;
  case EPDC_RC_NO_PART:
    return 131;
  case EPDC_RC_NOT_FOUND:
    return 147;
  case EPDC_RC_BAD_VIEW:
    return 130;
  case EPDC_RC_NOT_RUNNABLE:
    return 129;
  case EPDC_RC_NO_EVENT:
    return 132;
  case EPDC_RC_NO_THREAD:
    return 135;
  case EPDC_RC_NOT_EVALUATED:
    return 158;
  default:
    return 0;
  }
}

bool EPDC_Run_Action::check_thread() {
  if (thread_ != nullptr)
    return true;
  fail(EPDC_RC_NO_THREAD);
  return false;
}

bool EPDC_Run_Action::check_step() {
  if (!check_thread())
    return false;
  uint8_t state = thread_->state();
  position_ = thread_->current_position();
  // With no known line a source step is not possible, so it becomes a step in view 2. After a
  // successful check, view 1 therefore guarantees a position, and the steps below dereference it
  // without a test.
  if (position_ == nullptr && view_ == 1)
    view_ = 2;
  if (!runnable(state) || thread_->run_permission() != 1)
    fail(EPDC_RC_NOT_RUNNABLE);
  if (view_ < 1 || view_ > 3)
    fail(EPDC_RC_BAD_VIEW);
  return result_ == EPDC_RC_OK;
}

// It is enough that one thread of the program can run; that need not be the thread of this action.
bool EPDC_Run_Action::check_run() {
  if (thread_ == nullptr) {
    fail(EPDC_RC_NOT_RUNNABLE);
    return false;
  }
  for (const auto &thread : program_->threads())
    if (thread != nullptr && runnable(thread->controller()->state()) &&
        thread->controller()->run_permission() == 1)
      return true;
  fail(EPDC_RC_NOT_RUNNABLE);
  return false;
}

// Only the answer 15 counts as a failure here. Callers that care about other answers test them on
// their own, as Kind4_Step_Action does with 1.
void EPDC_Run_Action::take_answer(uint16_t answer) {
  if (answer == 15)
    fail(EPDC_RC_FAILED, 237);
}

void Kind1_Step_Action::perform() {
  if (!check_step())
    return;
  // Where inlined calls begin that the thread has not entered, a step into
  // enters the outermost of them: the thread stops where it stands.
  if (view_ == 1 && thread_->enter_inlined()) {
    done_in_place_ = true;
    program_->stop_in_place(program_->thread_of_controller(thread_));
    return;
  }
  // Before the start the thread stands where no line is known, and in step mode 1 it would run
  // on through all code without line data, to the program's end: it steps one instruction.
  if (position_ == nullptr && program_->model()->start_pending()) {
    take_answer(thread_->instruction_step(2));
    return;
  }
  program_->set_step_thread(thread_);
  // Step 9 makes run_script ask the thread at its next stop whether the step is over, and continue
  // it if not. The script is in place before the run starts, because the stop looks for it.
  program_->set_script({{9, nullptr}});
  program_->set_step(0, 0, thread_);
  take_answer(thread_->run_in_line_ranges(view_ == 1 ? position_.get() : nullptr, 1));
}

void Kind2_Step_Action::perform() {
  if (!check_step())
    return;
  // The source view steps by line and may need several runs, hence the script. In the other views
  // one instruction is stepped and the first stop is the end. Kind3_Step_Action works the same way
  // with 2 in place of 3.
  if (view_ == 1) {
    program_->set_script({{9, nullptr}});
    program_->set_step(0, 0, thread_);
    thread_->step_from(*position_, 3);
    return;
  }
  take_answer(thread_->instruction_step(3));
}

void Kind3_Step_Action::perform() {
  if (!check_step())
    return;
  if (view_ == 1) {
    program_->set_script({{9, nullptr}});
    program_->set_step(0, 0, thread_);
    thread_->step_from(*position_, 2);
    return;
  }
  take_answer(thread_->instruction_step(2));
}

void Kind4_Step_Action::perform() {
  if (!check_step())
    return;
  // Asked at the stop: a return into inlined code the call was made from
  // runs on out of it.
  program_->set_script({{9, nullptr}});
  program_->set_step(0, 0, thread_);
  uint16_t answer = thread_->step_with_word(word_);
  // No step is under way after such an answer. A script left behind would be taken up at some
  // later stop that has nothing to do with it.
  if (answer != 0)
    program_->set_script({});
  if (answer == 1)
    fail(EPDC_RC_FAILED);
  take_answer(answer);
}

void Run_All_Action::perform() {
  check_thread();
  // The result of check_thread is put aside, so a missing thread is answered by check_run with
  // EPDC_RC_NOT_RUNNABLE, message 129 instead of 135.
  result_ = EPDC_RC_OK;
  if (!check_run())
    return;
  // The answer that examines an exception keeps the thread where the
  // exception stopped it, the exception still to be passed on when it runs.
  Thread::Exception_Place place;
  if (program_->action_type() == examine_type && thread_->thread() != nullptr &&
      thread_->thread()->exception_place(place)) {
    done_in_place_ = true;
    // Set before the stop is reported: stopped() fills the text only when it is empty, so the
    // exception's description stays.
    program_->set_stop_text(program_->exception_text());
    program_->stop_in_place(program_->thread_of_controller(thread_));
    return;
  }
  Program_Process *process = thread_->process();
  if (process != nullptr)
    take_answer(process->run_all());
}

void Kind6_Run_Action::perform() {
  if (!check_thread())
    return;
  program_->clear_report();
  take_answer(thread_->continue_run());
}

void Kind10_Run_Action::perform() {
  if (!check_thread())
    return;
  take_answer(thread_->run_type10());
}

// Continues the thread as soon as the action is made; perform() then starts the run of the given
// type on the process. Whoever makes this object must be ready for the debuggee to run.
Process_Run_Action::Process_Run_Action(EPDC_Program *program, Program_Thread *thread,
                                       const EPDC_Location &location, uint8_t type)
    : EPDC_Run_Action(program, thread, location), type_(type) {
  if (!check_thread())
    return;
  program_->clear_report();
  take_answer(thread_->continue_run());
}

void Process_Run_Action::perform() {
  if (!check_thread())
    return;
  program_->clear_report();
  if (Program_Process *process = thread_->process())
    take_answer(process->run_type(type_));
}

// The temporary breakpoints live as long as the action, so it has to be kept until the run has
// stopped. Destroying it earlier would take the targets away from under the run.
Location_Action::~Location_Action() {
  Program_Process *debuggee = program_->model()->debuggee();
  if (debuggee == nullptr)
    return;
  for (size_t i = breakpoints_.size(); i-- > 0;)
    debuggee->remove_breakpoint(breakpoints_[i]);
}

// Type 7 moves the thread to the target without running it; type 8 sets temporary breakpoints at
// the target and runs.
void Location_Action::perform() {
  if (!check_step() || !check_run())
    return;
  EPDC_Model *model = program_->model();
  EPDC_Part *part = model->part_table()->find_part_by_id(location_.part);
  // A target part that is not known gets an answer of its own.
  if (part == nullptr) {
    fail(EPDC_RC_NOT_FOUND, 147);
    return;
  }
  std::vector<Unsigned_Bits> candidates;
  std::vector<Unsigned_Bits> targets;
  // The view asked for is used, not view_: a thread that stands where no line is known can still
  // be sent to a source line.
  uint32_t view = location_.view_kind;
  if (view >= 1 && view <= 3) {
    if (!part->line_addresses(view, location_.file, location_.line, candidates)) {
      fail(EPDC_RC_NOT_FOUND);
      return;
    }
  }
  if (view == 1 && !candidates.empty()) {
    // One line may have code at several addresses. A run stops at whichever is reached first, so
    // it takes them all, while a jump needs exactly one.
    if (type_ == 8) {
      targets = candidates;
    } else {
      EPDC_Entry *first = part->entry_at_address(candidates.front());
      bool one_function = true;
      for (const Unsigned_Bits &address : candidates)
        one_function = one_function && part->entry_at_address(address) == first;
      // If the addresses belong to one function, the first is the start of the line. Otherwise the
      // thread may only move within the function it is in; a line with code in functions A and B
      // takes B's address when the thread stands in B, and fails with 177 when it stands in
      // neither.
      if (one_function) {
        targets.push_back(candidates.front());
      } else {
        EPDC_Entry *current = part->entry_at_address(thread_->current_address());
        for (const Unsigned_Bits &address : candidates)
          if (current != nullptr && part->entry_at_address(address) == current) {
            targets.push_back(address);
            break;
          }
        if (targets.empty()) {
          fail(EPDC_RC_NO_EVENT, 177);
          return;
        }
      }
    }
  } else if ((view == 2 || view == 3) && !candidates.empty()) {
    targets.push_back(candidates.front());
  }
  if (targets.empty()) {
    if (result_ == EPDC_RC_OK)
      fail(EPDC_RC_NO_EVENT, 132);
    return;
  }
  if (type_ == 7) {
    if (thread_->set_next_instruction(targets.front()) == 15)
      fail(EPDC_RC_NOT_EVALUATED, 237);
    return;
  }
  Program_Process *debuggee = model->debuggee();
  for (const Unsigned_Bits &address : targets)
    if (debuggee != nullptr)
      if (Temporary_Breakpoint *breakpoint = debuggee->temporary_breakpoint(address))
        breakpoints_.push_back(breakpoint);
  // Some targets may get no breakpoint as long as one does. With none at all the run would have
  // nothing to stop it, so it is refused.
  if (breakpoints_.empty()) {
    fail(EPDC_RC_NOT_EVALUATED, 237);
    return;
  }
  take_answer(thread_->resume());
}
