// The program: its thread list, stop information and stop handling, over
// the fakes.
#include "model_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "host/cul_os_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"

#include <gtest/gtest.h>

namespace {

// `program` is borrowed from the model when the test starts. A test that makes the model drop its
// program has to fetch the pointer again, as Storage_Check_Test does.
class EPDC_Program_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    program = model->program();
  }
  // Answers the thread list slot by slot, with 0 for an empty slot. {1, 0, 3, 4} therefore shows
  // that the second slot is kept open, which a plain list of live threads would hide.
  std::vector<uint32_t> identifiers() const {
    std::vector<uint32_t> ids;
    for (const auto &thread : program->threads())
      ids.push_back(thread == nullptr ? 0 : thread->identifier());
    return ids;
  }

  EPDC_Program *program = nullptr;
};

// Ending b answers 1 the first time and 0 the second, when its controller is no longer listed. The
// identifier 2 is then retired, not free.
TEST_F(EPDC_Program_Test, EndedIdentifiersWaitForTheNextStop) {
  Fake_Program_Thread a, b, c, d, e;
  program->thread_created(&a);
  program->thread_created(&b);
  program->thread_created(&c);
  EXPECT_EQ(program->thread_ended(&b, 0), 1u);
  EXPECT_EQ(program->thread_ended(&b, 0), 0u);
  // d is appended with identifier 4 although slot 2 is empty, because 2 is still retired. The list
  // has four slots but thread_count() answers 3, so the count leaves out empty slots.
  program->thread_created(&d);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 0, 3, 4}));
  EXPECT_EQ(program->thread_count(), 3u);
  // The next stop empties the retired identifiers.
  program->stopped(IString(), 0);
  EXPECT_TRUE(program->retired_identifiers().empty());
  // With 2 no longer retired, e takes both that identifier and the empty slot. The list shows 2
  // between 1 and 3 instead of a 5 at the end.
  program->thread_created(&e);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(program->thread_of_controller(&e), program->find_thread(2));
}

// Shows which thread becomes current when the current one ends, and that an ended thread also
// leaves the stopped threads.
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
  // Thread b is still listed here as 2, yet the program is left with no current thread. Callers
  // must expect a null current thread even while threads remain.
  program->thread_ended(&a, 0);
  EXPECT_EQ(program->current_thread(), nullptr);
}

// The frozen count counts notes, not distinct threads: freezing the same thread twice gives 2. It
// stays between 0 and, here, 2, which is also the number of threads.
TEST_F(EPDC_Program_Test, EndOfKindTwoAndFrozenBounds) {
  Fake_Program_Thread a, b;
  program->thread_created(&a);
  program->thread_created(&b);
  EPDC_Thread *first = program->find_thread(1);
  program->note_frozen(first);
  program->note_frozen(first);
  EXPECT_EQ(program->frozen_count(), 2u);
  // Emptied before the third freeze, so that the size of 2 checked below covers that freeze as
  // well. Only the two thaws that move the count from 2 to 0 add to the list; the freeze at the
  // upper bound and the thaw at 0 add nothing.
  session->thread_list->noted.clear();
  program->note_frozen(first);
  EXPECT_EQ(program->frozen_count(), 2u);
  program->note_thawed(first);
  program->note_thawed(first);
  EXPECT_EQ(session->thread_list->noted.size(), 2u);
  program->note_thawed(first);
  EXPECT_EQ(program->frozen_count(), 0u);
  EXPECT_EQ(session->thread_list->noted.size(), 2u);

  // The other tests end threads with 0. A second argument of 2 also sets the stop override and
  // gives stop reason 10.
  program->thread_ended(&b, 2);
  EXPECT_EQ(program->stop_override(), 1u);
  EXPECT_EQ(program->stop_reason(), 10u);
}

// The process identifier is given as "255" and appears in the text as hexadecimal FF. The second
// stop text moves to the front of the stop text, followed by three blanks, and is left empty.
TEST_F(EPDC_Program_Test, ThreadChangeWhileNotCollectingNamesTheProcess) {
  Fake_Process_Object process("255");
  Fake_Program_Process debuggee(&process);
  model->set_debuggee(&debuggee);
  Fake_Program_Thread a;
  program->thread_created(&a);
  // Must come before the thread change: it is the state in which the change goes into the stop
  // text and nothing reaches the thread list's notes.
  model->stop_collecting();
  program->set_second_stop_text_if_empty(IString("X"));
  program->note_thread_change(program->find_thread(1));
  IString m182;
  ASSERT_NE(session->os_services(), nullptr);
  session->os_services()->message_text(m182, 182);
  // An empty message would let the comparison below pass without showing that message 182 was
  // used.
  EXPECT_FALSE(m182.isEmpty());
  EXPECT_EQ(program->stop_text().str(), "X   " + m182.str() + ": FF");
  EXPECT_TRUE(program->second_stop_text().isEmpty());
  EXPECT_EQ(program->stop_reason(), 1u);
  EXPECT_TRUE(session->thread_list->noted.empty());
  // The debuggee is a local of this test and the model outlives it, so the model has to let go of
  // it here.
  model->set_debuggee(nullptr);
}

} // namespace

namespace {

// The stop handler over one thread "a" that has stopped.
class Stop_Handler_Test : public EPDC_Program_Test {
protected:
  // The order of creation matters: a becomes thread 1 and b thread 2, which the tests rely on. The
  // log is emptied last, since the tests compare it whole and calls made during the setup would
  // break them.
  void SetUp() override {
    EPDC_Program_Test::SetUp();
    model->set_process(&process);
    model->set_debuggee(&debuggee);
    program->thread_created(&a);
    program->thread_created(&b);
    log.clear();
  }
  void TearDown() override {
    // Detached before the base tears the model down; the debuggee itself is a member and lives
    // until the fixture is destroyed.
    model->set_debuggee(nullptr);
    EPDC_Program_Test::TearDown();
  }
  // Thread T stops, then the debuggee; answers whether a reply was posted.
  bool stop(Fake_Program_Thread &t, const char *text = "", uint8_t kind = 0) {
    // Replies are recognised by the queue growing, so replies left waiting by an earlier stop in
    // the same test do not count.
    uint32_t before = queue.waiting();
    // Cleared for each stop, so that a test calling this helper several times starts every stop
    // from the same execution state.
    model->clear_execution_state();
    program->thread_stopped(program->thread_of_controller(&t));
    program->stopped(IString(text), kind);
    return queue.waiting() > before;
  }

  Fake_Debuggee_Program process;
  // The debuggee and both threads write to one log. A test can therefore check the order of calls
  // across them, such as a breakpoint removal before a run.
  Fake_Program_Process debuggee{nullptr, &log};
  Fake_Program_Thread a{&log, "a"};
  Fake_Program_Thread b{&log, "b"};
};

// Entry 5 makes one step per stop and stays at the head of the script until the count of 3 is used
// up. The script keeps two entries after the first and second stops and has one, entry 4, after
// the third.
TEST_F(Stop_Handler_Test, CountedStepRunsThreeTimes) {
  program->set_script({{5, nullptr}, {4, nullptr}});
  program->set_step(3, 1, &a);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(stop(a));
    EXPECT_EQ(program->script().size(), i < 2 ? 2u : 1u) << i;
  }
  EXPECT_EQ(log, (Call_Log{"a step mode 0", "a step mode 0", "a step mode 0"}));
  log.clear();
  // The fourth stop finds only entry 4, which runs the debuggee. That ends the script and also
  // clears the step thread and the stopped threads.
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, Call_Log{"run"});
  EXPECT_TRUE(program->script().empty());
  EXPECT_EQ(program->step_thread(), nullptr);
  EXPECT_TRUE(program->stopped_threads().empty());
}

// Entries that do not resume the thread are followed by the next one within the same stop. The
// first stop reads 2 from the variable, goes on to entry 5 and steps at once, so the counter is
// already 1 when it returns.
TEST_F(Stop_Handler_Test, CodeThreeReadsTheCounterFromItsVariable) {
  uint32_t depth = 2;
  Fake_Variable variable(&depth, nullptr, "depth");
  program->set_script({{3, &variable}, {2, nullptr}, {5, nullptr}, {4, nullptr}});
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(program->step_counter(), 1);
  EXPECT_EQ(program->step_direction(), 1);
  // The second stop makes the last counted step. Entries 3, 2 and 5 are then used up, the
  // direction is back to 0, and entry 4 waits for the next stop.
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(program->step_direction(), 0);
  EXPECT_EQ(log, (Call_Log{"a step mode 0", "a step mode 0"}));
  EXPECT_EQ(program->script().size(), 1u);
}

// With a direction of -1 and no position for the thread, entry 8 comes out as a step in mode 1.
TEST_F(Stop_Handler_Test, BackwardStepWithoutAPositionStepsAsCodeSix) {
  a.has_position = false;
  program->set_script({{8, nullptr}});
  program->set_step(0, -1, &a);
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, Call_Log{"a step mode 1"});
}

// The thread's answer to the continue step decides what follows. With 1 the thread is already on
// its way and entry 7 waits for another stop; with 0 nothing was resumed, so entry 7 steps in mode
// 2 during the same stop.
TEST_F(Stop_Handler_Test, ContinueStepRunsOnOrGoesToTheNextStep) {
  struct Case {
    uint32_t answer;
    Call_Log calls;
  };
  for (const Case &c :
       {Case{1, {"a continue step"}}, Case{0, {"a continue step", "a step mode 2"}}}) {
    a.continue_answer = c.answer;
    // Set again in each round, because the first round leaves entry 7 behind.
    program->set_script({{9, nullptr}, {7, nullptr}});
    log.clear();
    EXPECT_FALSE(stop(a));
    EXPECT_EQ(log, c.calls) << c.answer;
  }
}

// Entry 0 places a breakpoint at the caller's address, 0x400, logged in decimal as 1024. It does
// not resume the thread, so entry 9 follows in the same stop.
TEST_F(Stop_Handler_Test, ReturnBreakpointAtTheCallersReturnAddress) {
  a.has_caller = true;
  a.caller = 0x400;
  program->set_script({{0, nullptr}, {9, nullptr}});
  a.continue_answer = 1;
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, (Call_Log{"return breakpoint at 1024", "a continue step"}));
  ASSERT_EQ(program->return_breakpoints().size(), 1u);
  auto *breakpoint = debuggee.breakpoints[0].get();
  // hit() below works through the listeners, so the program must be registered there for the rest
  // of the test to mean anything.
  ASSERT_EQ(breakpoint->listeners.size(), 1u);
  // Gives the hit a counter and a step thread to clear; without this the checks for 0 and null
  // would hold anyway.
  program->set_step(2, 1, &a);
  // The hit replaces the remaining script with a single entry 4 and empties the program's list of
  // return breakpoints. The debuggee still has the breakpoint at this point: it is removed at the
  // next stop, before the run.
  breakpoint->hit();
  EXPECT_EQ(program->script().size(), 1u);
  EXPECT_EQ(program->script()[0].code, 4u);
  EXPECT_EQ(program->step_thread(), nullptr);
  EXPECT_EQ(program->step_counter(), 0);
  EXPECT_TRUE(program->return_breakpoints().empty());
  log.clear();
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, (Call_Log{"remove breakpoint 1", "run"}));
  EXPECT_TRUE(debuggee.breakpoints.empty());
}

TEST_F(Stop_Handler_Test, ResumeEmptiesTheStoppedThreads) {
  program->set_script({{4, nullptr}});
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, Call_Log{"run"});
  EXPECT_TRUE(program->stopped_threads().empty());
}

// The script belongs to b, the step thread, but a stops. Entry 4 would have run the debuggee
// without a reply; instead the script is dropped and the stop is reported.
TEST_F(Stop_Handler_Test, AStopInAnotherThreadDropsTheScript) {
  program->set_script({{4, nullptr}});
  program->set_step(0, 0, &b);
  EXPECT_TRUE(stop(a));
  EXPECT_TRUE(program->script().empty());
  EXPECT_EQ(program->step_thread(), nullptr);
  // A plain stop: the stopped thread refreshes its views.
  EXPECT_EQ(log, Call_Log{"thread 1 refresh"});
}

// The symbol at 0x500 is found, so the first stop sets a breakpoint there (1280 in decimal),
// leaves entry 9 as the script and runs on without a reply.
TEST_F(Stop_Handler_Test, LanguageStartRunsOnceAndIsRemovedAtTheNextStop) {
  debuggee.symbols["HmweLanguageProcessComponentActionSubroutine"] = 0x500;
  program->set_language_start(0);
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, (Call_Log{"run to 1280", "run"}));
  EXPECT_NE(program->language_start_breakpoint(), nullptr);
  EXPECT_EQ(program->language_start_pending(), 1u);
  ASSERT_EQ(program->script().size(), 1u);
  EXPECT_EQ(program->script()[0].code, 9u);
  log.clear();
  // The breakpoint is removed before entry 9 is carried out. The continue step leaves the script
  // with nothing more to do, so this stop is reported and thread 1 refreshes.
  EXPECT_TRUE(stop(a));
  EXPECT_EQ(log, (Call_Log{"remove breakpoint 1", "a continue step", "thread 1 refresh"}));
  EXPECT_EQ(program->language_start_pending(), 0u);
  EXPECT_EQ(program->language_start_breakpoint(), nullptr);
}

// No symbol is set up here and the argument is 2. The stop is reported at once, and the pending
// mark is cleared all the same, so it does not linger into later stops.
TEST_F(Stop_Handler_Test, LanguageStartWithoutARunReports) {
  program->set_language_start(2);
  EXPECT_TRUE(stop(a));
  EXPECT_EQ(program->language_start_pending(), 0u);
}

// The attach notification is set and the current command is an attach. The stop then runs the
// debuggee instead of posting a reply, uses up the notification and notes the stopped thread for
// the thread list.
TEST_F(Stop_Handler_Test, AttachCompletionResumesWithoutAReply) {
  session->set_attach_notification(1);
  session->dispatcher()->set_current_command(
      std::make_unique<EPDC_Failed_Command>(model, EPDC_PROCESS_ATTACH));
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, Call_Log{"run"});
  EXPECT_EQ(session->attach_notification(), 0u);
  ASSERT_EQ(session->thread_list->noted.size(), 1u);
  EXPECT_EQ(session->thread_list->noted[0], program->find_thread(1));
  // The dispatcher owns the command, which was built on the model; it is dropped here while the
  // model still exists.
  session->dispatcher()->set_current_command(nullptr);
}

TEST_F(Stop_Handler_Test, EventKindTwoEmptiesTheTextAndReports) {
  // A text already present would normally be kept, so reading "given" afterwards proves that kind
  // 2 empties the old text first.
  program->set_stop_text_if_empty(IString("old"));
  EXPECT_TRUE(stop(a, "given", 2));
  EXPECT_EQ(program->stop_text().str(), "given");
  EXPECT_EQ(program->current_thread(), program->find_thread(1));
  // The stopped threads are emptied although the stop is reported, while thread 1 stays the
  // current one.
  EXPECT_TRUE(program->stopped_threads().empty());
}

// Storage-check mode, with thread a stopped in a part with debug information.
class Storage_Check_Test : public Stop_Handler_Test {
protected:
  // Calls the setup of EPDC_Program_Test and not that of Stop_Handler_Test, because the setting
  // word has to be written before the program under test is made. The process, the debuggee and
  // the threads are then attached to the program fetched afterwards.
  void SetUp() override {
    EPDC_Program_Test::SetUp();
    session->capabilities()->set_setting_word(3, 1);
    model->forget_process(nullptr);
    // The pointer taken by the base setup may belong to the program just forgotten, so it is
    // fetched again before any thread is created.
    program = model->program();
    model->set_process(&process);
    model->set_debuggee(&debuggee);
    program->thread_created(&a);
    program->thread_created(&b);
    auto module = std::make_unique<Fake_Module>(1, &log);
    // The module owns the part and is moved into the part table below; `part` stays as a borrowed
    // pointer to it.
    part = module->add_part(1);
    part->name_ = IString("PART");
    part->files = {&file};
    module->unit_parts[0x10] = part;
    model->part_table()->add_module(std::move(module));
    // Ties the thread's address to the part: address 0x1010 has the form of module 1 at unit 0x10,
    // and unit 0x10 of that module is PART.
    debuggee.forms[0x1010] = {Module_Address(IString("M"), 1, Unsigned_Bits(0x10u))};
    a.address = 0x1010;
    log.clear();
  }
  Fake_Part *part = nullptr;
  // Only its address is used, as the identity of a source file; its value is not read.
  int file = 0;
};

// In this mode a plain stop still works out where the thread is, loading the part on the way, and
// only then resumes. The location is therefore set although no reply is posted.
TEST_F(Storage_Check_Test, APlainStopRunsOnWithoutAReply) {
  ASSERT_EQ(program->storage_check_mode(), 1u);
  EXPECT_FALSE(stop(a));
  EXPECT_EQ(log, (Call_Log{"part 1 load", "run with 0"}));
  EXPECT_EQ(program->find_thread(1)->location().part, 1u);
}

TEST_F(Storage_Check_Test, AnExceptionReportsWithItsReason) {
  // The flag selects the stop reason, 5 for 1 and 6 for 0. The stop() helper is not used, since
  // the exception has to arrive between the thread's stop and the debuggee's.
  for (uint32_t flag : {1u, 0u}) {
    program->thread_stopped(program->find_thread(1));
    program->event_exception(program->find_thread(1), IString("bad"), flag);
    model->clear_execution_state();
    uint32_t before = queue.waiting();
    program->stopped(IString(), 0);
    EXPECT_EQ(queue.waiting(), before + 1) << flag;
    EXPECT_EQ(program->stop_reason(), flag != 0 ? 5u : 6u);
    EXPECT_EQ(program->second_stop_text().str(), "bad");
  }
}

TEST_F(Storage_Check_Test, StorageReportAtNamesTheSourcePosition) {
  IString m154;
  session->os_services()->message_text_with_inserts(m154, 154, {"OBJ", "7", "a.pli"});
  IString plain;
  session->os_services()->message_text_with_inserts(plain, 154, {"OBJ", "1", "PART"});
  ASSERT_FALSE(m154.isEmpty());
  struct Case {
    bool source;
    std::string text;
  };
  for (const Case &c :
       {Case{true, m154.str() + " what before"}, Case{false, plain.str() + " what before"}}) {
    a.source =
        c.source ? std::make_unique<Source_Location>(Source_Location{&file, "a.pli", 7}) : nullptr;
    // The stop text is only set when empty, so the text of the previous round must be cleared
    // before "before" is put in.
    program->clear_stop_info();
    program->set_stop_text_if_empty(IString("before"));
    model->clear_execution_state();
    uint32_t waiting = queue.waiting();
    // Posts the reply by itself, with no stopped() call. The message comes first, then the text
    // given here, then the stop text that was already there: "... what before".
    program->storage_report_at(&a, Unsigned_Bits(0x1010u), IString("OBJ"), IString("what"));
    EXPECT_EQ(program->stop_text().str(), c.text);
    EXPECT_EQ(queue.waiting(), waiting + 1);
  }
}

} // namespace

namespace {

TEST_F(EPDC_Program_Test, RegisterGroupsPutTheDefaultFirstThenKindOne) {
  // Without a debuggee there is no machine to ask, and the list is empty, not an error.
  EXPECT_TRUE(session->register_groups().empty());
  // The first group is the default and is listed although its last field is 2. Of the others, only
  // those whose last field is 1 follow, in table order: General (2) and Segment (4).
  const HSL_Register_Group_Descriptor groups[] = {
      {0, 7, "Default", 2}, {0, 1, "Float", 0},   {0, 2, "General", 1},
      {0, 3, "Other", 2},   {0, 4, "Segment", 1},
  };
  HSL_Machine_Description description("test", groups, 5, nullptr, 0, 0, nullptr);
  HSL_Machine machine(&description);
  Fake_Process_Object process("1", &machine);
  Fake_Program_Process debuggee(&process);
  model->set_debuggee(&debuggee);
  std::vector<uint32_t> numbers;
  for (const HSL_Register_Group *group : session->register_groups())
    numbers.push_back(group->number());
  EXPECT_EQ(numbers, (std::vector<uint32_t>{7, 2, 4}));
  // Asked again, the list is made afresh.
  EXPECT_EQ(session->register_groups().size(), 3u);
  model->set_debuggee(nullptr);
}

// The instruction pointer's group comes second, once, so that a registers
// window opens with where the thread is.
TEST_F(EPDC_Program_Test, RegisterGroupsPutTheInstructionPointersGroupSecond) {
  // Status has 2 in its last field and so would normally be left out. It can only get into the
  // list as the group of the instruction pointer.
  const HSL_Register_Group_Descriptor groups[] = {
      {0, 7, "Default", 1}, {0, 1, "Float", 0},   {0, 2, "Status", 2},
      {0, 3, "Other", 2},   {0, 4, "Segment", 1},
  };
  // Flags, parent, group index, number, name, expression, mapping, bits, fields, kind.
  const HSL_Register_Descriptor registers[] = {
      {7, 0xFFFF, 0, 0, "EAX", nullptr, nullptr, 32, 0, 0},
      {0x17, 0xFFFF, 2, 1, "EIP", nullptr, nullptr, 32, 0, 0},
  };
  // With index 1 the counter is EIP, in group index 2, so Status comes second: {7, 2, 4}. With
  // index 0 it is EAX, whose group is the default already in first place, so nothing is added: {7,
  // 4}.
  const struct {
    uint32_t counterIndex;
    std::vector<uint32_t> numbers;
  } cases[] = {{1, {7, 2, 4}}, {0, {7, 4}}};
  for (const auto &c : cases) {
    HSL_Machine_Description description("test", groups, 5, registers, 2, c.counterIndex, nullptr);
    HSL_Machine machine(&description);
    Fake_Process_Object process("1", &machine);
    Fake_Program_Process debuggee(&process);
    model->set_debuggee(&debuggee);
    std::vector<uint32_t> numbers;
    for (const HSL_Register_Group *group : session->register_groups())
      numbers.push_back(group->number());
    EXPECT_EQ(numbers, c.numbers) << c.counterIndex;
    // Each round has its own debuggee, process and machine, so the model must let go of them
    // before the round ends.
    model->set_debuggee(nullptr);
  }
}

} // namespace
