// The program: its thread list, stop information and stop handling, over
// the fakes.
#include "model_fakes.hpp"

#include "cul_os_services.hpp"
#include "epdc_breakpoint_table.hpp"
#include "epdc_part_table.hpp"
#include "epdc_program.hpp"

#include <gtest/gtest.h>

namespace {

class EPDC_Program_Test : public ::testing::Test {
protected:
  void SetUp() override {
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    session = std::make_unique<Test_Session>(&root, &queue);
    model = session->create_model();
    program = model->program();
  }
  void TearDown() override {
    session.reset();
    queue.flush();
  }
  std::vector<uint32_t> identifiers() const {
    std::vector<uint32_t> ids;
    for (const auto &thread : program->threads())
      ids.push_back(thread == nullptr ? 0 : thread->identifier());
    return ids;
  }

  Call_Log log;
  Request_Queue queue;
  // The real host services, for the message texts.
  Engine_Host_Services host{&queue};
  Test_Root root{&host};
  std::unique_ptr<Test_Session> session;
  EPDC_Model *model = nullptr;
  EPDC_Program *program = nullptr;
};

TEST_F(EPDC_Program_Test, EndedIdentifiersWaitForTheNextStop) {
  Fake_Program_Thread a, b, c, d, e;
  program->thread_created(&a);
  program->thread_created(&b);
  program->thread_created(&c);
  EXPECT_EQ(program->thread_ended(&b, 0), 1u);
  EXPECT_EQ(program->thread_ended(&b, 0), 0u);
  program->thread_created(&d);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 0, 3, 4}));
  EXPECT_EQ(program->thread_count(), 3u);
  // The next stop empties the retired identifiers.
  program->stopped(IString(), 0);
  EXPECT_TRUE(program->retired_identifiers().empty());
  program->thread_created(&e);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(program->thread_of_controller(&e), program->find_thread(2));
}

TEST_F(EPDC_Program_Test, RemovingTheCurrentThread) {
  Fake_Program_Thread a, b, c;
  program->thread_created(&a);
  program->thread_created(&b);
  program->thread_created(&c);
  program->thread_stopped(program->find_thread(3));
  EXPECT_EQ(program->current_thread(), program->find_thread(3));
  program->thread_ended(&c, 0);
  EXPECT_EQ(program->current_thread(), program->find_thread(1));
  EXPECT_TRUE(program->stopped_threads().empty());
  program->thread_ended(&a, 0);
  EXPECT_EQ(program->current_thread(), nullptr);
}

TEST_F(EPDC_Program_Test, EndOfKindTwoAndFrozenBounds) {
  Fake_Program_Thread a, b;
  program->thread_created(&a);
  program->thread_created(&b);
  EPDC_Thread *first = program->find_thread(1);
  program->note_frozen(first);
  program->note_frozen(first);
  EXPECT_EQ(program->frozen_count(), 2u);
  session->thread_list->noted.clear();
  program->note_frozen(first);
  EXPECT_EQ(program->frozen_count(), 2u);
  program->note_thawed(first);
  program->note_thawed(first);
  EXPECT_EQ(session->thread_list->noted.size(), 2u);
  program->note_thawed(first);
  EXPECT_EQ(program->frozen_count(), 0u);
  EXPECT_EQ(session->thread_list->noted.size(), 2u);

  program->thread_ended(&b, 2);
  EXPECT_EQ(program->stop_override(), 1u);
  EXPECT_EQ(program->stop_reason(), 10u);
}

TEST_F(EPDC_Program_Test, ThreadChangeWhileNotCollectingNamesTheProcess) {
  Fake_Process_Object process("255");
  Fake_Program_Process debuggee(&process);
  model->set_debuggee(&debuggee);
  Fake_Program_Thread a;
  program->thread_created(&a);
  model->stop_collecting();
  program->set_second_stop_text_if_empty(IString("X"));
  program->note_thread_change(program->find_thread(1));
  IString m182;
  ASSERT_NE(session->os_services(), nullptr);
  session->os_services()->message_text(m182, 182);
  EXPECT_FALSE(m182.isEmpty());
  EXPECT_EQ(program->stop_text().str(), "X   " + m182.str() + ": FF");
  EXPECT_TRUE(program->second_stop_text().isEmpty());
  EXPECT_EQ(program->stop_reason(), 1u);
  EXPECT_TRUE(session->thread_list->noted.empty());
  model->set_debuggee(nullptr);
}

} // namespace
