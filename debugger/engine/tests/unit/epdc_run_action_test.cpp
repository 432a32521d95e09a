// Run and step actions, over the fakes.
#include "model_fixture.hpp"

#include "model/breakpoints/step_filters.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/epdc_run_action.hpp"

#include <gtest/gtest.h>

namespace {

// Fixture with one stopped thread, a fake debuggee and module 1 holding part 1. The tests ask the
// program for an action by type number, perform it, and compare the calls that the fakes wrote to
// the shared log.
class Run_Action_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    model->set_process(&process);
    model->set_debuggee(&debuggee);
    program = model->program();
    program->thread_created(&t);
    program->thread_stopped(program->find_thread(1));
    auto module = std::make_unique<Fake_Module>(1, &log);
    // The raw part pointer is taken before the module moves into the part table, so tests can
    // still add entries and lines to the part.
    part = module->add_part(1);
    model->part_table()->add_module(std::move(module));
    // Cleared last, so that a test's log holds no calls made during set-up.
    log.clear();
  }
  void TearDown() override {
    model->set_debuggee(nullptr);
    Model_Fixture::TearDown();
  }
  // Performs the action of the type; answers it (or none) for inspection.
  std::unique_ptr<EPDC_Run_Action> run(uint8_t type, EPDC_Location where, uint32_t thread = 1,
                                       uint32_t word = 0) {
    // Copied into a member because the action is returned and so outlives the parameter.
    location = where;
    auto action = program->make_step_action(type, thread, location, word);
    // A type without an action gives null, which is handed back unperformed; TypesWithoutAnAction
    // relies on that.
    if (action != nullptr)
      action->perform();
    return action;
  }

  EPDC_Program *program = nullptr;
  Fake_Debuggee_Program process;
  Fake_Program_Process debuggee{nullptr, &log};
  Fake_Program_Thread t{&log, "t", &debuggee};
  Fake_Part *part = nullptr;
  EPDC_Location location;
};

TEST_F(Run_Action_Test, StepsByTypeAndView) {
  struct Case {
    uint8_t type;
    uint32_t view;
    bool position;
    uint16_t answer;
    Call_Log calls;
    EPDC_Return_Code result;
    uint32_t message;
  };
  // Types 1, 2 and 3 step by line in view 1 with a position; their rows without a position, or
  // with view 2 or 3, step by instruction. A nonzero answer from the thread turns into
  // EPDC_RC_FAILED, with message 159 for answer 1 and 237 for answer 15.
  const Case cases[] = {
      {1, 1, true, 0, {"t line ranges mode 1"}, EPDC_RC_OK, 0},
      {1, 1, false, 0, {"t instruction range mode 1"}, EPDC_RC_OK, 0},
      {1, 2, true, 15, {"t instruction range mode 1"}, EPDC_RC_FAILED, 237},
      {2, 1, true, 0, {"t step from 3"}, EPDC_RC_OK, 0},
      {2, 3, true, 0, {"t instruction step 3"}, EPDC_RC_OK, 0},
      {3, 1, true, 0, {"t step from 2"}, EPDC_RC_OK, 0},
      {3, 1, false, 0, {"t instruction step 2"}, EPDC_RC_OK, 0},
      {4, 2, true, 1, {"t step with 7"}, EPDC_RC_FAILED, 159},
      {4, 2, true, 15, {"t step with 7"}, EPDC_RC_FAILED, 237},
      {6, 0, true, 0, {"t continue run"}, EPDC_RC_OK, 0},
      {10, 0, true, 0, {"t run type 10"}, EPDC_RC_OK, 0},
      {12, 0, true, 0, {"t continue run", "run type 12"}, EPDC_RC_OK, 0},
      {13, 0, true, 0, {"t continue run", "run type 13"}, EPDC_RC_OK, 0},
  };
  for (const Case &c : cases) {
    t.has_position = c.position;
    t.answer = c.answer;
    // A range step leaves a script in the program, so each case starts from an empty one.
    program->set_script({});
    log.clear();
    // The final 7 is the action's word; it comes back in the type 4 rows as "step with 7".
    auto action = run(c.type, {c.view, 1, 1, 1}, 1, 7);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(log, c.calls) << int(c.type) << " " << c.view;
    EXPECT_EQ(action->result(), c.result) << int(c.type) << " " << c.view;
    EXPECT_EQ(action->message_number(), c.message) << int(c.type) << " " << c.view;
  }
}

TEST_F(Run_Action_Test, TheRangeStepLeavesScriptNine) {
  // The returned action is destroyed at the end of this statement, so the checks below read state
  // that stays in the program.
  run(1, {1, 1, 1, 1});
  ASSERT_EQ(program->script().size(), 1u);
  EXPECT_EQ(program->script()[0].code, 9u);
  EXPECT_EQ(program->step_thread(), &t);
  EXPECT_EQ(program->action_type(), 1u);
  EXPECT_EQ(program->action_thread(), &t);
}

TEST_F(Run_Action_Test, RunAllClearsTheActionThread) {
  for (uint8_t type : {5, 11}) {
    log.clear();
    // An all-zero location is accepted here: the same view 0 that makes type 2 fail with
    // EPDC_RC_BAD_VIEW does not matter to types 5 and 11.
    auto action = run(type, {0, 0, 0, 0});
    EXPECT_EQ(log, Call_Log{"run all"});
    EXPECT_EQ(action->result(), 0u);
    EXPECT_EQ(program->action_thread(), nullptr);
  }
}

TEST_F(Run_Action_Test, ChecksGiveTheirResults) {
  struct Case {
    uint8_t type;
    uint32_t view;
    uint32_t thread;
    uint8_t state;
    EPDC_Return_Code result;
    uint32_t message;
  };
  // The row {1, 0, 1, 4} has both a bad view and state 4 and reports the view, so that check comes
  // first. Unknown thread 9 gives EPDC_RC_NO_THREAD for type 1 but EPDC_RC_NOT_RUNNABLE for type
  // 5.
  const Case cases[] = {
      {1, 1, 1, 4, EPDC_RC_NOT_RUNNABLE, 129}, {2, 0, 1, 1, EPDC_RC_BAD_VIEW, 130},
      {2, 5, 1, 1, EPDC_RC_BAD_VIEW, 130},     {1, 0, 1, 4, EPDC_RC_BAD_VIEW, 130},
      {1, 1, 9, 1, EPDC_RC_NO_THREAD, 135},    {5, 0, 9, 1, EPDC_RC_NOT_RUNNABLE, 129},
      {5, 0, 1, 3, EPDC_RC_NOT_RUNNABLE, 129},
  };
  for (const Case &c : cases) {
    t.state_byte = c.state;
    log.clear();
    auto action = run(c.type, {c.view, 1, 1, 1}, c.thread);
    EXPECT_EQ(action->result(), c.result) << int(c.type) << " " << c.view;
    EXPECT_EQ(action->message_number(), c.message) << int(c.type) << " " << c.view;
    // A refused action must not have reached the thread or the process at all.
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(Run_Action_Test, TypesWithoutAnAction) {
  // 0 and 14 lie just outside the types performed in the other tests, and 9 is the gap between
  // them.
  for (uint8_t type : {0, 9, 14})
    EXPECT_EQ(run(type, {1, 1, 1, 1}), nullptr) << int(type);
}

TEST_F(Run_Action_Test, JumpPicksTheCandidateInTheCurrentFunction) {
  Fake_Entry *f = part->add_entry(1, "f");
  Fake_Entry *g = part->add_entry(2, "g");
  part->functions = {{{0x100, 0x200}, f}, {{0x200, 0x300}, g}};
  struct Case {
    std::vector<uint32_t> candidates;
    uint32_t current;
    Call_Log calls;
    EPDC_Return_Code result;
    uint32_t message;
  };
  // 0x110 is 272 and lies in f; 0x210 is 528 and lies in g, as does the current address 0x250.
  // With both candidates in f the first is taken, with one in each function g's wins, and a
  // current address in neither function gives message 177.
  const Case cases[] = {
      {{0x110, 0x120}, 0x250, {"t jump to 272"}, EPDC_RC_OK, 0},
      {{0x110, 0x210}, 0x250, {"t jump to 528"}, EPDC_RC_OK, 0},
      {{0x110, 0x210}, 0x400, {}, EPDC_RC_NO_EVENT, 177},
      {{}, 0x250, {}, EPDC_RC_NO_EVENT, 132},
  };
  for (const Case &c : cases) {
    part->lines[{1, 5}] = c.candidates;
    t.address = c.current;
    log.clear();
    auto action = run(7, {1, 1, 1, 5});
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(action->result(), c.result);
    EXPECT_EQ(action->message_number(), c.message);
  }
}

TEST_F(Run_Action_Test, RunToMakesOneBreakpointPerCandidateAndRemovesThemLastFirst) {
  part->lines[{1, 5}] = {0x110, 0x210};
  {
    // The inner block ends the action's life while the log can still be read, because its
    // destructor is what removes the breakpoints.
    auto action = run(8, {1, 1, 1, 5});
    EXPECT_EQ(action->result(), 0u);
    EXPECT_EQ(log,
              (Call_Log{"temporary breakpoint at 272", "temporary breakpoint at 528", "t resume"}));
    // Drops the calls of the run itself, leaving just the removals to compare.
    log.clear();
  }
  EXPECT_EQ(log, (Call_Log{"remove breakpoint 2", "remove breakpoint 1"}));
}

TEST_F(Run_Action_Test, LocationFailures) {
  struct Case {
    EPDC_Location where;
    EPDC_Return_Code result;
    uint32_t message;
  };
  const Case cases[] = {
      {{1, 1, 2, 5}, EPDC_RC_NOT_FOUND, 147}, // no such file
      {{2, 1, 1, 9}, EPDC_RC_NO_EVENT, 132},  // a line without code
      {{1, 7, 1, 5}, EPDC_RC_NOT_FOUND, 147}, // no such part
  };
  for (const Case &c : cases) {
    auto action = run(8, c.where);
    EXPECT_EQ(action->result(), c.result) << c.where.view_kind << c.where.part;
    EXPECT_EQ(action->message_number(), c.message);
  }
}

TEST_F(Run_Action_Test, ViewsOfZeroAndFiveAreRefused) {
  // Type 8 refuses the same two views as type 2 does in ChecksGiveTheirResults.
  for (uint32_t view : {0u, 5u}) {
    auto action = run(8, {view, 1, 1, 5});
    EXPECT_EQ(action->result(), EPDC_RC_BAD_VIEW);
    EXPECT_EQ(action->message_number(), 130u);
  }
}

TEST_F(Run_Action_Test, StopFilters) {
  struct Case {
    bool action_hit;
    bool step_hit;
    uint32_t type;
    uint32_t kind_answer, kind_value;
    uint32_t thread_answer, thread_value;
  };
  // The answer and the written value can differ: type 5 on the action thread makes the kind filter
  // answer 1 but write 0. For the thread filter, a hit on the action thread gives 1 for types 1
  // and 3 and 0 for types 2, 4 and 5.
  const Case cases[] = {
      {true, false, 1, 1, 1, 1, 1}, {true, false, 5, 1, 0, 0, 0}, {true, true, 3, 1, 1, 1, 1},
      {true, true, 2, 1, 1, 0, 0},  {false, true, 5, 1, 1, 1, 1}, {false, false, 1, 0, 0, 0, 0},
      {true, false, 4, 1, 1, 0, 0},
  };
  Fake_Program_Thread stepper(&log, "s");
  // The filters write 0 or 1, so 99 shows a cell that was left alone.
  uint32_t cell = 99;
  Fake_Variable variable(&cell, nullptr, "flow");
  Step_Kind_Filter kind(program, &variable);
  Step_Thread_Filter thread(program, &variable);
  for (const Case &c : cases) {
    program->set_action(c.type, &t);
    program->set_step_thread(&stepper);
    t.owns = c.action_hit;
    stepper.owns = c.step_hit;
    EXPECT_EQ(kind.stop_here(nullptr), c.kind_answer) << c.action_hit << c.step_hit << c.type;
    // Must be read before the thread filter runs, since both filters write to the same cell.
    EXPECT_EQ(cell, c.kind_value) << c.action_hit << c.step_hit << c.type;
    EXPECT_EQ(thread.stop_here(nullptr), c.thread_answer) << c.action_hit << c.step_hit << c.type;
    EXPECT_EQ(cell, c.thread_value) << c.action_hit << c.step_hit << c.type;
  }
  // Without a cell nothing is written and the answer stands.
  Step_Kind_Filter bare(program, nullptr);
  t.owns = false;
  stepper.owns = false;
  cell = 99;
  EXPECT_EQ(bare.stop_here(nullptr), 0u);
  EXPECT_EQ(cell, 99u);
  // The script filter without an owner only answers.
  Step_Script_Filter script(program, &variable);
  // It has the variable, yet leaves the cell at 99.
  EXPECT_EQ(script.stop_here(nullptr), 1u);
  EXPECT_EQ(cell, 99u);
}

} // namespace
