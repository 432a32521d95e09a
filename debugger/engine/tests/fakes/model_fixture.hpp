// The fixture of the model tests: a session over a queue that never runs,
// the real host services for message texts, and the fakes' log.
#pragma once

#include "model_fakes.hpp"

#include <gtest/gtest.h>

class Model_Fixture : public ::testing::Test {
protected:
  void SetUp() override {
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    session = std::make_unique<Test_Session>(&root, &queue);
    model = session->create_model();
  }
  void TearDown() override {
    session.reset();
    queue.flush();
  }

  Call_Log log;
  Request_Queue queue;
  Engine_Host_Services host{&queue};
  Test_Root root{&host};
  std::unique_ptr<Test_Session> session;
  EPDC_Model *model = nullptr;
};
