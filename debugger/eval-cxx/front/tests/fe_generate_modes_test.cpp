// The evaluation of `*`, `[]` and `&` in the modes besides the value: a volatile object read for
// effect is read and recorded once, and `&x` marks x's storage object as address-taken even when
// the address is not used.
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

using testing::RecordingSteps;

class GenerateModes : public ::testing::Test {
protected:
  void SetUp() override { feIlUnitInit(); }
  void TearDown() override {
    feStoreExpr(root, nullptr);
    feIlUnitTerm();
    feBuiltinTypeCacheClear();
  }
  // A checked name of DECL.
  FeExpr *nameOf(FeVarDecl &decl) {
    FeExpr *n = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, nullptr, &decl);
    n->type = decl.type;
    n->flags |= kFeExprChecked | kFeExprLvalue;
    return n;
  }
  FeExpr *typed(FeExpr *n, FeType *t) {
    n->type = t;
    n->flags |= kFeExprChecked;
    feStoreExpr(root, n);
    return n;
  }
  testing::ScopedIdentTables tables;
  FeExpr *root = nullptr;
};

TEST_F(GenerateModes, AVolatileObjectReadForEffectIsRecordedOnceAfterTheLoad) {
  FeType *vint = FeType::qualifiedVariant(false, true, feBuiltinType('i'));
  FeVarDecl vp(identLookup("vp", -1, true), nullptr);
  vp.type = FeType::pointerTo(vint, nullptr);
  FeVarDecl ip(identLookup("ip", -1, true), nullptr);
  ip.type = FeType::pointerTo(feBuiltinType('i'), nullptr);

  RecordingSteps steps;
  typed(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(vp)), vint)->generate(0);
  EXPECT_EQ(steps.text(), "addr vp load p4 load i4 op 52");
  // The same read for its value, and a plain object for effect, record nothing.
  steps.words.clear();
  root->generate(1);
  EXPECT_EQ(steps.text(), "addr vp load p4 load i4");
  steps.words.clear();
  typed(makeIndirectExpr(nullptr, FeSrcPos{}, nameOf(ip)), feBuiltinType('i'))->generate(0);
  EXPECT_EQ(steps.text(), "");

  // An element of a volatile array read for effect.
  steps.words.clear();
  FeExpr *index = makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, feBuiltinType('i'));
  typed(makeSubscriptExpr(nullptr, FeSrcPos{}, nameOf(vp), index), vint)->generate(0);
  EXPECT_EQ(steps.text(), "addr vp load p4 const 1 index 4 load i4 op 52");
}

TEST_F(GenerateModes, TakingTheAddressMarksTheStorageObjectInEveryMode) {
  for (uint32_t mode : {0u, 1u, 6u}) {
    FeVarDecl x(identLookup("x", -1, true), nullptr);
    x.type = feBuiltinType('i');
    RecordingSteps steps;
    FeExpr *name = nameOf(x);
    typed(makeAddressOfExpr(nullptr, FeSrcPos{}, name), FeType::pointerTo(x.type, nullptr))
        ->generate(mode);
    EXPECT_EQ(steps.text(), mode == 1 ? "addr x object x" : "object x") << mode;
    ASSERT_NE(name->operandDesc, nullptr) << mode;
    FeIlObject *o = name->operandDesc->baseObject;
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->qual & kFeIlQualAddressTaken) << mode;
    EXPECT_NE(o->number, 0) << "numbered on first use";
    feStoreExpr(root, nullptr);
  }
  // Reading a variable does not mark it.
  FeVarDecl y(identLookup("y", -1, true), nullptr);
  y.type = feBuiltinType('i');
  RecordingSteps steps;
  FeExpr *read = nameOf(y);
  feStoreExpr(root, read);
  read->generate(1);
  EXPECT_EQ(feDeclIlObject(&y)->qual & kFeIlQualAddressTaken, 0);
}

TEST_F(GenerateModes, TheObjectOfADescriptor) {
  FeVarDecl v(identLookup("v", -1, true), nullptr);
  v.type = feBuiltinType('i');
  RecordingSteps steps;
  FeOperandDesc *whole = nullptr, *value = nullptr;
  feStoreOperandDesc(whole, FeOperandDesc::initFromDecl(&v));
  EXPECT_EQ(steps.feIlObjectOf(*whole), whole->baseObject);
  // A descriptor without a base object names its type's qualified object.
  feStoreOperandDesc(value, FeOperandDesc::initFromType(feBuiltinType('i'), true, false, false));
  FeIlObject *q = steps.feIlObjectOf(*value);
  EXPECT_EQ(q, FeType::qualifiedDesc(feBuiltinType('i'), true, false, false, false));
  EXPECT_NE(q->number, 0);
  EXPECT_EQ(steps.text(), "object v object ?");
  feStoreOperandDesc(whole, nullptr);
  feStoreOperandDesc(value, nullptr);
}

} // namespace
} // namespace orx::fe
