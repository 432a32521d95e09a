// Class assignments of object-model classes: with the class's store-hook flag they call the
// class's default-assignment method, picked by the source's qualifiers.
#include "../src/tov_class_record.h"
#include "../src/tov_member_names.h"
#include "fakes/fe_expr_shape.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;
using testing::shape;

class TovClassAssign : public testing::TovFixture {
protected:
  TovClassAssign() {
    stacks.push("TOVNoMangling", 1, true);
    tovEnsureInitialised(state());
    cls = makeClass("A");
    cls->defined = true;
    cls->setSize(16);
    feDeclareVariable(id("a"), cls, nullptr, true, true);
    feDeclareVariable(id("b"), cls, nullptr, true, true);
    feDeclareVariable(id("cb"), FeType::qualifiedVariant(true, false, cls), nullptr, true, true);
    feDeclareVariable(id("vb"), FeType::qualifiedVariant(false, true, cls), nullptr, true, true);
  }
  ~TovClassAssign() override { feStoreExpr(root, nullptr); }
  // `a = SOURCE`, checked; the text of what stands in its place.
  std::string assign(const char *source) {
    written = makeAssignExpr(nullptr, {}, makeDeclRefExpr(nullptr, {}, nullptr, id("a"), nullptr),
                             makeDeclRefExpr(nullptr, {}, nullptr, id(source), nullptr));
    feStoreExpr(root, written);
    diagnostics.clear();
    root->check(0, root);
    return shape(root) + " | " + exprText(root);
  }

  FeClassType *cls;
  FeExpr *root = nullptr;
  FeExpr *written = nullptr;
};

TEST_F(TovClassAssign, WithoutTheStoreHookFlagTheAssignmentStays) {
  tovDeclareDefaultAssign(state(), *cls->tovClassInfo, false, false);
  EXPECT_EQ(assign("b"), "=(a,b) | (a = b)");
  EXPECT_EQ(root, written);
  EXPECT_EQ(root->type, cls);
  EXPECT_TRUE(diagnostics.reports.empty());
}

// The method is picked by the source's qualifiers; the call is typed by the method.
TEST_F(TovClassAssign, TheAssignmentBecomesTheCallOfTheDefaultAssignmentMethod) {
  TovClassRecord &r = *cls->tovClassInfo;
  for (int c = 0; c < 2; ++c)
    for (int v = 0; v < 2; ++v)
      ASSERT_NE(tovDeclareDefaultAssign(state(), r, c, v), nullptr);
  r.modelFlags |= FeTovClassData::kModelStoreHook;
  GoldenLines lines;
  for (const char *source : {"b", "cb", "vb"}) {
    SCOPED_TRACE(source);
    lines.add(source, assign(source));
    EXPECT_NE(root, written);
    ASSERT_NE(root->type, nullptr);
    EXPECT_STREQ(root->type->declText(), "TOVObject*");
    // The source is handed over as the root class's pointer.
    auto *call = dynamic_cast<FeCallExpr *>(root);
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call->args.first, nullptr);
    ASSERT_NE(call->args.first->next, nullptr);
    const FeExpr *object = call->args.first->next->node;
    ASSERT_NE(object->type, nullptr);
    EXPECT_STREQ(object->type->declText(), "TOVObject*");
    EXPECT_TRUE(diagnostics.reports.empty());
  }
  EXPECT_EQ(lines.text(), golden("class_assign_default_assignment_calls.txt"));
}

// Without the method the call cannot be matched: the assignment is refused, not kept.
TEST_F(TovClassAssign, WithoutTheMethodTheAssignmentIsRefused) {
  cls->tovClassInfo->modelFlags |= FeTovClassData::kModelStoreHook;
  assign("b");
  EXPECT_EQ(root->type, nullptr);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3348});
}

// With the support off the store hook takes nothing.
TEST_F(TovClassAssign, WithTheSupportOffTheAssignmentStays) {
  cls->tovClassInfo->modelFlags |= FeTovClassData::kModelStoreHook;
  tovClearState();
  EXPECT_EQ(assign("b"), "=(a,b) | (a = b)");
  EXPECT_EQ(root->type, cls);
}

} // namespace
} // namespace orx::fe
