// A session with a connected control object and a real Application, for
// the debuggee model's tests.
#pragma once

#include "application.hpp"
#include "sui_fixture.hpp"

#include <memory>

class ModelTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    application_ = std::make_unique<DebuggeeApplication>();
    application_->keepProgram = 1;
  }
  void TearDown() override {
    application_.reset();
    ControlTest::TearDown();
  }
  std::unique_ptr<DebuggeeApplication> application_;
};
