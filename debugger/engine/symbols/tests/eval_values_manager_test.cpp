// The engine's evaluator manager makes real expressions: at a location its
// unit's evaluator (the test plug-in) builds and validates the text in the
// expression's own context, and the expression gives everything back.
#include "cul/unsigned_bits.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/engine_evaluator_manager.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/monitor_node.hpp"
#include "eval_values_units.hpp"
#include "evaltest_loader.hpp"
#include "host/engine_host_services.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The test scripts the plug-in and reads its log through one control block, so the fixture's
// loader and the manager must reach the same loaded library. That is why PATH holds nothing but
// the scratch folder with the copied plug-in while a test runs.
class Manager_Slots : public ::testing::Test {
protected:
  void SetUp() override {
    const char *path = std::getenv("PATH");
    // The text is copied because the pointer from getenv need not survive the setenv below. A null
    // result would be undefined for std::string, so an unset PATH is kept as empty text.
    old_path = path == nullptr ? "" : path;
    folder = evaltest_scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::setenv("PATH", folder.c_str(), 1);
    fs::copy_file(fs::path(EVALTEST_DIR) / "ORXdxcx1.so", folder / "ORXdxcx1.so",
                  fs::copy_options::overwrite_existing);
    control = load_evaltest(loader, "xcx", folder.string()).control;
    ASSERT_NE(control, nullptr);
    host = std::make_unique<Engine_Host_Services>(nullptr);
    manager = host->evaluator_manager(nullptr);
    ASSERT_NE(manager, nullptr);
    unit.language = 2;
  }
  void TearDown() override {
    // The host goes while PATH still names the scratch folder and the loader still exists; PATH is
    // put back after that.
    host.reset();
    ::setenv("PATH", old_path.c_str(), 1);
  }
  // Reduces the log to entry names in call order, so that a test can compare a whole sequence at
  // once.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const Evaltest_Call &call : control->log)
      names.push_back(call.entry);
    return names;
  }

  std::string old_path;
  fs::path folder;
  Win32_OS_Services loader{nullptr, IString()};
  std::unique_ptr<Engine_Host_Services> host;
  Evaluator_Manager *manager = nullptr;
  Evaltest_Control *control = nullptr;
  Module_Address address{IString("prog.exe"), 1, Unsigned_Bits(uint32_t(0x40))};
  Fake_Unit_Owner owner;
  // Holds the address of owner, so it is declared after it: members are destroyed in reverse order
  // and the unit goes first.
  Fake_Unit unit{&owner};
};

TEST_F(Manager_Slots, AnExpressionAtALocationIsBuiltValidatedAndReleased) {
  Program_Location location(&unit, nullptr, 5, &address);
  // The log is compared whole below, so whatever was logged before this point has to go.
  control->log.clear();
  // Starts with text so that the empty message below proves that success clears it.
  IString message("before");
  std::unique_ptr<Evaluated_Expression> made(
      manager->expression_at_location(&location, IString("total"), nullptr, nullptr, message));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(message.str(), "");
  auto *expression = static_cast<Engine_Evaluated_Expression *>(made.get());
  EXPECT_EQ(expression->proxy(), manager->load_evaluator(2));
  // The proxy resets the representation before it is validated.
  EXPECT_EQ(entries(), (std::vector<std::string>{"DbgBuildExprIntRep", "DbgResetExprIntRep",
                                                 "DbgValidateExpr"}));
  const Evaltest_Call *build = control->calls("DbgBuildExprIntRep").at(0);
  EXPECT_EQ(build->texts, std::vector<std::string>{"total"});
  // The evaluator sees the expression's own context.
  EXPECT_EQ(build->args[1],
            reinterpret_cast<uintptr_t>(static_cast<Evaluation_Context *>(expression->context())));
  EXPECT_EQ(expression->context()->scope(), &owner.contexts.scope);

  Monitor_Node *tree = expression->evaluate(static_cast<Program_Thread *>(nullptr));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->label_text().str(), control->texts[16][0]);
  EXPECT_EQ(expression->status(), 32u);

  // From here the log shows just what destroying the expression gives back: the representation,
  // the type, the result and the root node, once each and in no tested order.
  control->log.clear();
  made.reset();
  std::vector<std::string> released = entries();
  for (const char *entry : {"DbgFreeExprIntRep", "DbgFreeTypeResultInfo", "DbgFreeEvalResultInfo",
                            "DbgFreeTreeNodeInfo"})
    EXPECT_EQ(std::count(released.begin(), released.end(), entry), 1) << entry;
}

TEST_F(Manager_Slots, ARefusedExpressionNamesTheStatusAndKeepsNothing) {
  Program_Location location(&unit, nullptr, 5, &address);
  // Slot 3 is the answer of DbgValidateExpr, whose success code is 2. With 5 it writes no type
  // handle, so the representation is the one thing to free.
  control->codes[3] = 5;
  control->log.clear();
  IString message;
  std::unique_ptr<Evaluated_Expression> made(
      manager->expression_at_location(&location, IString("total"), nullptr, nullptr, message));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"DbgBuildExprIntRep", "DbgResetExprIntRep",
                                                 "DbgValidateExpr", "DbgFreeExprIntRep"}));
  IString expected;
  // The manager itself supplies the wording of message 71, so the test does not repeat it.
  manager->message_text(expected, 71);
  EXPECT_EQ(message.str(), expected.str());
}

TEST_F(Manager_Slots, ForASymbolAndInAFrameWithoutPlaceThereIsNone) {
  // Both calls must leave the message alone as well as return null.
  IString message("kept");
  EXPECT_EQ(manager->expression_for_symbol(nullptr, nullptr, nullptr, message), nullptr);
  EXPECT_EQ(manager->expression_in_frame(IString("x"), nullptr, nullptr, nullptr, message),
            nullptr);
  EXPECT_EQ(message.str(), "kept");
}

} // namespace
