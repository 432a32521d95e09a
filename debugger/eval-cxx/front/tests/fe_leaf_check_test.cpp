// The checks of the leaves the assignment checks make: the target operand of a compound
// assignment stands for the target object with the target's type.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

class LeafCheck : public ::testing::Test {
protected:
  void TearDown() override { feBuiltinTypeCacheClear(); }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
};

TEST_F(LeafCheck, TheCompoundTargetOperandIsAModifiableLvalueOfItsType) {
  FeType *s = feBuiltinType('s');
  FeExpr *target = makeTypedLeafExpr(nullptr, FeSrcPos{}, s);
  target->flags |= kFeExprChecked;
  const uint32_t targetFlags = target->flags;
  FeExprRef h(makeTypedOperandExpr(nullptr, FeSrcPos{}, s, target, 0));
  FeExpr *node = h.node;
  EXPECT_TRUE(h.node->check(0, h.node));
  EXPECT_EQ(h.node, node);
  EXPECT_EQ(h.node->type, s);
  EXPECT_EQ(h.node->flags & 0x8E0u, 0x8E0u);
  EXPECT_FALSE(h.node->flags & (kFeExprConstant | kFeExprSideEffects));
  // The target was checked as the assignment's left operand: it is left as it is.
  EXPECT_EQ(target->flags, targetFlags);
  // A second check changes nothing.
  h.node->flags &= ~kFeExprLvalue;
  EXPECT_TRUE(h.node->check(0, h.node));
  EXPECT_FALSE(h.node->flags & kFeExprLvalue);
  EXPECT_TRUE(diagnostics.reports.empty());
}

} // namespace
} // namespace orx::fe
