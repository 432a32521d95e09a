#include "epdc_model.hpp"

#include "debuggee_links.hpp"
#include "engine_session.hpp"
#include "reply_sender.hpp"
#include "request_queue.hpp"

EPDC_Model::EPDC_Model(Engine_Session *session, Program_Model_Root *root)
    : session_(session), root_(root) {}

EPDC_Model::~EPDC_Model() = default;

void EPDC_Model::set_execution_state(uint8_t state) {
  if (state == execution_state_)
    return;
  execution_state_ = state;
  if (accepting_replies_ && session_->request_queue() != nullptr)
    session_->request_queue()->post(new Reply_Sender(session_));
}

uint32_t EPDC_Model::program_status() const {
  return debuggee_ == nullptr ? 0 : debuggee_->program_status();
}

void EPDC_Model::halt() {
  if (process_ != nullptr)
    process_->halt();
  else if (debuggee_ != nullptr)
    debuggee_->halt();
}
