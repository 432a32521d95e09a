#include "epdc/storage/epdc_storage_usage_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"

namespace {
// The capability record's setting word of the storage-usage check.
constexpr unsigned heap_check_setting = 3;
} // namespace

EPDC_Storage_Usage_Command::EPDC_Storage_Usage_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STORAGE_USAGE_CHECK) {
  EPDC_Program *program = model->program();
  request.seek_body();
  // A request cut short before its word changes nothing.
  if (request.length() < request.position() + 4) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  const uint32_t flag = request.get_u32();
  if (model->debuggee() != nullptr) {
    if (flag != 0)
      program->watch_storage_usage();
    else
      program->unwatch_storage_usage();
  } else {
    model->set_heap_check_pending(true);
  }
  if (Engine_Capabilities *capabilities = model->session()->capabilities())
    capabilities->set_setting_word(heap_check_setting, flag);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Storage_Usage_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_storage_usage_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Storage_Usage_Command>(request, model);
}
