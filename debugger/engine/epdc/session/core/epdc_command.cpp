#include "epdc/session/epdc_command.hpp"

#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "model/program/epdc_model.hpp"

EPDC_Command::EPDC_Command(EPDC_Model *model, uint32_t request_code)
    : model_(model), session_(static_cast<Engine_Session *>(model->session())), request_code_(request_code) {}

EPDC_Command::~EPDC_Command() = default;

uint32_t EPDC_Command::changed_info_bits() {
  return session_->dispatcher()->changed_bits();
}

void EPDC_Command::write_reply_header(EPDC_Stream &stream) {
  stream.seek(0);
  stream.put_u32(request_code_);
  stream.put_u32(return_code_);
  stream.put_u32(changed_info_bits());
  stream.put_u32(message_offset_);
  stream.put_u32(model_->program_status());
  stream.put_u32(reply_length_);
}

uint32_t EPDC_Command::text_wire_length(const IString &text) const {
  return ::text_wire_length(text.data(), text.length(),
                            session_->text_encoding());
}

std::unique_ptr<EPDC_Stream> EPDC_Command::make_reply_stream() {
  return session_->make_stream(1, reply_length_, nullptr);
}

void EPDC_Command::finish() { model_->set_execution_state(1); }

EPDC_Failed_Command::EPDC_Failed_Command(EPDC_Model *model,
                                         uint32_t request_code)
    : EPDC_Command(model, request_code) {
  set_return_code(EPDC_RC_FAILED);
}

std::unique_ptr<EPDC_Stream> EPDC_Failed_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}
