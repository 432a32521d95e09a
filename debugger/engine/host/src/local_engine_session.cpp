#include "host/local_engine_session.hpp"

#include "codec/epdc_wire_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "host/local_dispatcher.hpp"
#include "model/program/program_loader.hpp"

#include <win32/process.h>
#include <win32/sync.h>

#include <cstring>
#include <string>

namespace {

constexpr uint32_t stack_column_table[8][5] = {
    {165, 0, 0, 1, 0}, {166, 1, 1, 1, 1}, {167, 2, 1, 1, 1}, {168, 3, 2, 2, 0},
    {169, 4, 0, 0, 0}, {170, 5, 0, 0, 0}, {171, 6, 0, 0, 0}, {172, 7, 0, 2, 0},
};

constexpr uint32_t process_column_table[4][4] = {
    {190, 8, 0, 0}, {182, 0, 2, 2}, {184, 2, 0, 1}, {183, 3, 2, 2}};

// A decimal option made only of digits, or nothing.
bool digits_value(const std::optional<IString> &text, uint32_t &value) {
  if (!text || text->isEmpty() || text->length() > 9)
    return false;
  for (char c : text->str())
    if (c < '0' || c > '9')
      return false;
  value = static_cast<uint32_t>(std::stoul(text->str()));
  return true;
}

} // namespace

Local_Engine_Session::Local_Engine_Session(uint32_t level,
                                           uint16_t platform_code,
                                           Program_Model_Root *root,
                                           Request_Queue *queue, bool mode5)
    : Engine_Session(level, platform_code, root, queue) {
  std::memcpy(stack_columns_, stack_column_table, sizeof stack_columns_);
  auto caps = std::make_unique<Engine_Capabilities>(this, platform_code, mode5);
  caps->stored_fct_word(2) =
      (caps->stored_fct_word(2) & ~0x28000000u) | 0x00800000u;
  caps->stored_fct_word(3) |= 0x0E400000u;
  caps->stored_fct_word(4) &= ~0x60070000u;
  caps->stored_fct_word(8) |= 0x00800000u;
  caps->stored_fct_word(10) &= ~0x80000000u;
  set_capabilities(std::move(caps));
  set_dispatcher(std::make_unique<Local_Dispatcher>(this));
  set_program_loader(std::make_unique<Program_Loader>(this, root));
  std::string name = "PROGRAM_STOPPED" + std::to_string(GetCurrentProcessId());
  stop_event_ = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  Host_Services *host =
      os_services() == nullptr ? nullptr : os_services()->host_services();
  if (host == nullptr)
    return;
  uint32_t value = 0;
  if (digits_value(host->prefixed_environment("TAB"), value))
    set_tab_width(value);
  if (digits_value(host->prefixed_environment("TABGRID"), value))
    set_tab_grid(value);
  if (host->prefixed_environment("CASESENSITIVE"))
    case_sensitive_ = 1;
}

Local_Engine_Session::~Local_Engine_Session() {
  if (stop_event_ != nullptr)
    CloseHandle(stop_event_);
}

std::unique_ptr<EPDC_Stream>
Local_Engine_Session::make_stream(uint8_t kind, uint32_t length,
                                  const void *source) {
  return std::make_unique<EPDC_Wire_Stream>(kind, length, source,
                                            text_encoding());
}

void Local_Engine_Session::signal_reply_ready() {
  if (stop_event_ != nullptr)
    SetEvent(stop_event_);
}

const Engine_Session::Stack_Column *Local_Engine_Session::stack_columns() {
  if (client_type() == 6)
    stack_columns_[1][0] = 178;
  return stack_columns_;
}

const Engine_Session::Process_Column *Local_Engine_Session::process_columns() {
  return process_column_table;
}
