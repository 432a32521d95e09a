/*
 * Sets up a breakpoint that watches storage in the debuggee. The constructor resolves the thread,
 * evaluates the request's expression to an address, makes a watch event for it, then binds and
 * settles the breakpoint. A step that fails sets a result and returns, which leaves the breakpoint
 * unplanted. A result can also be set on a breakpoint that is planted, as for an address inside a
 * stack frame.
 */
#include "model/breakpoints/epdc_watch_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "idsl/location.hpp"
#include "idsl/thread.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program/watch_event.hpp"

namespace {

constexpr uint16_t thread_refused = 10;
constexpr uint16_t conflicting = 11;
// A walk deeper than this is taken as broken.
constexpr uint32_t frame_limit = 4096;

// Whether ADDRESS lies in the stack area of one of the thread's frames.
bool in_a_stack_frame(Thread *thread, const Unsigned_Bits &address) {
  if (thread == nullptr)
    return false;
  const uint32_t wanted = address.low_word();
  for (uint32_t index = 0; index < frame_limit; ++index) {
    Stack_Frame frame;
    // A nonzero return ends the walk, while a frame without a base is only skipped.
    if (thread->get_frame(frame, index) != 0)
      return false;
    if (frame.frame_base() == nullptr)
      continue;
    const uint32_t low = frame.frame_base()->address().low_word();
    // The sum is taken in 64 bits so that a frame at the top of the 32-bit range does not wrap.
    // With a base of 0x1000 and a frame word of 0x40, 0x103F is inside and 0x1040 is not.
    if (wanted >= low && uint64_t(wanted) < uint64_t(low) + frame.frame_word())
      return true;
  }
  return false;
}

} // namespace

EPDC_Watch_Breakpoint::EPDC_Watch_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                             uint32_t identifier, EPDC_Breakpoint_Table *table,
                                             EPDC_Model *model)
    : Event_Breakpoint(std::move(request), identifier, table, model, 6) {
  Engine_Breakpoint_Request &r = *this->request();
  EPDC_Program *program = model->program();
  EPDC_Thread *found = r.thread_id != 0 ? program->find_thread(r.thread_id) : nullptr;
  if (r.thread_id != 0 && found == nullptr) {
    set_result(EPDC_RC_NOT_SUPPORTED);
    return;
  }
  Program_Thread *event_thread = found != nullptr ? found->controller() : nullptr;
  // With no thread named in the request, the expression is evaluated on the current thread, but
  // event_thread stays null and the event is not tied to that thread.
  EPDC_Thread *evaluating = found != nullptr ? found : program->current_thread();
  IString text;
  if (evaluate(text, evaluating) != 0) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  std::unique_ptr<Location> address = model->query_debuggee(address_digits(text), 0);
  if (address == nullptr) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  Program_Process *debuggee = model->debuggee();
  Debuggee_Program *owner = debuggee != nullptr ? debuggee->program() : nullptr;
  // The starting value matches neither refusal code, so with no owner the checks below end in
  // EPDC_RC_NOT_EVALUATED.
  uint16_t code = 1;
  Trigger *made = nullptr;
  if (owner != nullptr)
    made = owner->add_watch_event(code, address.get(), r.extra_word, event_thread, r.reserved_2,
                                  r.hit_from, r.hit_to, r.hit_every);
  location_record().owner = r.thread_id;
  if (made != nullptr) {
    // With no event thread to test, the debuggee's first thread is used instead. A match only sets
    // the result; the event is kept and still settled below.
    Thread *tested = event_thread != nullptr ? event_thread->thread() : nullptr;
    if (tested == nullptr && debuggee != nullptr && !debuggee->threads().empty() &&
        debuggee->threads().front() != nullptr)
      tested = debuggee->threads().front()->thread();
    if (in_a_stack_frame(tested, address->address()))
      set_result(EPDC_RC_IN_STACK_FRAME);
  }
  if (code == thread_refused) {
    set_result(EPDC_RC_NOT_SUPPORTED);
  } else if (code == conflicting) {
    set_result(EPDC_RC_CONFLICTS);
  } else if (made == nullptr) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  if (made == nullptr)
    return;
  for (const auto &thread : program->threads())
    if (thread != nullptr)
      thread->refresh();
  bind_to(model->part_table()->find_part_by_address(address->address()), nullptr);
  settle(made);
}

EPDC_Watch_Breakpoint::~EPDC_Watch_Breakpoint() = default;

IString &EPDC_Watch_Breakpoint::address_text(IString &text) {
  // The cast also yields null when there is no event, and text is then left as it came.
  if (auto *watch = dynamic_cast<Watch_Event *>(event()))
    watch->address().to_text(text);
  return text;
}

uint32_t EPDC_Watch_Breakpoint::evaluate(IString &text, EPDC_Thread *thread) {
  EPDC_Monitor_Table *monitors = model()->monitor_table();
  if (monitors == nullptr)
    return EPDC_RC_NOT_EVALUATED;
  // The place comes from the program's current thread, not from the thread argument. With no
  // current thread it keeps zeros for part, file and line.
  EPDC_Location place{1, 0, 0, 0};
  if (EPDC_Thread *current = model()->program()->current_thread()) {
    const Location_Record &stop = current->location();
    place = EPDC_Location{1, stop.part, stop.file, stop.source_line};
  }
  // The second text names the storage when there is one.
  const IString &expression = request()->text_5.isEmpty() ? request()->text_1 : request()->text_5;
  std::unique_ptr<Evaluated_Expression> context;
  IString error;
  const uint32_t code =
      monitors->evaluate_address(text, expression, place, context, thread, error, nullptr);
  // An empty text counts as a failure even when the code is 0, and the caller sees one failure
  // code for both.
  return code != 0 || text.isEmpty() ? EPDC_RC_NOT_EVALUATED : EPDC_RC_OK;
}

std::unique_ptr<Evaluated_Expression> EPDC_Watch_Breakpoint::resolve_address(uint32_t &,
                                                                             IString &) {
  return nullptr;
}
