/*
 * Applies the front end's two breakpoint switches, automatic entries and entry setting, from one
 * settings word. The constructor brings the breakpoint table in line with each bit and records the
 * bit in the session's capabilities, if there are any; the reply is just a header. A word of
 * 0x28000000 turns both on.
 */
#include "epdc/breakpoints/epdc_bkpt_settings_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/program/epdc_model.hpp"

namespace {

constexpr uint32_t automatic_bit = 0x20000000;
constexpr uint32_t entry_bit = 0x08000000;

} // namespace

EPDC_Bkpt_Settings_Command::EPDC_Bkpt_Settings_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_BKPT_SETTINGS) {
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  request.seek_body();
  // A request cut short before its word changes nothing.
  if (request.length() < request.position() + 4) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  uint32_t settings = request.get_u32_second();
  // Acts only on a change between 0 and 1. Sending the same setting again neither sets the module
  // breakpoints twice nor removes anything.
  if ((settings & automatic_bit) != 0) {
    if (table->automatic_entries() == 0) {
      table->set_automatic_entries(1);
      table->module_breakpoints(nullptr);
    }
  } else if (table->automatic_entries() == 1) {
    table->set_automatic_entries(0);
    table->remove_automatic();
  }
  Engine_Capabilities *capabilities = session()->capabilities();
  // The word keeps the masked bit itself, 0x20000000 or 0, not a 1.
  if (capabilities != nullptr)
    capabilities->set_setting_word(1, settings & automatic_bit);
  // Unlike the automatic entries, this call is made on every request, whether or not the bit has
  // changed.
  if ((settings & entry_bit) != 0)
    table->entry_setting_on();
  else
    table->entry_setting_off();
  if (capabilities != nullptr)
    capabilities->set_setting_word(2, settings & entry_bit);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Bkpt_Settings_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_bkpt_settings_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Bkpt_Settings_Command>(request, model);
}
