// The generation of a throw: the record the operand filled, the thrown type's descriptor and the
// thrown object go to the run time's throw; a rethrow calls the run time with 0.
#include "driver/fe_driver.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Checks what a throw expression holds after its check and after its generation. A test usually
// starts with checkedThrow, which leaves the tree in root and a second pointer to the same
// expression in node. The check fills built[0] with the exception record and built[1] with the
// address of the thrown object; generate then adjusts both, and runtimeCall turns them into the
// arguments of the call. The fixture switches generation off for its lifetime and takes down the
// scopes, types and target afterwards, so that tests stay independent.
class ThrowGenerate : public ::testing::Test {
protected:
  ThrowGenerate() { generateEnabled() = false; }
  ~ThrowGenerate() override {
    // The tree goes first, while the declarations and types it points to still exist. The
    // identifier tables are a member and so outlive this whole body.
    feStoreExpr(root, nullptr);
    generateEnabled() = savedGenerate_;
    feDropTarget();
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeBinding *variable(const char *name, FeType *type) {
    return feDeclareVariable(identLookup(name, -1, true), type, nullptr, false, true);
  }
  // A checked `throw x` of an int x (or a rethrow without WITHOPERAND).
  FeThrowExpr *checkedThrow(bool withOperand = true) {
    node = new FeThrowExpr(nullptr, here);
    if (withOperand) {
      FeBinding *x = variable("x", feBuiltinType('i'));
      feStoreExpr(node->operand, makeDeclRefExpr(nullptr, here, x, x->decl->ident, nullptr));
    }
    feStoreExpr(root, node);
    EXPECT_TRUE(root->check(0, root));
    // The check is handed root as well as run on it, so this confirms that node is still the top
    // of the tree; the tests go on using node directly.
    EXPECT_EQ(root, node);
    return node;
  }
  // The arguments of CALL, in order.
  static std::vector<FeExpr *> argumentsOf(FeExpr *call) {
    std::vector<FeExpr *> out;
    for (FeExprLink *l = static_cast<FeCallExpr *>(call)->args.first; l; l = l->next)
      out.push_back(l->node);
    return out;
  }
  // Null when the callee is not a plain name. The cast to a call is unchecked, so CALL must be a
  // call expression.
  static FeDecl *calleeOf(FeExpr *call) {
    auto *name = dynamic_cast<FeNameExpr *>(static_cast<FeCallExpr *>(call)->operand);
    return name ? name->decl : nullptr;
  }
  // The cast is unchecked: assert the kind of E before calling this, as the tests do.
  static FeExpr *operandOf(FeExpr *e) { return static_cast<FeOperandExpr *>(e)->operand; }
  static FeDecl *declOf(FeExpr *e) {
    auto *name = dynamic_cast<FeNameExpr *>(e);
    return name ? name->decl : nullptr;
  }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeExpr *root = nullptr;
  FeThrowExpr *node = nullptr;
  FeSrcPos here{1, 3, 2, 2};
  // Member initializers run before the constructor's body, so this captures the setting before the
  // constructor clears it.
  bool savedGenerate_ = generateEnabled();
};

TEST_F(ThrowGenerate, TheCheckKeepsTheRecordTheDescriptorAndTheObject) {
  checkedThrow();
  ASSERT_NE(node->handlerDecl, nullptr);
  ASSERT_NE(node->objectDecl, nullptr);
  EXPECT_EQ(node->handlerDecl->type, feEhTypeDescClass());
  EXPECT_EQ(node->objectDecl->type, feBuiltinType('i'));
  ASSERT_NE(node->built[0], nullptr);
  EXPECT_EQ(declOf(node->built[0]), node->recordTemporary);
  EXPECT_EQ(node->built[0]->type, feEhExceptionClass());
  ASSERT_EQ(node->built[1]->kindCode(), FeAddressOfExpr::kKind);
  EXPECT_EQ(declOf(operandOf(node->built[1])), node->objectDecl);
  EXPECT_EQ(node->built[1]->type, FeType::pointerTo(feBuiltinType('i'), nullptr));
}

// Compares pointers, not shapes: a clone with its own equal copies of the record and object nodes
// would fail here.
TEST_F(ThrowGenerate, CopiesShareWhatTheCheckKept) {
  checkedThrow();
  FeExprRef copy(node->clone());
  auto *c = static_cast<FeThrowExpr *>(copy.node);
  EXPECT_EQ(c->built[0], node->built[0]);
  EXPECT_EQ(c->built[1], node->built[1]);
  EXPECT_EQ(c->handlerDecl, node->handlerDecl);
  EXPECT_EQ(c->objectDecl, node->objectDecl);
}

TEST_F(ThrowGenerate, ThrowCallsTheRunTimeWithRecordDescriptorAndTypedObject) {
  checkedThrow();
  // The wrapping tested below depends on this switch; the next test covers the path with it
  // cleared.
  ASSERT_TRUE(feCurrentTarget().throwGenerationSwitch());
  // Set by hand so that the later check proves generate clears the flag, rather than finding it
  // clear from the start.
  node->built[0]->flags |= kFeExprUsed;
  // Kept because generate replaces built[1] with a wrapper around this node.
  FeExpr *object = node->built[1];
  testing::RecordingSteps steps;
  node->generate(0);
  // The object is handed over as a typed leaf of its own type.
  ASSERT_EQ(node->built[1]->kindCode(), 52);
  EXPECT_EQ(operandOf(node->built[1]), object);
  EXPECT_EQ(node->built[1]->type, object->type);
  // The record is the one the operand filled, and is entered now.
  EXPECT_EQ(declOf(node->built[0]), node->recordTemporary);
  EXPECT_FALSE(node->built[0]->flags & kFeExprUsed);

  FeExprRef call(node->runtimeCall());
  ASSERT_NE(call.node, nullptr);
  EXPECT_EQ(calleeOf(call.node), feThrowDecl());
  EXPECT_EQ(call.node->type, feBuiltinType('v'));
  const std::vector<FeExpr *> args = argumentsOf(call.node);
  ASSERT_EQ(args.size(), 3u);
  ASSERT_EQ(args[0]->kindCode(), FeAddressOfExpr::kKind);
  EXPECT_EQ(operandOf(args[0]), node->built[0]);
  EXPECT_EQ(args[0]->type, FeType::pointerTo(feEhExceptionClass(), nullptr));
  ASSERT_EQ(args[1]->kindCode(), FeAddressOfExpr::kKind);
  EXPECT_EQ(declOf(operandOf(args[1])), node->handlerDecl);
  EXPECT_EQ(args[1]->type, FeType::pointerTo(feEhTypeDescClass(), nullptr));
  // Only the outermost cast turns the object into a void pointer; beneath it the wrapper keeps the
  // type, here pointer to int.
  auto *cast = dynamic_cast<FeCastExpr *>(args[2]);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->target, FeType::pointerTo(feBuiltinType('v'), nullptr));
  EXPECT_EQ(cast->operand, node->built[1]);
}

TEST_F(ThrowGenerate, WithoutTheTargetSwitchTheObjectDeclarationIsReferred) {
  FeTarget *target = selectTarget(1);
  ASSERT_NE(target, nullptr);
  // Changed before the check, so both the check and the generation see the same target.
  target->switches[28] = 0;
  checkedThrow();
  FeExpr *object = node->built[1];
  node->generate(0);
  EXPECT_EQ(node->built[1], object); // not wrapped
  FeExprRef call(node->runtimeCall());
  ASSERT_NE(call.node, nullptr);
  const std::vector<FeExpr *> args = argumentsOf(call.node);
  ASSERT_EQ(args.size(), 3u);
  auto *cast = dynamic_cast<FeCastExpr *>(args[2]);
  ASSERT_NE(cast, nullptr);
  // The call does not reuse the checked node here: it takes a new address of objectDecl, while
  // built[1] stays as the check left it.
  ASSERT_NE(cast->operand, object);
  ASSERT_EQ(cast->operand->kindCode(), FeAddressOfExpr::kKind);
  EXPECT_EQ(declOf(operandOf(cast->operand)), node->objectDecl);
}

TEST_F(ThrowGenerate, TheScopesExceptionBlockIsTheRecord) {
  checkedThrow();
  // Declared after the check, which has by then chosen recordTemporary. It is therefore generate
  // that finds the block by name and puts it in built[0].
  FeBinding *block = variable("__exception_block", feEhExceptionClass());
  node->generate(0);
  EXPECT_EQ(declOf(node->built[0]), block->decl);
  EXPECT_NE(node->recordTemporary, block->decl);
}

// generate must recognise an object it has already wrapped; otherwise a second pass would put a
// wrapper around the wrapper.
TEST_F(ThrowGenerate, GeneratingTwiceWrapsTheObjectOnce) {
  checkedThrow();
  node->generate(0);
  FeExpr *wrapped = node->built[1];
  node->generate(0);
  EXPECT_EQ(node->built[1], wrapped);
}

TEST_F(ThrowGenerate, RethrowCallsTheRunTimeWithZero) {
  checkedThrow(false);
  // Without an operand there is no record to pass, so the call has a single constant argument and
  // a different callee.
  EXPECT_EQ(node->built[0], nullptr);
  testing::RecordingSteps steps;
  node->generate(0);
  FeExprRef call(node->runtimeCall());
  ASSERT_NE(call.node, nullptr);
  EXPECT_EQ(calleeOf(call.node), feReThrowDecl());
  const std::vector<FeExpr *> args = argumentsOf(call.node);
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0]->type, feBuiltinType('i'));
  EXPECT_TRUE(args[0]->flags & kFeExprConstant);
  EXPECT_EQ(args[0]->integerValue(), 0);
}

TEST_F(ThrowGenerate, AThrowThatFailedItsCheckMakesNoCall) {
  node = new FeThrowExpr(nullptr, here);
  FeBinding *vp = variable("vp", FeType::pointerTo(feBuiltinType('v'), nullptr));
  // Dereferencing a pointer to void gives an operand of type void, which cannot be thrown. The
  // tree is built by hand because checkedThrow expects the check to succeed.
  feStoreExpr(node->operand,
              makeIndirectExpr(nullptr, here,
                               makeDeclRefExpr(nullptr, here, vp, vp->decl->ident, nullptr)));
  feStoreExpr(root, node);
  EXPECT_FALSE(root->check(0, root));
  EXPECT_EQ(node->handlerDecl, nullptr);
  EXPECT_EQ(node->built[0], nullptr);
  node->generate(0);
  FeExprRef call(node->runtimeCall());
  // built[0] is null for a rethrow too, yet that makes a call. A null record alone must not be
  // taken to mean a rethrow.
  EXPECT_EQ(call.node, nullptr);
}

} // namespace
} // namespace orx::fe
