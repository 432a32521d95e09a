// The thread model's listener: the program thread's notices reach the
// program's handlers and the thread's state, and stop when the thread goes.
#include "model/threads/epdc_thread_listener.hpp"

#include "change_item_fakes.hpp"
#include "host/cul_os_services.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class Listener_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    thread = std::make_unique<EPDC_Thread>(&controller, 3, model);
  }
  void TearDown() override {
    thread.reset();
    Model_Fixture::TearDown();
  }
  std::string message(uint32_t number) {
    IString text;
    return session->os_services()->message_text(text, number).str();
  }

  Item_Thread debuggee{"1"};
  Item_Program_Thread controller{&debuggee};
  std::unique_ptr<EPDC_Thread> thread;
};

} // namespace

TEST_F(Listener_Test, EachNoticeReachesItsHandler) {
  ASSERT_NE(thread->listener(), nullptr);
  struct Case {
    const char *notice;
    std::function<void()> raise;
    uint16_t reason;
  };
  const Case cases[] = {
      {"stopped with", [&] { controller.stopped_with(&debuggee, 0); }, 16},
      {"stopped", [&] { controller.stopped(&debuggee); }, 15},
      {"signaled with a flag", [&] { controller.signaled(&debuggee, 1, 0); }, 5},
      {"signaled without", [&] { controller.signaled(&debuggee, 0, 7); }, 6},
      {"stopped for report", [&] { controller.stopped_for_report(&debuggee); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.notice);
    model->program()->set_stop_reason(0);
    c.raise();
    EXPECT_EQ(model->program()->stop_reason(), c.reason);
  }
  // No program event fired: the program says it stopped.
  EXPECT_EQ(model->program()->stop_text().str(), message(149));
}

TEST_F(Listener_Test, AProcessStopGivesTheThreadItsStateAndMakesItCurrent) {
  debuggee.set_thawed_flag(0);
  controller.process_stopped(&debuggee);
  EXPECT_EQ(thread->state(), debuggee.state());
  EXPECT_EQ(thread->run_permission(), 0u);
  EXPECT_EQ(model->program()->current_thread(), thread.get());
  EXPECT_EQ(model->program()->stopped_threads().size(), 1u);
}

TEST_F(Listener_Test, AGoneThreadHearsNothing) {
  thread.reset();
  controller.process_stopped(&debuggee);
  controller.stopped(&debuggee);
  EXPECT_TRUE(model->program()->stopped_threads().empty());
  EXPECT_EQ(model->program()->stop_reason(), 0u);
}
