#include "epdc/session/loader_starter_listener.hpp"

#include "epdc/session/engine_session.hpp"
#include "epdc/session/session_model_listener.hpp"
#include "model/program/program_loader.hpp"

Loader_Starter_Listener::Loader_Starter_Listener(Program_Loader *loader, Debuggee_OS *starter)
    : starter_(starter), loader_(loader) {
  starter_->add_listener(this);
}

Loader_Starter_Listener::~Loader_Starter_Listener() { starter_->remove_listener(this); }

void Loader_Starter_Listener::os_start_done(uint32_t) {
  Session_Model_Listener::report_start(loader_->session());
}

void Loader_Starter_Listener::os_start_failed(uint32_t, uint16_t, const IString &text) {
  Session_Model_Listener::report_start_failure(loader_->session(), text);
}

void Loader_Starter_Listener::os_unused() { loader_->last_notification(); }

void Loader_Starter_Listener::os_process_added(Process *process, uint8_t started, uint32_t) {
  loader_->process_reported(process, started);
}

void Loader_Starter_Listener::os_process_removed(Process *process, uint8_t) {
  loader_->process_ended(process);
}
