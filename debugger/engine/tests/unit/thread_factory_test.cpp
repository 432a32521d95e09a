// The program makes a real thread model for every thread the debuggee
// reports, listening to its program thread.
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/threads/epdc_thread_listener.hpp"

#include "change_item_fakes.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fakes.hpp"

#include <gtest/gtest.h>

Model_Fake_Factories &model_fakes() {
  static Model_Fake_Factories factories;
  return factories;
}

TEST(Thread_Factory, TheProgramsThreadsAreRealModelsThatListen) {
  Request_Queue queue;
  Engine_Host_Services host{&queue};
  Test_Root root{&host};
  auto session = std::make_unique<Test_Session>(&root, &queue);
  EPDC_Model *model = session->create_model();
  Item_Thread first_debuggee{"1"};
  Item_Thread second_debuggee{"2"};
  Item_Program_Thread first{&first_debuggee};
  Item_Program_Thread second{&second_debuggee};
  model->program()->thread_created(&first);
  model->program()->thread_created(&second);
  EPDC_Thread *one = model->program()->find_thread(1);
  EPDC_Thread *two = model->program()->find_thread(2);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->controller(), &first);
  EXPECT_EQ(two->controller(), &second);
  EXPECT_NE(one->stack(), nullptr);
  EXPECT_NE(one->registers(), nullptr);
  ASSERT_NE(two->listener(), nullptr);
  second.process_stopped(&second_debuggee);
  EXPECT_EQ(model->program()->current_thread(), two);
  model->program()->thread_ended(&second, 0);
  session.reset();
  queue.flush();
}
