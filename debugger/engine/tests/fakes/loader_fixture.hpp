// The fixture of the loader tests: a session with a loader whose starter,
// program model, program and debuggee are fakes that log their calls.
#pragma once

#include "loader_fakes.hpp"

#include "host/cul_os_services.hpp"
#include "idsl/process_description.hpp"
#include "model/program/epdc_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

class Loader_Fixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Replaces the whole settings object, so flags, makers and queued modules of an earlier test
    // are gone before the log is connected.
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    program.adopted = &debuggee;
    program.file_name = IString("C:\\WORK\\PROG.EXE");
    root.started = &program;
    root.current_program = &program;
    session = std::make_unique<Loader_Session>(&root, &queue);
    model = session->create_model();
    // Borrowed from the session, like model; neither may be used once TearDown has reset it.
    loader = session->program_loader();
    loader->set_starter(&starter);
  }
  void TearDown() override {
    // The session goes while the fakes it uses still live; the queue is flushed after that.
    session.reset();
    queue.flush();
  }

  Process_Description entry(const char *id) {
    return Process_Description(&starter, IString(id), IString("1"), IString("P"), IString(),
                               IString());
  }
  std::string message(uint32_t number) {
    IString text;
    return session->os_services()->message_text(text, number).str();
  }
  bool logged(const std::string &line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Attached to process 7, which the starter then reports and the loader
  // debugs.
  void attach_to_seven() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(loader->attach(entry("7"), IString()), 0u);
    starter.process_added(&seven, 0, 0);
    ASSERT_EQ(loader->current_record(), loader->record_for(&seven));
  }
  EPDC_Program *program_of_session() { return session->model()->program(); }

  // The order matters: members are built top down and destroyed bottom up, so the log and queue
  // exist before the fakes that take their addresses, and outlast them.
  Call_Log log;
  Request_Queue queue;
  Engine_Host_Services host{&queue};
  Loader_Starter starter{&log};
  Loader_Program_Model root{&host, &starter, &log};
  Fake_Debuggee_Program program{&log};
  Fake_Program_Process debuggee{nullptr, &log};
  Loader_Process seven{"7", &log};
  Loader_Process eight{"0042", &log};
  std::unique_ptr<Loader_Session> session;
  EPDC_Model *model = nullptr;
  Program_Loader *loader = nullptr;
};
