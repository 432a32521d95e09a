#include "epdc/registers/epdc_registers_details_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/thread.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

#include <vector>

EPDC_Registers_Details_Command::EPDC_Registers_Details_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_REGISTERS_DETAILS_GET) {
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Registers_Details_Command::build_reply() {
  // The machine is reached through the current thread; without one there
  // are no machine groups.
  std::vector<const HSL_Register_Group *> groups;
  EPDC_Thread *current = model()->program()->current_thread();
  Thread *debuggee = current == nullptr || current->controller() == nullptr
                         ? nullptr
                         : current->controller()->thread();
  HSL_Machine *machine = debuggee == nullptr ? nullptr : debuggee->machine_description();
  if (const auto *all = machine == nullptr ? nullptr : machine->register_groups())
    for (const auto &group : *all)
      groups.push_back(group.get());
  const std::vector<const HSL_Register_Group *> &defaults = session()->register_groups();
  const auto g = uint32_t(groups.size());
  const auto n = uint32_t(defaults.size());

  std::vector<IString> names;
  uint32_t length = 24 + 12 + 4 * n + 8 * g;
  for (uint32_t i = g; i-- > 0;) {
    names.emplace_back(std::string(groups[i]->name()));
    length += 2 + text_wire_length(names.back());
  }
  set_reply_length(length);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  const uint32_t table_at = 36 + 4 * n;
  reply->put_u32(g);
  reply->put_u32(table_at);
  reply->put_u32(n);
  for (uint32_t i = n; i-- > 0;)
    reply->put_u32(defaults[i]->number() + 1);
  uint32_t name_at = table_at + 8 * g;
  for (uint32_t k = 0; k < g; ++k) {
    reply->put_u32(groups[g - 1 - k]->number() + 1);
    reply->put_u32(name_at);
    name_at += 2 + text_wire_length(names[k]);
  }
  for (const IString &name : names)
    reply->put_string(name);
  return reply;
}

std::unique_ptr<EPDC_Command> make_registers_details_command(EPDC_Stream &request,
                                                             EPDC_Model *model) {
  return std::make_unique<EPDC_Registers_Details_Command>(request, model);
}
