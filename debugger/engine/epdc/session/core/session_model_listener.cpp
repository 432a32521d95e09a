/*
 * Passes program events on to the session, keeping the start message in the capabilities and the
 * debuggee pointer in the model. The listener adds itself to the model root when built and removes
 * itself when destroyed, so the root must outlive it. The prepare commands read the stored start
 * message in build_reply: an empty text lets them go on, any other text turns their reply into a
 * failure.
 */
#include "epdc/session/session_model_listener.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"
#include "program/program_process.hpp"

Session_Model_Listener::Session_Model_Listener(Engine_Session *session, Program_Model_Root *root)
    : session_(session), root_(root) {
  root_->add_observer(this);
}

Session_Model_Listener::~Session_Model_Listener() { root_->remove_observer(this); }

void Session_Model_Listener::report_start(Model_Session *session) {
  if (session->capabilities() != nullptr)
    session->capabilities()->set_text(IString());
}

// The text is stored before the execution state changes, because the waiting reply goes out on
// that change and reads the text to see that the start failed. Without a model only the text is
// kept.
void Session_Model_Listener::report_start_failure(Model_Session *session, const IString &text) {
  if (session->capabilities() != nullptr)
    session->capabilities()->set_text(text);
  EPDC_Model *model = session->model();
  if (model == nullptr)
    return;
  model->forget_process(session->debuggee_services());
  // A reply that waits for the start goes out.
  model->set_execution_state(1);
}

void Session_Model_Listener::program_started() { report_start(session_); }

// A null message becomes an empty text.
void Session_Model_Listener::program_start_failed(const char *message) {
  report_start_failure(session_, IString(message == nullptr ? "" : message));
}

void Session_Model_Listener::system_attached(void *, uint32_t) {}

// The debuggee object is the program model's wrapper of the process.
void Session_Model_Listener::process_added(void *debuggee) {
  if (EPDC_Model *model = session_->model())
    model->set_debuggee(static_cast<Program_Process *>(debuggee));
}

void Session_Model_Listener::process_removed(void *debuggee) {
  // The loader's record lets go of the debuggee object before it is deleted.
  if (Program_Loader *loader = session_->program_loader())
    loader->debuggee_going(static_cast<Program_Process *>(debuggee));
  if (EPDC_Model *model = session_->model())
    model->set_debuggee(nullptr);
}
