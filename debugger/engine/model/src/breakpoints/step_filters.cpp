/*
 * Decides, when a shared event fires, whether a breakpoint should be hit, and passes a value to or
 * from the debuggee through a cell. A return of 0 makes the location skip the breakpoint.
 */
#include "model/breakpoints/step_filters.hpp"

#include "idsl/location.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/program/epdc_program.hpp"
#include "model/storage/debuggee_word.hpp"
#include "program/program_thread.hpp"

namespace {

bool owns(Program_Thread *thread) { return thread != nullptr && thread->owns_hit(); }

bool stepping_action(uint32_t type) { return type >= 1 && type <= 4; }

} // namespace

void Step_Filter::write_cell(uint32_t value) {
  // A debuggee that cannot take the value is left as it is.
  if (cell_ != nullptr)
    write_debuggee_word(*cell_, value);
}

uint32_t Step_Kind_Filter::stop_here(EPDC_Breakpoint *) {
  // The action thread is asked first. If it owns the hit with action type 7, the result is 1 but
  // the cell gets 0; with type 2 both are 1.
  bool action_claims = owns(program()->action_thread());
  bool step_claims = !action_claims && owns(program()->step_thread());
  bool relevant = action_claims || step_claims;
  write_cell(step_claims || (action_claims && stepping_action(program()->action_type())) ? 1 : 0);
  return relevant ? 1 : 0;
}

uint32_t Step_Thread_Filter::stop_here(EPDC_Breakpoint *) {
  bool relevant;
  // When the action thread owns the hit, the step thread is not consulted: action type 2 then
  // gives 0 for both the cell and the result.
  if (owns(program()->action_thread()))
    relevant = program()->action_type() == 1 || program()->action_type() == 3;
  else
    relevant = owns(program()->step_thread());
  write_cell(relevant ? 1 : 0);
  return relevant ? 1 : 0;
}

uint32_t Step_Script_Filter::stop_here(EPDC_Breakpoint *) {
  if (cell() == nullptr || owner_ == nullptr)
    return 1;
  Follow_Up_Script &script = owner_->actions();
  // Entries after the first are cut off, so pairs added by earlier hits do not pile up.
  if (script.size() > 1)
    script.resize(1);
  uint32_t word = 0;
  read_debuggee_word(*cell(), word);
  if (word == 0) {
    script.push_back({1, nullptr});
    script.push_back({4, nullptr});
  } else {
    script.push_back({2, nullptr});
    script.push_back({10, nullptr});
  }
  return 1;
}
