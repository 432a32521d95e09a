// A code breakpoint's condition made by the test evaluator at the breakpoint's
// place and tested by the real program event on each hit of the scripted
// debuggee: true stops, false and failures go on.
#include "model/breakpoints/epdc_code_breakpoint.hpp"

#include "code_breakpoint_fakes.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval_values_units.hpp"
#include "evaltest_loader.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/program_event_location.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fixture.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Conditions are made by the evaluator manager at one place of a unit of
// language 2, whose evaluator is the test plug-in.
class Evaluating_Table : public Fake_Monitor_Table {
public:
  // Both pointers are borrowed from the fixture, whose place member and evaluator manager must
  // outlive this table.
  Evaluating_Table(Evaluator_Manager *manager, Program_Location *place)
      : Fake_Monitor_Table(nullptr), manager_(manager), place_(place) {}
  // The location passed in is ignored: each text is built at the fixed place_. On failure the code
  // becomes EPDC_RC_REFUSED and null is returned; on success return_code is left as the caller set
  // it.
  std::unique_ptr<Evaluated_Expression> resolve_location(uint32_t &return_code, EPDC_Location &,
                                                         uint32_t, const IString &text, uint32_t &,
                                                         IString &error_text,
                                                         Expression_Place *) override {
    ++resolutions;
    std::unique_ptr<Evaluated_Expression> made(
        manager_->expression_at_location(place_, text, nullptr, nullptr, error_text));
    if (made == nullptr)
      return_code = EPDC_RC_REFUSED;
    return made;
  }
  int resolutions = 0;

private:
  Evaluator_Manager *manager_;
  Program_Location *place_;
};

// Counts the hits an event tells its listeners of.
class Events_Heard : public Program_Event_Listener {
public:
  void event_unresolved(Trigger *) override {}
  // Only firings are counted; the other notifications are ignored, so the count shows whether a
  // condition let a hit through.
  void event_fired(Trigger *) override { ++fired; }
  void event_resolved(Trigger *) override {}
  void remove(Trigger *) override {}
  int fired = 0;
};

// The fixture joins a real model and program to a scripted process and the test plug-in. Tests
// make a breakpoint with conditional, set the plug-in's answers through control, and hit the patch
// to see whether the event fires.
class Breakpoint_Condition_Test : public Model_Fixture {
protected:
  void SetUp() override {
    plugin = std::make_unique<Evaltest_On_Path>(
        loader, "xcx", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    control = plugin->control;
    ASSERT_NE(control, nullptr);
    // Bit 5 stands for DbgTestExpr, the same index under which codes holds its answer. It is
    // cleared before the evaluator manager is first asked for.
    if (without_test_entry)
      control->filled &= ~(uint64_t{1} << 5);
    Model_Fixture::SetUp();
    unit.language = 2;
    // The maker has to be in place before the model makes its monitor table, or conditions would
    // not reach Evaluating_Table.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto made = std::make_unique<Evaluating_Table>(host.evaluator_manager(nullptr), &place);
      resolver = made.get();
      return made;
    };
    // Called for its effect: the maker runs and leaves resolver pointing at the table, which the
    // model owns.
    model->monitor_table();

    scripted.load("PROG.DLL", {{1, 0x402000, 0x1000}});
    debuggee = program.adopt_process(&scripted);
    ASSERT_NE(debuggee, nullptr);
    // The thread stands at 0x402003, where the tests find the patch for main, 3 bytes past the
    // function's entry at 0x402000.
    thread = scripted.start_thread("T", 0x402003);
    scripted.notify_thread_added(thread, 1);
    ASSERT_EQ(debuggee->threads().size(), 1u);
    model->set_debuggee(debuggee);
    table = model->breakpoint_table();

    auto module = std::make_unique<Entry_Module>("PROG.DLL");
    // The function's address lies in the range loaded above for PROG.DLL, so a breakpoint on main
    // can be planted at once.
    module->add(2, "main", {"main.pli"})->add_function(21, "main", 0x402000);
    model->part_table()->add_module(std::move(module));
  }
  // Order matters: breakpoints go first, while the program still has their events, then the model,
  // then leftover events and processes.
  void TearDown() override {
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    model->set_debuggee(nullptr);
    Model_Fixture::TearDown();
    for (uint32_t i = program.events().count(); i-- > 0;)
      program.delete_event(program.events().at(i));
    for (uint32_t i = program.processes().count(); i-- > 0;)
      delete program.processes().at(i);
    // The plug-in goes last, since expressions give their representation back through its
    // DbgFreeExprIntRep when their breakpoint is removed.
    plugin.reset();
  }
  // A breakpoint on main guarded by TEXT, taken by the table.
  EPDC_Code_Breakpoint *conditional(const char *text) {
    auto request = std::make_unique<Wire_Request>();
    request->attributes = 0;
    request->text_1 = "main";
    // text_1 names where to stop; inner_text is the condition tested there.
    request->inner_text = text;
    request->inner_location = EPDC_View_Location{1, 2, 1, 11};
    auto made = std::make_unique<EPDC_Code_Breakpoint>(
        std::move(request), table->last_identifier() + 1, table, model, nullptr);
    EPDC_Code_Breakpoint *kept = made.get();
    // On failure the breakpoint is destroyed here and the caller gets null, so tests assert on the
    // result before using it.
    if (made->result() != 0)
      return nullptr;
    // The table now owns the breakpoint; the returned pointer is good until the table removes it.
    table->add_or_replace(std::move(made));
    return kept;
  }
  // Gives null when the breakpoint has no event location, when that location has no event, or when
  // the event is not a code event.
  Code_Event *event_of(EPDC_Code_Breakpoint *breakpoint) {
    auto *location = dynamic_cast<Program_Event_Location *>(breakpoint->location());
    if (location == nullptr || location->event() == nullptr)
      return nullptr;
    return dynamic_cast<Code_Event *>(location->event()->as_code_event());
  }
  // Counts calls since the log was last cleared, so a test that wants calls per hit clears
  // control->log first.
  size_t test_calls() const { return control->calls("DbgTestExpr").size(); }

  // The plug-in's main leaves DbgTestExpr out.
  bool without_test_entry = false;
  Events_Heard heard;
  Win32_OS_Services loader{nullptr, IString()};
  std::unique_ptr<Evaltest_On_Path> plugin;
  Evaltest_Control *control = nullptr;
  Fake_Unit_Owner owner;
  Fake_Unit unit{&owner};
  // Offset 3 in object 1, which is loaded at 0x402000, agrees with the patch address 0x402003.
  Module_Address address{IString("PROG.DLL"), 1, Unsigned_Bits(uint32_t(3))};
  Program_Location place{&unit, nullptr, 11, &address};
  Evaluating_Table *resolver = nullptr;
  // The program outlives the model, whose breakpoints remove its events.
  Scripted_Process scripted{"1"};
  Debuggee_Program program;
  Program_Process *debuggee = nullptr;
  Scripted_Thread *thread = nullptr;
  EPDC_Breakpoint_Table *table = nullptr;
};

class Untestable_Condition_Test : public Breakpoint_Condition_Test {
protected:
  // Set in the constructor because SetUp reads the flag, and a test body would run too late.
  Untestable_Condition_Test() { without_test_entry = true; }
};

} // namespace

TEST_F(Breakpoint_Condition_Test, TheEventTestsTheConditionOnEachHit) {
  EPDC_Code_Breakpoint *breakpoint = conditional("total>1");
  ASSERT_NE(breakpoint, nullptr);
  EXPECT_EQ(resolver->resolutions, 1);
  ASSERT_NE(breakpoint->condition(), nullptr);
  Code_Event *event = event_of(breakpoint);
  ASSERT_NE(event, nullptr);
  event->clients().append(&heard);
  Scripted_Patch *patch = scripted.space().patch_at(0x402003);
  ASSERT_NE(patch, nullptr);
  auto *expression =
      dynamic_cast<Engine_Evaluated_Expression *>(breakpoint->condition()->expression());
  ASSERT_NE(expression, nullptr);
  EXPECT_EQ(expression->expression_text().str(), "total>1");
  Program_Thread *hit_thread = debuggee->threads().front();

  // DbgTestExpr's answer as a table: 8 holds, 0 does not, any other code
  // is a failure and the thread goes on.
  struct Case {
    uint16_t answer;
    bool stops;
  };
  // The final 8 repeats the first case to show that neither a false answer nor a failure switches
  // the condition off: fired ends at 2 after four hits.
  for (const Case &c : {Case{8, true}, Case{0, false}, Case{33, false}, Case{8, true}}) {
    SCOPED_TRACE(c.answer);
    control->codes[5] = c.answer;
    control->log.clear();
    // Pending events are not drained between cases, so each case compares with the counts taken
    // just before its hit.
    size_t pending = hit_thread->pending_events().size();
    int fired = heard.fired;
    patch->hit(thread);
    // Exactly one test per hit, and an ASSERT because the next line takes the front of the list of
    // calls.
    ASSERT_EQ(test_calls(), 1u);
    const Evaltest_Call *call = control->calls("DbgTestExpr").front();
    // The expression's own representation, in its context for the thread hit.
    EXPECT_EQ(call->args[1], reinterpret_cast<uintptr_t>(
                                 static_cast<Evaluation_Context *>(expression->context())));
    // The hit itself must have put the stopped thread into the context, since the condition was
    // built before any thread was hit.
    EXPECT_EQ(expression->context()->thread_object(), hit_thread);
    EXPECT_EQ(heard.fired, fired + (c.stops ? 1 : 0));
    EXPECT_EQ(hit_thread->pending_events().size(), pending + (c.stops ? 1 : 0));
  }
}

TEST_F(Untestable_Condition_Test, AnEvaluatorThatCannotTestLetsTheThreadGoOn) {
  // Without DbgTestExpr the proxy answers false without calling anything.
  EPDC_Code_Breakpoint *breakpoint = conditional("total>1");
  // A missing test entry does not prevent the breakpoint from being made; it only shows when the
  // patch is hit.
  ASSERT_NE(breakpoint, nullptr);
  Code_Event *event = event_of(breakpoint);
  ASSERT_NE(event, nullptr);
  event->clients().append(&heard);
  Scripted_Patch *patch = scripted.space().patch_at(0x402003);
  ASSERT_NE(patch, nullptr);
  patch->hit(thread);
  EXPECT_EQ(test_calls(), 0u);
  EXPECT_EQ(heard.fired, 0);
  EXPECT_TRUE(debuggee->threads().front()->pending_events().empty());
}

TEST_F(Breakpoint_Condition_Test, ARefusedConditionPlantsNothing) {
  // The evaluator refuses to build the text: no context, so no breakpoint.
  control->codes[0] = 5;
  auto request = std::make_unique<Wire_Request>();
  request->attributes = 0;
  request->text_1 = "main";
  request->inner_text = "total>";
  // Built directly and not through conditional, which would return null and leave no object to
  // inspect. The table never receives it.
  EPDC_Code_Breakpoint refused(std::move(request), 1, table, model, nullptr);
  EXPECT_EQ(refused.result(), EPDC_RC_REFUSED);
  EXPECT_EQ(refused.location(), nullptr);
  EXPECT_EQ(refused.condition(), nullptr);
  // The condition is part of making the breakpoint: when its text is refused, neither a patch nor
  // an event is left for main, although main itself can be found.
  EXPECT_EQ(scripted.space().patch_at(0x402003), nullptr);
  EXPECT_EQ(program.events().count(), 0u);
}

TEST_F(Breakpoint_Condition_Test, TheConditionGoesWithItsBreakpointAndLeavesTheEvent) {
  EPDC_Code_Breakpoint *breakpoint = conditional("total>1");
  ASSERT_NE(breakpoint, nullptr);
  ASSERT_EQ(program.events().count(), 1u);
  // Drops the calls made while building, so the single DbgFreeExprIntRep counted below belongs to
  // the removal.
  control->log.clear();
  table->remove(breakpoint);
  // The event and its patch are gone; the expression gave its
  // representation back.
  EXPECT_EQ(program.events().count(), 0u);
  EXPECT_EQ(scripted.space().patch_at(0x402003), nullptr);
  EXPECT_EQ(control->calls("DbgFreeExprIntRep").size(), 1u);
}
