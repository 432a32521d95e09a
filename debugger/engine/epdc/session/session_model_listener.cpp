#include "session_model_listener.hpp"

#include "engine_capabilities.hpp"
#include "engine_session.hpp"

Session_Model_Listener::Session_Model_Listener(Engine_Session *session,
                                               Program_Model_Root *root)
    : session_(session), root_(root) {
  root_->add_observer(this);
}

Session_Model_Listener::~Session_Model_Listener() {
  root_->remove_observer(this);
}

void Session_Model_Listener::program_started() {
  if (session_->capabilities() != nullptr)
    session_->capabilities()->set_text(IString());
}

// Reactions 2, 5 and 6 act on the model's process tables, which the model
// brings.
void Session_Model_Listener::program_start_failed(const char *) {}

void Session_Model_Listener::system_attached(void *, uint32_t) {}

void Session_Model_Listener::process_added(void *) {}

void Session_Model_Listener::process_removed() {}
