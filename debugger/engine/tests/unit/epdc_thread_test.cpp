// The thread model: its views, the refresh order after a stop, the local
// monitors and what the change lists keep when it goes.
#include "model/threads/epdc_thread.hpp"

#include "change_item_fakes.hpp"
#include "idsl/register_context.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A debuggee thread on the i386 description whose frame walks and register
// reads are logged.
class Logged_Thread : public Item_Thread, public Register_Context {
public:
  Logged_Thread(HSL_Machine *machine, Call_Log *log) : Item_Thread("1", machine), log_(log) {}
  uint16_t get_frame(Stack_Frame &, uint32_t) override {
    note(log_, "walk");
    return 6;
  }
  Register_Context *register_context() override { return this; }
  uint16_t read_register(const HSL_Register &, Unsigned_Bits &value, uint8_t &) override {
    if (log_->empty() || log_->back() != "read")
      note(log_, "read");
    value = Unsigned_Bits(0u);
    return 0;
  }
  uint16_t write_register(const HSL_Register &, const Unsigned_Bits &) override { return 0; }
  void set_states_for_test(uint8_t state, uint8_t thawed) {
    set_state(state);
    set_thawed_flag(thawed);
  }

private:
  Call_Log *log_;
};

class Logged_Tree : public Item_Tree {
public:
  Logged_Tree(Call_Log *log, int *destroyed)
      : Item_Tree("x", std::make_unique<Item_Node>(1, "x", "1"), destroyed), log_(log) {}
  void evaluate(Thread *thread) override {
    note(log_, "evaluate");
    Item_Tree::evaluate(thread);
  }

private:
  Call_Log *log_;
};

class At_Address : public Item_Program_Thread {
public:
  using Item_Program_Thread::Item_Program_Thread;
  Unsigned_Bits current_address() override { return Unsigned_Bits(address); }
  uint32_t address = 0x1010;
};

class Thread_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    auto stacks = std::make_unique<Stack_Change_List>(session.get(), std::vector<uint32_t>{0});
    auto rows = std::make_unique<Register_Change_List>(session.get());
    auto monitors = std::make_unique<Monitor_Change_List>(session.get(), nullptr);
    stack_list = stacks.get();
    row_list = rows.get();
    monitor_list = monitors.get();
    session->dispatcher()->set_change_list(std::move(stacks));
    session->dispatcher()->set_change_list(std::move(rows));
    session->dispatcher()->set_change_list(std::move(monitors));
    machine = std::make_unique<HSL_Machine>(intel_i386_description(session->os_services()));
    debuggee = std::make_unique<Logged_Thread>(machine.get(), &walk_log);
    controller = std::make_unique<At_Address>(debuggee.get());
    thread = std::make_unique<EPDC_Thread>(controller.get(), 4, model);
    model->monitor_table();
  }
  void TearDown() override {
    thread.reset();
    Model_Fixture::TearDown();
  }
  // The monitor table's calls about threads.
  std::vector<std::string> list_calls() {
    std::vector<std::string> out;
    for (const std::string &entry : log)
      if (entry.find("thread 4") != std::string::npos)
        out.push_back(entry);
    return out;
  }
  EPDC_Monitor *add_local(uint32_t identifier) {
    auto monitor = std::make_unique<EPDC_Monitor>(
        std::make_unique<Logged_Tree>(&walk_log, &destroyed), thread.get(), identifier, 3,
        EPDC_Location{}, IString(), IString(), IString());
    monitor->set_state(EPDC_Monitor::enabled);
    EPDC_Monitor *made = monitor.get();
    thread->append_local_monitor(std::move(monitor));
    return made;
  }
  Fake_Part *add_part(uint32_t low, uint32_t high) {
    auto module = std::make_unique<Fake_Module>(1, nullptr);
    Fake_Part *part = module->add_part(uint32_t(model->part_table()->modules().size() + 1), 0);
    part->no_debug = true;
    part->low = low;
    part->high = high;
    model->part_table()->add_module(std::move(module));
    return part;
  }

  Call_Log walk_log;
  int destroyed = 0;
  Stack_Change_List *stack_list = nullptr;
  Register_Change_List *row_list = nullptr;
  Monitor_Change_List *monitor_list = nullptr;
  std::unique_ptr<HSL_Machine> machine;
  std::unique_ptr<Logged_Thread> debuggee;
  std::unique_ptr<At_Address> controller;
  std::unique_ptr<EPDC_Thread> thread;
};

} // namespace

TEST_F(Thread_Test, ViewsPutTheThreadOnTheMonitorTablesList) {
  thread->open_stack();
  thread->registers()->open_groups(1, 1);
  EXPECT_EQ(thread->open_views(), 2u);
  thread->close_stack();
  thread->registers()->close_groups(0);
  EXPECT_EQ(thread->open_views(), 0u);
  EXPECT_EQ(list_calls(),
            (std::vector<std::string>{"monitors add thread 4", "monitors remove thread 4"}));
  thread->registers()->open_groups(1, 1);
  thread->registers()->close_groups(0);
  thread->open_stack();
  EXPECT_EQ(list_calls(),
            (std::vector<std::string>{"monitors add thread 4", "monitors remove thread 4",
                                      "monitors add thread 4", "monitors remove thread 4",
                                      "monitors add thread 4"}));
  // A second close changes nothing.
  thread->close_stack();
  thread->close_stack();
  EXPECT_EQ(thread->open_views(), 0u);
}

TEST_F(Thread_Test, LocalsViewWithoutLocalsLeavesTheCountAtZero) {
  add_part(0x1000, 0x2000);
  thread->open_locals();
  EXPECT_TRUE(thread->locals_monitored());
  EXPECT_NE(thread->locals_part(), nullptr);
  EXPECT_EQ(thread->open_views(), 1u);
  thread->release_locals();
  EXPECT_FALSE(thread->locals_monitored());
  EXPECT_EQ(thread->open_views(), 0u);
  thread->release_locals();
  EXPECT_EQ(thread->open_views(), 0u);
}

TEST_F(Thread_Test, RefreshRunsTheStackThenTheRegistersThenTheLocals) {
  add_part(0x1000, 0x2000);
  add_local(30);
  thread->open_stack();
  thread->registers()->open_groups(1, 1);
  thread->open_locals();
  walk_log.clear();
  thread->refresh();
  EXPECT_EQ(walk_log, (std::vector<std::string>{"walk", "read", "evaluate"}));
  // Closed views are left alone.
  thread->close_stack();
  walk_log.clear();
  thread->refresh();
  EXPECT_EQ(walk_log, (std::vector<std::string>{"read", "evaluate"}));
}

TEST_F(Thread_Test, OpeningLocalsNotesEveryMonitorAndRefreshOnlyChangedOnes) {
  add_part(0x1000, 0x2000);
  add_local(30);
  EPDC_Monitor *second = add_local(31);
  thread->open_locals();
  EXPECT_EQ(monitor_list->item_count(), 2u);
  monitor_list->clear();
  thread->refresh();
  EXPECT_EQ(monitor_list->item_count(), 0u);
  static_cast<Item_Tree *>(second->tree())->changes[0] = 1;
  thread->refresh();
  EXPECT_EQ(monitor_list->item_count(), 1u);
}

TEST_F(Thread_Test, AStopInAnotherPartReleasesTheLocals) {
  Fake_Part *first = add_part(0x1000, 0x2000);
  Fake_Part *other = add_part(0x3000, 0x4000);
  add_local(30);
  thread->open_locals();
  EXPECT_EQ(thread->locals_part(), first);
  monitor_list->clear();
  controller->address = 0x3010;
  thread->refresh();
  EXPECT_EQ(thread->locals_part(), other);
  EXPECT_TRUE(thread->local_monitors().empty());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(monitor_list->item_count(), 1u) << "the deletion";
  EXPECT_EQ(thread->open_views(), 1u);
  // No part at the position: the view stays as it is.
  controller->address = 0x9000;
  thread->refresh();
  EXPECT_EQ(thread->locals_part(), other);
}

TEST_F(Thread_Test, TakeAndAppendLocalMonitors) {
  add_local(30);
  add_local(31);
  EXPECT_EQ(thread->take_local_monitor(99), nullptr);
  std::unique_ptr<EPDC_Monitor> taken = thread->take_local_monitor(30);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->identifier(), 30u);
  EXPECT_EQ(thread->local_monitors().size(), 1u);
  thread->append_local_monitor(std::move(taken));
  EXPECT_EQ(thread->local_monitors().back()->identifier(), 30u);
}

TEST_F(Thread_Test, ADestroyedThreadLeavesTheListsNoPointers) {
  add_part(0x1000, 0x2000);
  add_local(30);
  thread->open_stack();
  thread->registers()->open_groups(1, 1);
  thread->open_locals();
  ASSERT_EQ(stack_list->item_count(), 1u);
  ASSERT_EQ(row_list->item_count(), 8u);
  ASSERT_EQ(monitor_list->item_count(), 1u);
  thread.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(stack_list->item_count(), 0u);
  EXPECT_EQ(row_list->item_count(), 0u);
  EXPECT_EQ(monitor_list->item_count(), 0u) << "destroyed without a deletion note";
  EXPECT_EQ(list_calls().back(), "monitors remove thread 4");
}

TEST_F(Thread_Test, UpdateStateTakesTheDebuggeeThreadsWordsAndTellsTheProgram) {
  EXPECT_EQ(thread->state(), 99u);
  EXPECT_EQ(thread->run_permission(), 99u);
  debuggee->set_states_for_test(5, 0);
  thread->update_state(controller.get());
  EXPECT_EQ(thread->state(), 5u);
  EXPECT_EQ(thread->run_permission(), 0u);
  EXPECT_EQ(model->program()->current_thread(), thread.get());
  EXPECT_EQ(model->program()->stopped_threads().size(), 1u);
}
