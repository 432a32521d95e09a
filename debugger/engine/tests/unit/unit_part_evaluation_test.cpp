// The evaluation of places over parts that are not compilation units, and
// the text-only expression of a monitor that waits for its module.
#include "eval/evaluated_expression.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/unit_part_evaluation.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the answers given where nothing has been evaluated yet: one test takes a pending
// expression straight from its factory, the other asks the part evaluation for places over a fake
// part and for a pending expression of its own.
class Unit_Part_Evaluation_Test : public Model_Fixture {};

TEST_F(Unit_Part_Evaluation_Test, APendingExpressionIsItsTextAlone) {
  std::unique_ptr<Evaluated_Expression> pending = make_pending_expression("a.b");
  EXPECT_EQ(pending->expression_text(), IString("a.b"));
  // Evaluating with no context must leave the root null, so the change tests below run on an
  // expression that has text but no tree, and each must report 0.
  pending->evaluate(nullptr);
  EXPECT_EQ(pending->root(), nullptr);
  for (uint32_t test = 1; test <= 3; ++test)
    EXPECT_EQ(pending->change_test(test), 0u);
  EXPECT_EQ(pending->result_address_possible(nullptr), 0u);
  Unsigned_Bits address(0x55u);
  EXPECT_NE(pending->result_address(nullptr, address), 0u);
}

TEST_F(Unit_Part_Evaluation_Test, PartsWithoutAUnitHaveNoPlaces) {
  std::unique_ptr<Part_Evaluation> evaluation = make_unit_part_evaluation(model);
  Fake_Part part(3, nullptr, nullptr);
  EXPECT_EQ(evaluation->language(&part), 0);
  EXPECT_FALSE(evaluation->file_without_place(&part, 1));
  EXPECT_EQ(evaluation->source_place(&part, 1, 10, nullptr), nullptr);
  EXPECT_EQ(evaluation->view_place(&part, 1, 10), nullptr);
  EXPECT_EQ(evaluation->listing_place(&part, 10), nullptr);
  std::unique_ptr<Evaluated_Expression> pending = evaluation->pending_expression("x", nullptr);
  // The assertion ends the test before a null result would be dereferenced on the next line.
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->expression_text(), IString("x"));
}

} // namespace
