// Evaluated expressions and their contexts over the scripted evaluator:
// statuses and their messages, rebuilding, disabling, carried expansion,
// and the manager's expressions at a location and for a symbol.
#include "cul/unsigned_bits.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/engine_evaluator_manager.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/monitor_node.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "eval/value_snapshot.hpp"
#include "eval_values_fixture.hpp"
#include "eval_values_units.hpp"
#include "program/program_location.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_records.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns an IString into a std::string, so EXPECT_EQ compares characters with a literal and prints
// both sides on failure.
std::string evalValuesExpressionText(const IString &value) { return value.str(); }

// Manager_Expressions further down derives from this suite, so whatever is added here also runs
// for the tests of the manager.
class Expressions : public Fake_Expression_Test {};

TEST_F(Expressions, FirstEvaluationMakesTheTreeAndReportsBothChanges) {
  use_root(Fake_Value::scalar("x", "41"));
  // The fake hands this text out as the message of a successful evaluation, and it becomes the
  // label. The node's own expression text stays the bare "x".
  fake.evaluate_text = "x (int)";
  // Status reads 32 before anything is evaluated, the same code a success gives, so the status
  // alone does not tell whether an evaluation has taken place.
  EXPECT_EQ(expression->status(), 32u);
  Monitor_Node *tree = evaluate();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(evalValuesExpressionText(tree->label_text()), "x (int)");
  EXPECT_EQ(evalValuesExpressionText(tree->expression_text_of_node()), "x");
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "41");
  EXPECT_EQ(expression->change_test(1), 1u);
  EXPECT_EQ(expression->change_test(2), 1u);
  EXPECT_EQ(expression->change_test(3), 0u);

  evaluate();
  // The second evaluation yields the same text "41", so neither change is reported again: the
  // flags describe the latest evaluation and do not add up.
  EXPECT_EQ(expression->change_test(1), 0u);
  EXPECT_EQ(expression->change_test(2), 0u);
  EXPECT_EQ(fake.count("free_result"), 1) << "the earlier result goes before a new one";

  // Node handles map to the Fake_Value itself, so editing its text is enough for the next
  // evaluation to read "42". Only the value counts as changed; the tree made first is still the
  // one in use.
  fake.root->text = "42";
  evaluate();
  EXPECT_EQ(expression->value_changed(), 1u);
  EXPECT_EQ(expression->tree_changed(), 0u);
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "42");
}

TEST_F(Expressions, FailuresBecomeStatusAndMessageFetchedOncePerStatus) {
  use_root(Fake_Value::scalar("x", "1"));
  // One code is taken per evaluation: the first two evaluations fail alike, the third fails
  // differently, and the fourth succeeds.
  fake.evaluate_codes = {34, 34, 35, 32};
  Monitor_Node *tree = evaluate();
  EXPECT_EQ(expression->status(), 34u);
  EXPECT_EQ(evalValuesExpressionText(expression->message_text()), "message 53");
  EXPECT_EQ(evalValuesExpressionText(tree->label_text()), "x")
      << "a failure shows the expression text";
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "message 53");
  evaluate();
  // Two evaluations ended in 34 and the message was read several times, yet the manager was asked
  // for number 53 once. The text is fetched when the status changes and kept while it stays.
  EXPECT_EQ(manager.message_requests[53], 1);
  evaluate();
  EXPECT_EQ(evalValuesExpressionText(expression->message_text()), "message 54");
  evaluate();
  EXPECT_EQ(expression->status(), 32u);
  // A success has to clear the message of the failure before it, otherwise the node would go on
  // showing "message 54" in place of "1".
  EXPECT_EQ(evalValuesExpressionText(expression->message_text()), "");
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "1");
}

TEST_F(Expressions, StatusMessagesFollowTheTable) {
  const std::pair<uint16_t, std::string> cases[] = {
      {33, "message 74"}, {34, "message 53"},  {35, "message 54"}, {36, "message 52"},
      {37, "message 51"}, {58, "message 115"}, {40, "message 75"}};
  for (const auto &[code, shown] : cases) {
    use_root(Fake_Value::scalar("x", "1"));
    // A single code is queued, so the message comes from that one answer; a further call of the
    // entry would get 32, the success code.
    fake.evaluate_codes = {code};
    evaluate();
    EXPECT_EQ(evalValuesExpressionText(expression->message_text()), shown) << code;
  }
}

TEST_F(Expressions, RebuildEvaluatesAgainAndKeepsExpandedNodesWhoseKindsMatch) {
  auto inner = Fake_Value::structure("in", {Fake_Value::scalar("a", "1")});
  auto array = Fake_Value::array("arr", 80, Fake_Value::scalar("e", "2"));
  use_root(Fake_Value::structure("s", {inner, array, Fake_Value::scalar("z", "3")}));
  Monitor_Node *tree = evaluate();
  // The arguments are the first index, counted from 1, and the number of children. Here children 1
  // to 3 are made, and the array below gets elements 70 to 74.
  tree->expand(1, 3);
  tree->child(1)->expand(1, 1);
  tree->child(2)->expand(70, 5);
  // The array turns scalar: its expansion is not carried.
  fake.evaluate_codes = {59, 32};
  // Handles of the old tree point to their Fake_Value without owning it, so the replaced array
  // must stay alive until those nodes are gone.
  std::shared_ptr<Fake_Value> old_array = fake.root->members[1];
  fake.root->members[1] = Fake_Value::scalar("arr", "gone");
  int evaluations = fake.count("evaluate");
  Monitor_Node *rebuilt = evaluate();
  // The first call answers 59, which asks for a rebuild; the second, on the rebuilt expression,
  // answers 32. Both happen inside a single evaluate().
  EXPECT_EQ(fake.count("evaluate") - evaluations, 2);
  EXPECT_EQ(expression->rebuilt(), 1u);
  EXPECT_EQ(expression->change_test(3), 1u);
  EXPECT_EQ(expression->status(), 32u);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->created_children(), 3u);
  ASSERT_NE(rebuilt->child(1), nullptr);
  // The structure is a structure in both trees, so its expansion returns. The second member went
  // from array to scalar, so it ends with no children although elements 70 to 74 had been made.
  EXPECT_EQ(rebuilt->child(1)->created_children(), 1u);
  EXPECT_EQ(rebuilt->child(2)->created_children(), 0u);
  EXPECT_EQ(expression->tree_changed(), 1u);
  // One build and one validation belong to making the expression, the other pair to the rebuild.
  EXPECT_EQ(fake.count("build"), 2);
  EXPECT_EQ(fake.count("validate"), 2);
}

TEST_F(Expressions, CarriedExpansionShowsTheFirstFiftyChildren) {
  use_root(Fake_Value::array("arr", 80, Fake_Value::scalar("e", "2")));
  Monitor_Node *tree = evaluate();
  // Elements 70 to 74 are made, but the range itself is not carried over. The rebuilt array gets
  // children 1 to 50 of its 80, so child 70, which had been shown, is absent afterwards.
  tree->expand(70, 5);
  fake.evaluate_codes = {59, 32};
  Monitor_Node *rebuilt = evaluate();
  EXPECT_EQ(rebuilt->created_children(), 50u);
  EXPECT_NE(rebuilt->child(50), nullptr);
  EXPECT_EQ(rebuilt->child(70), nullptr);
}

TEST_F(Expressions, RebuildThatNoLongerValidatesShowsTheTextWithMessage74) {
  use_root(Fake_Value::scalar("x", "1"));
  evaluate();
  fake.evaluate_codes = {59};
  // The fake gives a type only for code 2, so 7 refuses the rebuilt expression. The code itself is
  // not shown: the status becomes 33, whose message is 74, while the same 7 met when the manager
  // makes an expression gives message 73.
  fake.validate_code = 7;
  Monitor_Node *tree = evaluate();
  EXPECT_EQ(expression->status(), 33u);
  EXPECT_EQ(evalValuesExpressionText(expression->message_text()), "message 74");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(evalValuesExpressionText(tree->label_text()), "x");
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "message 74");
  // The evaluator produced no value, yet a tree is still returned and reported as changed, so a
  // caller can go on displaying the node with its text and message.
  EXPECT_EQ(expression->tree_changed(), 1u);
}

TEST_F(Expressions, AnEvaluatorThatKeepsAskingForARebuildIsNotAskedForever) {
  use_root(Fake_Value::scalar("x", "1"));
  // Four requests are queued but two are used: the evaluation that triggers the rebuild and the
  // one after it. The second 59 is then kept as the status, with message 75, instead of starting
  // another rebuild.
  fake.evaluate_codes = {59, 59, 59, 59};
  evaluate();
  EXPECT_EQ(fake.count("evaluate"), 2);
  EXPECT_EQ(expression->status(), 59u);
  EXPECT_EQ(evalValuesExpressionText(expression->message_text()), "message 75");
}

TEST_F(Expressions, DisablingKeepsASnapshotOnlyAfterSuccess) {
  use_root(Fake_Value::scalar("x", "1"));
  // The failure is queued once, so the evaluation after enabling finds the queue empty and is
  // answered 32.
  fake.evaluate_codes = {36};
  evaluate();
  expression->disable();
  EXPECT_EQ(expression->enabled(), 0u);
  EXPECT_EQ(expression->snapshot(), nullptr);
  int evaluations = fake.count("evaluate");
  evaluate();
  EXPECT_EQ(fake.count("evaluate"), evaluations) << "a disabled expression does not evaluate";
  expression->enable();
  // Enabling twice leaves the same state as enabling once; calls are not counted against each
  // other.
  expression->enable();
  EXPECT_EQ(expression->enabled(), 1u);

  Monitor_Node *tree = evaluate();
  EXPECT_EQ(expression->status(), 32u);
  // This time the last evaluation succeeded, so there are values to keep and a snapshot appears,
  // unlike after the failure above.
  expression->stop_tracking();
  ASSERT_NE(expression->snapshot(), nullptr);
  // The live value moves to "2" while tracking is stopped, which lets the next lines tell the
  // snapshot's "1" from a fresh reading.
  fake.root->text = "2";
  EXPECT_EQ(tree->refresh_value(), 0u) << "the snapshot's value stands";
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "1");
  expression->resume_tracking();
  EXPECT_EQ(expression->snapshot(), nullptr);
  // The snapshot is gone, so the node reads the evaluator again and reports the step from "1" to
  // "2" as a change.
  EXPECT_EQ(tree->refresh_value(), 1u);
  EXPECT_EQ(evalValuesExpressionText(tree->value_text()), "2");
}

TEST_F(Expressions, DisabledNodeOutsideTheSnapshotShowsNothing) {
  auto root =
      Fake_Value::structure("s", {Fake_Value::scalar("a", "1"), Fake_Value::scalar("b", "2")});
  use_root(root);
  Monitor_Node *tree = evaluate();
  // The order matters: member 2 is missing only while the snapshot is taken. With the mark
  // cleared, the tree can create a node for it, and that node finds no partner in the snapshot.
  root->missing = {2};
  expression->disable();
  root->missing.clear();
  tree->expand(1, 2);
  // The tree was not expanded when the expression was disabled, yet child 1 has its value: the
  // snapshot covers parts that had no node at that time.
  EXPECT_EQ(evalValuesExpressionText(tree->child(1)->value_text()), "1");
  // An empty text is expected here rather than the live "2", because a disabled expression must
  // not mix current values with kept ones.
  EXPECT_EQ(evalValuesExpressionText(tree->child(2)->value_text()), "");
}

TEST_F(Expressions, CorrespondingNodeFollowsThePathOfIndexes) {
  use_root(
      Fake_Value::structure("s", {Fake_Value::scalar("a", "1"), Fake_Value::scalar("b", "2")}));
  Monitor_Node *tree = evaluate();
  expression->disable();
  Value_Snapshot *snapshot = expression->snapshot();
  EXPECT_EQ(corresponding_node(tree, snapshot), snapshot);
  // Named variables give the two nulls their pointer types. A null on either side gives null back.
  Monitor_Node *no_node = nullptr;
  Value_Snapshot *no_snapshot = nullptr;
  EXPECT_EQ(corresponding_node(no_node, snapshot), nullptr);
  EXPECT_EQ(corresponding_node(tree, no_snapshot), nullptr);
  // Only the second child is created, so matching must go by the child's index and not by its
  // place among the children made so far.
  tree->expand(2, 1);
  EXPECT_EQ(corresponding_node(tree->child(2), snapshot), snapshot->child(2));
}

TEST_F(Expressions, AddressAndConditionGoThroughTheProxy) {
  use_root(Fake_Value::scalar("x", "1"));
  // Starting from zero shows that the 0x401000 read afterwards was written by the entry.
  Unsigned_Bits address(uint32_t(0));
  EXPECT_EQ(expression->result_address_possible(static_cast<Thread *>(nullptr)), 1u);
  // The fake's entry answers 61 for a delivered address, and the expression reports that as 0.
  EXPECT_EQ(expression->result_address(static_cast<Thread *>(nullptr), address), 0u);
  EXPECT_EQ(address.low_word(), 0x401000u);
  EXPECT_TRUE(expression->test(nullptr));
}

TEST_F(Expressions, RootNodeIsMadeOnceFromTheText) {
  use_root(Fake_Value::scalar("x", "1"));
  Expression_Node *node = expression->root_node();
  // The fake's root entry makes a new handle at every call, so an equal pointer and a count of one
  // show that the first node is kept and returned again.
  EXPECT_EQ(expression->root_node(), node);
  EXPECT_EQ(fake.count("root"), 1);
}

TEST(Evaluation_Contexts, SetThreadOnARootReachesChildrenAndParentsOnly) {
  // Declared before the contexts that refer to it, so it is destroyed after them.
  Scope_Node module_scope;
  // Two made-up addresses serve as threads; the test compares the pointers and does not read
  // through them.
  auto *thread = reinterpret_cast<Program_Thread *>(uintptr_t(0x10));
  auto *other = reinterpret_cast<Program_Thread *>(uintptr_t(0x20));
  Engine_Evaluation_Context root(&module_scope, nullptr, nullptr);
  EXPECT_TRUE(root.is_root());
  Engine_Evaluation_Context *child = root.child_context(&module_scope);
  EXPECT_EQ(root.child_context(&module_scope), child) << "one child per scope";
  EXPECT_FALSE(child->is_root());
  EXPECT_EQ(child->scope(), &module_scope);
  // Setting a thread on a child has no effect, neither on the child nor on its root.
  child->set_thread_object(other);
  EXPECT_EQ(child->thread_object(), nullptr);
  EXPECT_EQ(root.thread_object(), nullptr);
  // The root passes its thread on to a child that was made earlier, so the thread can be chosen
  // after the contexts exist.
  root.set_thread_object(thread);
  EXPECT_EQ(root.thread_object(), thread);
  EXPECT_EQ(child->thread_object(), thread);
  EXPECT_TRUE(root.equals(root));
  // Scope and thread are the same in both by now, and the two still count as different contexts.
  EXPECT_TRUE(root.differs(*child));
  // A scope without parent has no enclosing context.
  EXPECT_EQ(root.parent_context(), nullptr);
}

// A scope whose own record is given by the test.
class Record_Scope : public Scope_Node {
public:
  // Keeps plain pointers and owns neither, so the record and the unit have to outlive the scope.
  Record_Scope(const void *record, Unit_Scope *unit) : record_(record), unit_(unit) {}
  // The record goes out as an untyped pointer. The tests pass a Procedure_Record as well as a
  // Block_Record through this call.
  const void *symbol() override { return record_; }
  Unit_Scope *debug_module() override { return unit_; }

private:
  const void *record_;
  Unit_Scope *unit_;
};

class Manager_Expressions : public Expressions {
protected:
  // MADE, with the unit's language, no message, in the unit's top scope, at a location copy.
  Engine_Evaluated_Expression *in_top_scope(Evaluated_Expression *made, const IString &message) {
    // The whole list is compared, so this helper fits a test that has loaded an evaluator exactly
    // once. The manager's own language is 2 by default, so a 9 can only have come from the unit.
    EXPECT_EQ(manager.languages_asked, (std::vector<uint8_t>{9}));
    // Callers start with the text "before", so an empty message shows that success clears it.
    EXPECT_EQ(evalValuesExpressionText(message), "");
    // The cast is unchecked and relies on the manager making expressions of this type.
    auto *engine = static_cast<Engine_Evaluated_Expression *>(made);
    // Reports the failure and returns null instead of ending the test, so a caller must assert on
    // the result before using it.
    if (engine == nullptr || engine->location() == nullptr) {
      ADD_FAILURE() << "no expression, or one without a location";
      return nullptr;
    }
    EXPECT_EQ(engine->context()->scope(), &owner.contexts.scope);
    EXPECT_TRUE(engine->context()->is_root());
    return engine;
  }

  Module_Address address{IString("prog.exe"), 1, Unsigned_Bits(uint32_t(0x40))};
  // Stands before the unit, which takes its address: members are built in this order and destroyed
  // in reverse.
  Fake_Unit_Owner owner;
  Fake_Unit unit{&owner};
};

TEST_F(Manager_Expressions, AtALocationTheUnitsLanguageChoosesTheEvaluator) {
  Program_Location location(&unit, nullptr, 12, &address);
  IString message("before");
  // The functions that make an expression return a plain pointer whose ownership passes to the
  // caller.
  std::unique_ptr<Evaluated_Expression> made(
      make_expression_at_location(manager, &location, IString("count"), nullptr, nullptr, message));
  Engine_Evaluated_Expression *engine = in_top_scope(made.get(), message);
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(engine->location(), &location) << "the location is copied";
  EXPECT_EQ(engine->location()->line(), 12u);
  EXPECT_EQ(evalValuesExpressionText(made->expression_text()), "count");
}

TEST_F(Manager_Expressions, WithoutAUnitLanguageTheCurrentOneIsUsed) {
  // A unit language of 0 counts as none, so the manager's current language, 3, is asked for
  // instead.
  unit.language = 0;
  manager.language = 3;
  Program_Location location(&unit, nullptr, 12, &address);
  IString message;
  std::unique_ptr<Evaluated_Expression> made(
      make_expression_at_location(manager, &location, IString("n"), nullptr, nullptr, message));
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(manager.languages_asked, (std::vector<uint8_t>{3}));
}

TEST_F(Manager_Expressions, RefusalsReleaseWhatWasBuiltAndNameTheStatus) {
  const std::pair<uint16_t, std::string> cases[] = {{3, "message 69"}, {4, "message 70"},
                                                    {5, "message 71"}, {6, "message 72"},
                                                    {7, "message 73"}, {12, "message 73"}};
  Program_Location location(&unit, nullptr, 12, &address);
  // Statuses 3 to 6 have a message each, while 7 and 12 share number 73.
  for (const auto &[status, shown] : cases) {
    fake.validate_code = status;
    IString message;
    EXPECT_EQ(
        make_expression_at_location(manager, &location, IString("n"), nullptr, nullptr, message),
        nullptr);
    EXPECT_EQ(evalValuesExpressionText(message), shown);
    // The build succeeded in each round, so a live count of 0 means that the representation was
    // freed when validation refused it.
    EXPECT_EQ(fake.live_reps(), 0);
  }
  // Validation is set to succeed again, so the failing build is the only reason left for a
  // refusal.
  fake.validate_code = 2;
  fake.build_code = 1;
  IString message;
  EXPECT_EQ(
      make_expression_at_location(manager, &location, IString("n"), nullptr, nullptr, message),
      nullptr);
  EXPECT_EQ(evalValuesExpressionText(message), "message 69");
  // The six calls are those of the six cases above; the failed build added none.
  EXPECT_EQ(fake.count("validate"), 6) << "an unbuilt expression is not validated";

  // Without a proxy no evaluator can be loaded, and this ends in message 69 like the failed build.
  // The build code is reset so that it cannot be the cause.
  manager.proxy = nullptr;
  fake.build_code = 0;
  EXPECT_EQ(
      make_expression_at_location(manager, &location, IString("n"), nullptr, nullptr, message),
      nullptr);
  EXPECT_EQ(evalValuesExpressionText(message), "message 69");
}

TEST_F(Manager_Expressions, TheEvaluatorSeesTheTextInUtf8) {
  // Notes the text that reaches the evaluator and then forwards the call, so the rest runs as
  // usual.
  struct Text_Proxy : Evaluator_Proxy {
    using Evaluator_Proxy::Evaluator_Proxy;
    uint16_t build_int_rep(const IString &evalValuesExpressionText, DbgContext context,
                           ExprIntRep &result) override {
      seen.push_back(evalValuesExpressionText.str());
      return Evaluator_Proxy::build_int_rep(evalValuesExpressionText, context, result);
    }
    std::vector<std::string> seen;
  };
  // Reusing the table of the existing proxy keeps the fake's entries behind the recording one.
  DbgEvaluatorTable table = proxy->table();
  Text_Proxy texts(2, table);
  manager.proxy = &texts;
  Program_Location location(&unit, nullptr, 12, &address);
  IString message;
  std::unique_ptr<Evaluated_Expression> made(make_expression_at_location(
      manager, &location, IString("caf\xE9"), nullptr, nullptr, message));
  ASSERT_NE(made, nullptr);
  // The single byte E9 arrives as the two UTF-8 bytes C3 A9, while the expression keeps the text
  // as it was given.
  EXPECT_EQ(texts.seen, (std::vector<std::string>{"caf\xC3\xA9"}));
  EXPECT_EQ(evalValuesExpressionText(made->expression_text()), "caf\xE9");
  // Ends the expression while the proxy it was made with still exists.
  made.reset();
}

TEST_F(Manager_Expressions, ForASymbolOfAFunctionTheFirstLocationAtItsAddressIsUsed) {
  Procedure_Record record;
  record.segment = 2;
  record.offset = 0x1230;
  Record_Scope scope(&record, &unit);
  Symbol_Entry symbol(nullptr, &scope);
  // Two lines lie at the address, and the first, 30, has to win over 31.
  unit.lines = {30, 31};
  IString message;
  std::unique_ptr<Evaluated_Expression> made(
      make_expression_for_symbol(manager, &symbol, nullptr, nullptr, message));
  ASSERT_NE(made, nullptr);
  // The unit is asked once, with the segment and offset of the procedure's record.
  EXPECT_EQ(unit.asked, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 0x1230}}));
  auto *engine = static_cast<Engine_Evaluated_Expression *>(made.get());
  // The context uses the symbol's own scope, not the top scope of the unit as for an expression at
  // a location.
  EXPECT_EQ(engine->context()->scope(), &scope);
  ASSERT_NE(engine->location(), nullptr);
  EXPECT_EQ(engine->location()->line(), 30u);
}

TEST_F(Manager_Expressions, ForASymbolOfADataScopeOrWithoutLocationThereIsNone) {
  for (uint32_t kind : {3u, 10u, 12u}) {
    Block_Record record;
    record.kind = kind;
    record.segment = 2;
    record.offset = 0x1230;
    Record_Scope scope(&record, &unit);
    Symbol_Entry symbol(nullptr, &scope);
    // A line is available at the address, so it is the record's kind that rules the expression
    // out, not a missing location.
    unit.lines = {30};
    IString message("kept");
    EXPECT_EQ(make_expression_for_symbol(manager, &symbol, nullptr, nullptr, message), nullptr);
    // A null result leaves the caller's message untouched here, in contrast to the refusals by the
    // evaluator, which replace it.
    EXPECT_EQ(evalValuesExpressionText(message), "kept");
  }
  // These kinds are turned away before the evaluator is asked to build anything.
  EXPECT_EQ(fake.count("build"), 0);
  Block_Record record;
  Record_Scope scope(&record, &unit);
  Symbol_Entry symbol(nullptr, &scope);
  // Now the kind keeps its default and the lines are taken away, so no location can be found.
  unit.lines.clear();
  IString message("kept");
  EXPECT_EQ(make_expression_for_symbol(manager, &symbol, nullptr, nullptr, message), nullptr);
  EXPECT_EQ(evalValuesExpressionText(message), "kept");
}

TEST_F(Manager_Expressions, InAModuleTheUnitsTopScopeAndLanguageAndNoLineOfIt) {
  IString message("before");
  std::unique_ptr<Evaluated_Expression> made(
      make_expression_in_frame(manager, IString("g"), &unit, nullptr, nullptr, message));
  Engine_Evaluated_Expression *engine = in_top_scope(made.get(), message);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->location()->owner(), &unit);
  EXPECT_EQ(engine->location()->line(), 0u);
  EXPECT_EQ(engine->location()->fixed(), nullptr);
  EXPECT_EQ(evalValuesExpressionText(made->expression_text()), "g");
}

TEST_F(Manager_Expressions, InAModuleWithoutUnitOrTopScopeThereIsNone) {
  // A unit whose owner makes no contexts has no top scope.
  struct Contextless_Owner : Fake_Unit_Owner {
    Evaluation_Context_Source *context_source() override { return nullptr; }
  } contextless;
  // This unit exists but cannot supply a top scope, the second way to get no expression; the first
  // is a null unit.
  Fake_Unit bare(&contextless);
  IString message("kept");
  EXPECT_EQ(make_expression_in_frame(manager, IString("x"), nullptr, nullptr, nullptr, message),
            nullptr);
  EXPECT_EQ(make_expression_in_frame(manager, IString("x"), &bare, nullptr, nullptr, message),
            nullptr);
  EXPECT_EQ(evalValuesExpressionText(message), "kept");
  EXPECT_EQ(fake.count("build"), 0);
}

} // namespace
