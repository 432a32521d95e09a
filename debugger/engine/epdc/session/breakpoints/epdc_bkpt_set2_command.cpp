/*
 * Carries out a front end's request for a breakpoint of type 5 or 6. The constructor does the
 * whole job: it reads the fields, settles the identifier, has a maker build the breakpoint, and
 * then gives it to the model's breakpoint table or drops it. The return code left there steers
 * build_reply, which looks up a message text when the constructor stored none.
 */
#include "epdc/breakpoints/epdc_bkpt_set2_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/breakpoint_request.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/epdc_load_breakpoint.hpp"
#include "model/breakpoints/epdc_watch_breakpoint.hpp"
#include "model/program/epdc_model.hpp"

#include <map>

namespace {

// The storage-change and load breakpoints, made from the front end's request.
template <typename Kind>
std::unique_ptr<EPDC_Breakpoint> make_watch(const Breakpoint_Request &request, uint32_t identifier,
                                            EPDC_Breakpoint_Table *table, uint32_t &result,
                                            IString &error) {
  auto made = std::make_unique<Kind>(std::make_unique<Front_End_Request>(request), identifier,
                                     table, table->model());
  result = made->result();
  error = made->message();
  return made;
}

// One table for the process, built on first use, so a maker set through set_breakpoint_maker
// serves all later requests. The constructor looks up types 5 and 6 only; a maker stored under
// another type is never reached.
std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> &makers() {
  static std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> table = {
      {5, make_watch<EPDC_Load_Breakpoint>}, {6, make_watch<EPDC_Watch_Breakpoint>}};
  return table;
}

uint32_t message_number(uint32_t return_code) {
  switch (return_code) {
  case EPDC_RC_CONFLICTS:
    return 163;
  case EPDC_RC_NOT_SUPPORTED:
    return 175;
  case EPDC_RC_NOT_EVALUATED:
    return 158;
  case EPDC_RC_IN_STACK_FRAME:
    return 150;
  case EPDC_RC_NO_LOCATION:
    return 152;
  case EPDC_RC_NOT_ON_PATH:
    return 238;
  default:
    return 139;
  }
}

} // namespace

void EPDC_Bkpt_Set2_Command::set_breakpoint_maker(uint16_t kind,
                                                  EPDC_Bkpt_Set_Command::Breakpoint_Maker maker) {
  ::set_breakpoint_maker(makers(), kind, std::move(maker));
}

EPDC_Bkpt_Set2_Command::EPDC_Bkpt_Set2_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Message_Command(model, EPDC_BKPT_SET2) {
  const Breakpoint_Request fields(request, EPDC_BKPT_SET2);
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  // A new breakpoint takes the number after the last. With 7 as the last, a request of set kind 3
  // for target 4 reuses 4 if the table has it, and gets 8 if not.
  uint32_t identifier = table->last_identifier() + 1;
  EPDC_Breakpoint *old = fields.set_kind == 3 ? table->find(fields.target_id) : nullptr;
  if (old != nullptr) {
    identifier = fields.target_id;
    if (fields.bkpt_type == 6)
      old->enable();
  }
  auto maker = (fields.bkpt_type == 5 || fields.bkpt_type == 6) ? makers().find(fields.bkpt_type)
                                                                : makers().end();
  if (maker == makers().end()) {
    set_return_code(EPDC_RC_NOT_SUPPORTED);
    finish();
    return;
  }
  // Starts as a failure, so a maker that returns without setting the result does not count as a
  // success.
  uint32_t result = EPDC_RC_FAILED;
  IString error;
  std::unique_ptr<EPDC_Breakpoint> breakpoint =
      maker->second(fields, identifier, table, result, error);
  // A maker may return null along with an accepting code. Turning that into a failure keeps a null
  // pointer out of the table.
  if (breakpoint == nullptr &&
      (result == 0 || result == EPDC_RC_IN_STACK_FRAME || result == EPDC_RC_NOT_ON_PATH))
    result = EPDC_RC_FAILED;
  set_return_code(result);
  if (result == EPDC_RC_NOT_EVALUATED)
    message_ = error;
  // Two nonzero codes also accept the breakpoint. They stay in the reply as the return code, and
  // build_reply adds message 150 or 238 to them.
  if (result == 0 || result == EPDC_RC_IN_STACK_FRAME || result == EPDC_RC_NOT_ON_PATH) {
    // Replaces the breakpoint of the same identifier, or appends it.
    table->add_or_replace(std::move(breakpoint));
  } else {
    if (fields.bkpt_type == 6 && old != nullptr)
      old->disable();
    breakpoint.reset();
  }
  finish();
}

// Only EPDC_RC_NOT_EVALUATED brings the maker's own text along; other nonzero codes get theirs
// here by number. Without OS services the message stays empty.
std::unique_ptr<EPDC_Stream> EPDC_Bkpt_Set2_Command::build_reply() {
  if (return_code() != 0 && message_.isEmpty())
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message_, message_number(return_code()));
  return EPDC_Message_Command::build_reply();
}

std::unique_ptr<EPDC_Command> make_bkpt_set2_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Bkpt_Set2_Command>(request, model);
}
