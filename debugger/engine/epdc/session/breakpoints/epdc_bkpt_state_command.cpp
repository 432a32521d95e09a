/*
 * Clears, enables or disables one breakpoint, or with identifier 0 all those without a follow-up
 * script. The request code decides which, so one class serves several requests. The constructor
 * first gathers the breakpoints concerned and then acts on them; build_reply adds a text for a
 * nonzero return code.
 */
#include "epdc/breakpoints/epdc_bkpt_state_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/program/epdc_model.hpp"

#include <vector>

EPDC_Bkpt_State_Command::EPDC_Bkpt_State_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Message_Command(model, request.peek_code()) {
  request.seek_body();
  // A request cut short must not read as identifier 0, every breakpoint.
  if (request.length() < request.position() + 4) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  uint32_t identifier = request.get_u32();
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  // Gathered first because clearing takes breakpoints out of the table, which must not happen
  // while its own list is being walked.
  std::vector<EPDC_Breakpoint *> chosen;
  chosen.reserve(8);
  if (identifier == 0) {
    // The engine's own breakpoints carry a follow-up script.
    for (EPDC_Breakpoint *breakpoint : table->breakpoints())
      if (breakpoint->actions().empty())
        chosen.push_back(breakpoint);
  } else if (EPDC_Breakpoint *breakpoint = table->find(identifier)) {
    // A breakpoint named by its identifier is taken as it is; the test for a script applies to
    // identifier 0 only.
    chosen.push_back(breakpoint);
  } else {
    set_return_code(EPDC_RC_NO_BREAKPOINT);
    finish();
    return;
  }
  for (auto at = chosen.rbegin(); at != chosen.rend(); ++at) {
    EPDC_Breakpoint *breakpoint = *at;
    switch (request_code()) {
    case EPDC_BKPT_CLEAR:
      table->remove(breakpoint);
      break;
    case EPDC_BKPT_ENABLE:
      // A change is noted only if the breakpoint was disabled and enabling it worked. One that is
      // already enabled is left alone.
      if ((breakpoint->state() & EPDC_Breakpoint::disabled) != 0 && breakpoint->enable())
        table->note_change(breakpoint);
      break;
    // Every code other than clear and enable disables. A refusal is reported for type 6 only, and
    // the loop still goes on to the remaining breakpoints, so some may be disabled although the
    // reply carries an error.
    default:
      if ((breakpoint->state() & EPDC_Breakpoint::disabled) == 0) {
        if (breakpoint->disable())
          table->note_change(breakpoint);
        else if (breakpoint->type() == 6)
          set_return_code(EPDC_RC_NOT_SUPPORTED);
      }
      break;
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Bkpt_State_Command::build_reply() {
  if (return_code() != 0 && message_.isEmpty())
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message_, return_code() == EPDC_RC_NO_BREAKPOINT   ? 133
                                 : return_code() == EPDC_RC_NOT_SUPPORTED ? 175
                                                                          : 139);
  return EPDC_Message_Command::build_reply();
}

std::unique_ptr<EPDC_Command> make_bkpt_state_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Bkpt_State_Command>(request, model);
}
