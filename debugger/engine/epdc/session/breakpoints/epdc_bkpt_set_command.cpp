/*
 * Carries out a front end's request for a line, address or code breakpoint. The constructor checks
 * the hit counts, picks the identifier, and calls the maker registered for the location type; a
 * result of 0 sends the breakpoint to the table, and any other result drops it and keeps the
 * maker's text. build_reply then sizes the reply by whether there is a message to send. It also
 * defines the helper through which both set commands change their maker tables.
 */
#include "epdc/breakpoints/epdc_bkpt_set_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/breakpoint_request.hpp"
#include "model/breakpoints/epdc_address_breakpoint.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/epdc_code_breakpoint.hpp"
#include "model/breakpoints/epdc_line_breakpoint.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "model/program/epdc_model.hpp"

#include <map>

namespace {

// Apart from make_event because this constructor takes a fifth argument, passed as null here.
std::unique_ptr<EPDC_Breakpoint> make_code(const Breakpoint_Request &request, uint32_t identifier,
                                           EPDC_Breakpoint_Table *table, uint32_t &result,
                                           IString &error) {
  auto made = std::make_unique<EPDC_Code_Breakpoint>(std::make_unique<Front_End_Request>(request),
                                                     identifier, table, table->model(), nullptr);
  result = made->result();
  error = made->message();
  return made;
}

// The object comes back even when its result is an error. The caller reads the result and decides
// whether the table gets it or it is destroyed.
template <typename Kind>
std::unique_ptr<EPDC_Breakpoint> make_event(const Breakpoint_Request &request, uint32_t identifier,
                                            EPDC_Breakpoint_Table *table, uint32_t &result,
                                            IString &error) {
  auto made = std::make_unique<Kind>(std::make_unique<Front_End_Request>(request), identifier,
                                     table, table->model());
  result = made->result();
  error = made->message();
  return made;
}

// Kept apart from the table of the same name behind EPDC_Bkpt_Set2_Command, so a maker set here
// does not affect types 5 and 6 there.
std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> &makers() {
  static std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> table = {
      {0, make_event<EPDC_Line_Breakpoint>},
      {1, make_event<EPDC_Address_Breakpoint>},
      {2, make_code}};
  return table;
}

uint32_t message_number(uint32_t return_code) {
  switch (return_code) {
  case EPDC_RC_NO_EVENT:
    return 132;
  case EPDC_RC_NOT_EVALUATED:
    return 158;
  case EPDC_RC_ZERO_START_COUNT:
    return 191;
  case EPDC_RC_START_AFTER_END:
    return 192;
  case EPDC_RC_ZERO_FREQUENCY:
    return 193;
  default:
    return 139;
  }
}

} // namespace

// An empty maker removes the type, after which requests for it end in EPDC_RC_NOT_SUPPORTED. Any
// other maker replaces the one stored for the type.
void set_breakpoint_maker(std::map<uint16_t, EPDC_Bkpt_Set_Command::Breakpoint_Maker> &makers,
                          uint16_t type, EPDC_Bkpt_Set_Command::Breakpoint_Maker maker) {
  if (maker)
    makers[type] = std::move(maker);
  else
    makers.erase(type);
}

void EPDC_Bkpt_Set_Command::set_breakpoint_maker(uint16_t location_type, Breakpoint_Maker maker) {
  ::set_breakpoint_maker(makers(), location_type, std::move(maker));
}

EPDC_Bkpt_Set_Command::EPDC_Bkpt_Set_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_BKPT_SET) {
  set_reply_length(28);
  const Breakpoint_Request fields(request, EPDC_BKPT_SET);
  // The first check that fails gives the code. An upper count of 0 means no upper limit: from 5 to
  // 3 is refused as start after end, while from 5 to 0 passes.
  if (fields.hit_from == 0)
    set_return_code(EPDC_RC_ZERO_START_COUNT);
  else if (fields.hit_to != 0 && fields.hit_from > fields.hit_to)
    set_return_code(EPDC_RC_START_AFTER_END);
  else if (fields.hit_every == 0)
    set_return_code(EPDC_RC_ZERO_FREQUENCY);
  // Bad counts end the request before a maker runs, so the table is left as it was.
  if (return_code() != 0) {
    finish();
    return;
  }
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  // Set kind 3 reuses the target's identifier, which makes add_or_replace replace that breakpoint.
  // If the target is not in the table, the request is handled as a new breakpoint with the next
  // number.
  uint32_t identifier = table->last_identifier() + 1;
  if (fields.set_kind == 3 && table->find(fields.target_id) != nullptr)
    identifier = fields.target_id;
  auto maker = makers().find(fields.bkpt_type);
  if (maker == makers().end()) {
    set_return_code(EPDC_RC_NOT_SUPPORTED);
    finish();
    return;
  }
  uint32_t result = EPDC_RC_FAILED;
  IString error;
  std::unique_ptr<EPDC_Breakpoint> breakpoint =
      maker->second(fields, identifier, table, result, error);
  // Guards against a maker that reports success but returns null, which would otherwise reach the
  // table.
  if (breakpoint == nullptr && result == 0)
    result = EPDC_RC_FAILED;
  set_return_code(result);
  if (result == 0) {
    // Replaces the breakpoint of the same identifier, or appends it as the
    // next one.
    table->add_or_replace(std::move(breakpoint));
  } else {
    // May be empty; build_reply then looks up a text by the return code.
    message_ = error;
    breakpoint.reset();
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Bkpt_Set_Command::build_reply() {
  // EPDC_RC_AMBIGUOUS is a warning without message.
  if (return_code() != 0 && return_code() != EPDC_RC_AMBIGUOUS && message_.isEmpty())
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message_, message_number(return_code()));
  // The length has to be known before the reply stream is made. A text of wire length 10 gives 28
  // + 2 + 10 = 40 bytes with the message at offset 28; without a message the reply is 28 bytes and
  // the offset is 0. An ambiguous result stays at 28 even if the maker left a text.
  set_reply_length(message_.isEmpty() || return_code() == EPDC_RC_AMBIGUOUS
                       ? 28
                       : 28 + 2 + text_wire_length(message_));
  set_message_offset(reply_length() == 28 ? 0 : 28);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(0);
  if (reply_length() != 28)
    reply->put_string(message_);
  return reply;
}

std::unique_ptr<EPDC_Command> make_bkpt_set_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Bkpt_Set_Command>(request, model);
}
