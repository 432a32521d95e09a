// The session's observer on the program-model root.
#pragma once

#include "epdc/session/program_model_root.hpp"

class Engine_Session;
class IString;
class Model_Session;

class Session_Model_Listener : public Program_Model_Observer {
public:
  // Registers with the root; the destructor leaves it.
  Session_Model_Listener(Engine_Session *session, Program_Model_Root *root);
  ~Session_Model_Listener() override;

  void program_started() override;
  void program_start_failed(const char *message) override;
  void system_attached(void *object, uint32_t argument) override;
  void unused() override {}
  void process_added(void *debuggee) override;
  void process_removed(void *debuggee) override;

  // What a started program and a failed start change, for the loader's
  // listener too: the model text, and on failure the model's program.
  static void report_start(Model_Session *session);
  static void report_start_failure(Model_Session *session, const IString &text);

private:
  Engine_Session *session_;
  Program_Model_Root *root_;
};
