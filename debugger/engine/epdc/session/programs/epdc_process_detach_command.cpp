#include "epdc/programs/epdc_process_detach_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"

#include <string>

namespace {

// Request mode 2 ends the process, 1 leaves it debugged apart, others let it go.
uint32_t loader_mode(uint32_t request_mode) {
  if (request_mode == 2)
    return 1;
  if (request_mode == 1)
    return 2;
  return 0;
}

} // namespace

EPDC_Process_Detach_Command::EPDC_Process_Detach_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PROCESS_DETACH) {
  request.seek_body();
  const uint32_t identifier = request.get_u32();
  const uint32_t mode = loader_mode(request.get_u32());
  model->program()->clear_stop_info();
  Program_Loader *loader = session()->program_loader();
  Loader_Process_Record *record =
      loader == nullptr ? nullptr
                        : loader->record_by_identifier(IString(std::to_string(identifier)));
  const bool current = record != nullptr && record == loader->current_record();
  // The loader ignores a mode-2 detach of a record it does not work on, and
  // any detach of a current record that is no longer debugged: nothing would
  // answer those.
  if (record == nullptr || (mode == 2 && !current) || (current && record->model() == nullptr)) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    finish();
    return;
  }
  const uint32_t handled = loader->end_process(record, mode);
  // Only the end of the current process posts the reply; a process let go
  // or one the engine does not work on reports nothing more.
  if (handled == 0 || mode == 0 || (mode == 1 && !current))
    finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Process_Detach_Command::build_reply() {
  set_reply_length(30);
  auto reply = make_reply_stream();
  reply->put_u32(request_code());
  reply->put_u32(return_code());
  reply->put_u32(0);
  reply->put_u32(0);
  reply->put_u32(0);
  reply->put_u32(30);
  reply->put_u16(0);
  reply->put_u32(0);
  return reply;
}
