// A session with a connected control object and a real Application, for
// the debuggee model's tests.
#pragma once

#include "model/application.hpp"
#include "sui_fixture.hpp"

#include <memory>

// What a process needs of the toolkit when it is made and when its
// threads are made.
inline const char *const kProcessScript =
    "answer dbs_get_program_name 0 \"PROG\"\n"
    "answer dbs_view_query_number 0 3\n"
    "answer dbs_view_get_name 0 \"Source\" \"Disassembly\" \"Mixed\"\n"
    "answer dbs_view_get_class 0 1 2 3\n"
    "answer dbs_view_get_attrs 0 128 64 192\n"
    "answer dbs_thrd_where_part 0 0\n"
    "answer dbs_thrd_get_info 0 1 2 33 44\n";

class ModelTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    application_ = std::make_unique<DebuggeeApplication>(control_->services());
    application_->keepProgram = 1;
  }
  void TearDown() override {
    application_.reset();
    ControlTest::TearDown();
  }
  std::unique_ptr<DebuggeeApplication> application_;
};
