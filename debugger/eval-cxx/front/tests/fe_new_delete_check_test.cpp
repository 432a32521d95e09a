// The checks of `new` and `delete`: refused while evaluating, once per node; otherwise a delete
// of an object without destructor becomes the deallocation call.
#include "../tov/src/tov_class_record.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Fixture for the tests below. A test sets generateEnabled(), stores a delete or new node in root,
// runs its check and then inspects either the recorded diagnostic numbers or the tree now in root.
// With generateEnabled() true the check refuses the node; with false it may put a rewritten tree
// in root, so anything needed from the first node has to be saved before the check.
class NewDelete : public ::testing::Test {
protected:
  // The body runs before the members are destroyed, so the identifier tables and the diagnostics
  // still exist during this cleanup. The expression goes first, because its nodes refer to the
  // types and declarations cleared after it.
  ~NewDelete() override {
    feStoreExpr(root, nullptr);
    // Takes back the records that a test set. The loop dereferences the stored pointers, so the
    // classes must still exist here, and the records go before the state is cleared.
    for (FeClassType *c : objectModelClasses)
      tovSetClassRecord(tovState(), *c, false);
    tovClearState();
    generateEnabled() = saved_;
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  // `delete NAME` (`delete[]` with ARRAY) over a variable of TYPE, held in ROOT.
  void deleteOf(const char *name, FeType *type, bool array = false) {
    // A variable is declared on every call, so a test that calls this twice uses a new name the
    // second time, such as p and then p2.
    FeIdent *ident = identLookup(name, -1, true);
    FeBinding *b = feDeclareVariable(ident, type, nullptr, false, true);
    feStoreExpr(root,
                makeDeleteExpr(nullptr, here, makeDeclRefExpr(nullptr, here, b, ident, nullptr),
                               array ? 0x02000000u : 0u));
  }
  // root is passed twice: as the node to check and, by reference, as the slot that receives a
  // replacement. After a successful rewrite root is a different node.
  bool check() { return root->check(0, root); }
  // Builds a complete class K with one double member and a destructor. The members are declared
  // first, then the class is marked defined and laid out, so that cls->size() can be compared with
  // the size handed to the helper.
  FeClassType *classWithDestructor() {
    auto *cls = static_cast<FeClassType *>(
        feKeepMadeType(std::make_unique<FeClassType>(identLookup("K", -1, true), 76)));
    feDeclareVariable(identLookup("m", -1, true), feBuiltinType('d'), cls, false, true);
    // The destructor is recorded in two places, the binding here and kHasDestructor below; both
    // are set before the class is marked defined.
    cls->destructor = feDeclareVariable(identLookup("__dt", -1, true),
                                        feNewFunctionType(feBuiltinType('v')), cls, false, true);
    cls->classFlags |= FeClassType::kHasDestructor;
    cls->markDefined();
    cls->layOut();
    return cls;
  }

  // Declared before diags and therefore destroyed after it.
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeExpr *root = nullptr;
  // Classes given an object-model record by a test. A test that sets such a record must add the
  // class here, or the destructor will not take the record back.
  std::vector<FeClassType *> objectModelClasses;
  FeSrcPos here{1, 4, 2, 2};
  // Read when the fixture is built, before a test body changes the switch, so it holds the value
  // to restore.
  bool saved_ = generateEnabled();
};

TEST_F(NewDelete, RefusedOnceWhileEvaluating) {
  generateEnabled() = true;
  deleteOf("p", FeType::pointerTo(feBuiltinType('i'), nullptr));
  // Clearing the flag gives the node a position of its own, which selects 3347; the last part of
  // this test sets the flag and gets 3349 instead.
  root->flags &= ~kFeExprGenerated; // as the parser makes it, at its keyword
  EXPECT_FALSE(check());
  ASSERT_EQ(diags.numbers(), std::vector<int>{3347});
  EXPECT_EQ(diags.insert(0, 0), "delete");
  // The second check of the same node still fails but adds no report, so the count stays at one.
  EXPECT_FALSE(check());
  EXPECT_EQ(diags.numbers().size(), 1u);

  diags.clear();
  // A fresh node has not been reported yet, so the once-per-node rule starts again for it.
  feStoreExpr(root, new FeNewExpr(nullptr, here));
  EXPECT_FALSE(check());
  ASSERT_EQ(diags.numbers(), std::vector<int>{3347});
  EXPECT_EQ(diags.insert(0, 0), "new");
  check();
  EXPECT_EQ(diags.numbers().size(), 1u);

  // A node the front end made has no position of its own.
  diags.clear();
  deleteOf("p2", FeType::pointerTo(feBuiltinType('i'), nullptr));
  root->flags |= kFeExprGenerated;
  EXPECT_FALSE(check());
  EXPECT_EQ(diags.numbers(), std::vector<int>{3349});
}

TEST_F(NewDelete, DeletingAPlainObjectCallsTheDeallocationFunction) {
  generateEnabled() = false;
  deleteOf("ip", FeType::pointerTo(feBuiltinType('i'), nullptr));
  // Kept for a pointer comparison only; it is not dereferenced after the check.
  FeExpr *before = root;
  EXPECT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  ASSERT_NE(root, before);
  auto *call = dynamic_cast<FeCallExpr *>(root);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->type->isVoid());
  ASSERT_NE(call->args.first, nullptr);
  EXPECT_EQ(call->args.first->next, nullptr); // the pointer alone
  // The argument keeps its own type, int*, although the function takes void*. Comparing addresses
  // works because pointerTo gives the same type object for the same pointee.
  EXPECT_EQ(call->args.first->node->type, FeType::pointerTo(feBuiltinType('i'), nullptr));
  // The global operator delete was declared for it.
  FeBinding *dl = feOperatorIdent(204)->findOrdinary(nullptr);
  // The test declared no operator delete itself, so finding a binding here shows that the check
  // made one.
  ASSERT_NE(dl, nullptr);
  EXPECT_EQ(std::string(dl->decl->type->declText()), "void(void*)");
}

TEST_F(NewDelete, DeletingAnArrayOfObjectsWithADestructorIsOneHelperCall) {
  generateEnabled() = false;
  FeClassType *cls = classWithDestructor();
  deleteOf("kp", FeType::pointerTo(cls, nullptr), true);
  EXPECT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  auto *call = dynamic_cast<FeCallExpr *>(root);
  ASSERT_NE(call, nullptr);
  FeExpr *f = call->operand; // through the conversions the call's check added
  // The name test comes first, so the loop stops at a name and does not step past it. It also ends
  // at a node that has no operand, in which case the cast below gives null.
  while (!dynamic_cast<FeNameExpr *>(f) && dynamic_cast<FeOperandExpr *>(f))
    f = static_cast<FeOperandExpr *>(f)->operand;
  auto *callee = dynamic_cast<FeNameExpr *>(f);
  ASSERT_TRUE(callee && callee->decl);
  EXPECT_EQ(callee->decl->ident->spelling(), "__vec__delete2");
  std::vector<FeExpr *> args;
  for (FeExprLink *l = call->args.first; l; l = l->next)
    args.push_back(l->node);
  // This must hold before the indexes below are used. The order is pointer, count, element size,
  // destructor, deallocator.
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[1]->integerValue(), -1); // the count is left to the run time
  EXPECT_EQ(args[2]->integerValue(), static_cast<int64_t>(cls->size()));
  EXPECT_EQ(args[3]->flags & kFeExprZero, 0u); // the destructor's address
  EXPECT_TRUE(cls->arrayDeleted);
}

TEST_F(NewDelete, DeletingAnObjectWithADestructorCallsItWhenThePointerIsNotNull) {
  generateEnabled() = false;
  FeClassType *cls = classWithDestructor();
  deleteOf("kp", FeType::pointerTo(cls, nullptr));
  // Saved before the check replaces root, so the test can later show that the same node, not a
  // copy, became the left side of the arrow.
  FeExpr *operand = static_cast<FeDeleteExpr *>(root)->operand;
  ASSERT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  EXPECT_TRUE(root->type->isVoid());
  FeExpr *inner = root; // through a conversion to void, if one stayed
  while (!dynamic_cast<FeConditionalExpr *>(inner) && dynamic_cast<FeOperandExpr *>(inner))
    inner = static_cast<FeOperandExpr *>(inner)->operand;
  auto *test = dynamic_cast<FeConditionalExpr *>(inner);
  ASSERT_NE(test, nullptr);
  FeCallExpr *call = nullptr;
  // Both branches are searched, so the test does not depend on which side of the conditional holds
  // the call.
  for (FeExpr *branch : {test->middle, test->last})
    if (auto *c = dynamic_cast<FeCallExpr *>(branch))
      call = c;
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->flags & 0x10000000u); // the deleting form
  auto *arrow = dynamic_cast<FeArrowExpr *>(call->operand);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->left, operand);
}

TEST_F(NewDelete, AnOperandWithSideEffectsIsEvaluatedOnceThroughATemporary) {
  generateEnabled() = false;
  deleteOf("fp", FeType::pointerTo(feBuiltinType('i'), nullptr));
  FeExpr *operand = static_cast<FeDeleteExpr *>(root)->operand;
  // A plain variable name has no side effects, so the flag is set by hand to force the path with a
  // temporary. The expected result is (temp = fp, operator delete(temp)).
  operand->flags |= kFeExprSideEffects; // as a call's check marks it
  EXPECT_TRUE(check());
  const std::vector<int> reported = diags.numbers();
  // all_of is true for an empty list, so the note is allowed but not required. reported[0] is
  // evaluated only on failure, when the list has at least one entry.
  EXPECT_TRUE(std::all_of(reported.begin(), reported.end(), [](int n) { return n == 3350; }))
      << reported[0]; // the temporary's note only
  auto *comma = dynamic_cast<FeCommaExpr *>(root);
  ASSERT_NE(comma, nullptr);
  EXPECT_TRUE(root->type->isVoid());
  auto *assign = dynamic_cast<FeAssignExpr *>(comma->left);
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->right, operand);
  auto *call = dynamic_cast<FeCallExpr *>(comma->right);
  ASSERT_NE(call, nullptr);
  // The deallocation call reads the temporary, not the operand again.
  FeExpr *arg = call->args.first->node;
  while (!dynamic_cast<FeNameExpr *>(arg) && dynamic_cast<FeOperandExpr *>(arg))
    arg = static_cast<FeOperandExpr *>(arg)->operand;
  auto *temp = dynamic_cast<FeNameExpr *>(arg);
  ASSERT_NE(temp, nullptr);
  auto *target = dynamic_cast<FeNameExpr *>(assign->left);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(temp->decl, target->decl);
  // Together with the line above: the call and the assignment share one declaration, and it is not
  // that of fp.
  EXPECT_NE(temp->decl, static_cast<FeNameExpr *>(operand)->decl);
}

TEST_F(NewDelete, OnlyPointersToChangeableObjectsAreDeleted) {
  generateEnabled() = false;
  deleteOf("cp",
           FeType::pointerTo(FeType::qualifiedVariant(true, false, feBuiltinType('i')), nullptr));
  EXPECT_FALSE(check());
  ASSERT_EQ(diags.numbers(), std::vector<int>{3087});
  EXPECT_EQ(diags.insert(0, 0), "delete");
  // The const belongs to the object pointed to, not to the pointer; that is what makes the delete
  // fail.
  EXPECT_EQ(diags.insert(0, 1), "const int*");
  diags.clear();
  // An operand that is no pointer at all gets the same number as a pointer to const.
  deleteOf("n", feBuiltinType('i'));
  EXPECT_FALSE(check());
  EXPECT_EQ(diags.numbers(), std::vector<int>{3087});
}

// The callee of CALL through the conversions its check added.
FeNameExpr *calleeOf(FeCallExpr *call) {
  FeExpr *f = call->operand;
  while (!dynamic_cast<FeNameExpr *>(f) && dynamic_cast<FeOperandExpr *>(f))
    f = static_cast<FeOperandExpr *>(f)->operand;
  // Null when the loop ended at something other than a name, so callers test the result before
  // using it.
  return dynamic_cast<FeNameExpr *>(f);
}

TEST_F(NewDelete, AClassesOwnDeallocationFunctionIsCalledWhenThePointerIsNotNull) {
  generateEnabled() = false;
  auto *cls = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(identLookup("M", -1, true), 76)));
  feDeclareVariable(identLookup("m", -1, true), feBuiltinType('d'), cls, false, true);
  // `static void operator delete(void *, unsigned);`: it takes the object's size too.
  FeFunctionType *fn = feNewFunctionType(feBuiltinType('v'));
  fn->params.push_back(
      FeParamEntry{FeType::pointerTo(feBuiltinType('v'), nullptr), nullptr, nullptr});
  fn->params.push_back(FeParamEntry{feUnsignedIntType(), nullptr, nullptr});
  FeBinding *dl = feDeclareVariable(feOperatorIdent(204), fn, cls, false, true);
  // A static function takes no object argument, so the two arguments counted below are the pointer
  // and the size.
  static_cast<FeVarDecl *>(dl->decl)->storage = kFeStatic;
  cls->markDefined();
  cls->layOut();
  deleteOf("mp", FeType::pointerTo(cls, nullptr));
  ASSERT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  EXPECT_TRUE(root->type->isVoid());
  FeExpr *inner = root;
  // Expected shape: mp ? (operator delete(mp, 8), ...) : ..., possibly under a conversion to void.
  while (!dynamic_cast<FeConditionalExpr *>(inner) && dynamic_cast<FeOperandExpr *>(inner))
    inner = static_cast<FeOperandExpr *>(inner)->operand;
  auto *test = dynamic_cast<FeConditionalExpr *>(inner);
  ASSERT_NE(test, nullptr);
  FeExpr *middle = test->middle;
  while (!dynamic_cast<FeCommaExpr *>(middle) && dynamic_cast<FeOperandExpr *>(middle))
    middle = static_cast<FeOperandExpr *>(middle)->operand;
  auto *comma = dynamic_cast<FeCommaExpr *>(middle);
  ASSERT_NE(comma, nullptr);
  auto *call = dynamic_cast<FeCallExpr *>(comma->left);
  ASSERT_NE(call, nullptr);
  FeNameExpr *callee = calleeOf(call);
  ASSERT_NE(callee, nullptr);
  EXPECT_EQ(callee->decl, dl->decl);
  ASSERT_EQ(call->args.size(), 2u);
  FeExpr *size = call->args.first->next->node;
  // Stops at the first constant node, since a conversion may already carry the folded value; the
  // expectation below catches a loop that ended without one.
  while (dynamic_cast<FeOperandExpr *>(size) && !(size->flags & kFeExprConstant))
    size = static_cast<FeOperandExpr *>(size)->operand;
  EXPECT_TRUE(size->flags & kFeExprConstant);
  EXPECT_EQ(size->integerValue(), 8); // the size of the class
  // The global form passes the class's function by.
  diags.clear();
  deleteOf("mq", FeType::pointerTo(cls, nullptr));
  root->flags |= 0x01000000;
  ASSERT_TRUE(check());
  // M has no destructor to run, so here root is the call itself, with no null test around it.
  auto *global = dynamic_cast<FeCallExpr *>(root);
  ASSERT_NE(global, nullptr);
  ASSERT_NE(calleeOf(global), nullptr);
  // The class's function and the global one share this identifier, so the name alone does not tell
  // them apart; the single argument below does, as the class's function takes two.
  EXPECT_EQ(calleeOf(global)->ident, feOperatorIdent(204));
  EXPECT_EQ(global->args.size(), 1u);
}

TEST_F(NewDelete, DebugMemoryPassesTheFileAndLine) {
  generateEnabled() = false;
  // The fixture does not save this switch, so the test restores it itself at the end.
  const bool saved = feDebugMemorySwitch();
  feDebugMemorySwitch() = true;
  deleteOf("dp", FeType::pointerTo(feBuiltinType('i'), nullptr));
  EXPECT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  auto *call = dynamic_cast<FeCallExpr *>(root);
  ASSERT_NE(call, nullptr);
  // The pointer, then the file, then the line.
  ASSERT_EQ(call->args.size(), 3u);
  FeExpr *line = call->args.first->next->next->node;
  while (dynamic_cast<FeOperandExpr *>(line) && !(line->flags & kFeExprConstant))
    line = static_cast<FeOperandExpr *>(line)->operand;
  EXPECT_EQ(line->integerValue(), here.line);
  feDebugMemorySwitch() = saved;
}

TEST_F(NewDelete, AnIncompleteClassIsReported) {
  generateEnabled() = false;
  auto *cls = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(identLookup("Inc", -1, true), 76)));
  // Unlike K and M, this class is never marked defined or laid out, which is what triggers the
  // report.
  deleteOf("ic", FeType::pointerTo(cls, nullptr));
  check();
  ASSERT_EQ(diags.numbers(), std::vector<int>{3399});
  EXPECT_EQ(diags.insert(0, 0), "Inc");
}

// E without the conversions a check put around it.
template <class T> T *through(FeExpr *e) {
  // T is tested before the operand step, so a T that has an operand of its own is returned rather
  // than entered. A null E, or a chain without a T, gives null.
  while (e && !dynamic_cast<T *>(e) && dynamic_cast<FeOperandExpr *>(e))
    e = static_cast<FeOperandExpr *>(e)->operand;
  return dynamic_cast<T *>(e);
}

TEST_F(NewDelete, GlobalDeleteRunsThePlainDestructorThenFreesThePointer) {
  generateEnabled() = false;
  FeClassType *cls = classWithDestructor();
  deleteOf("kp", FeType::pointerTo(cls, nullptr));
  root->flags |= 0x01000000;
  FeExpr *operand = static_cast<FeDeleteExpr *>(root)->operand;
  ASSERT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  EXPECT_TRUE(root->type->isVoid());
  // (void)(kp ? (operator delete((kp->~K(), kp)), 0) : 0)
  auto *test = through<FeConditionalExpr>(root);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->condition, operand);
  auto *freeing = through<FeCommaExpr>(test->middle);
  ASSERT_NE(freeing, nullptr);
  auto *dealloc = through<FeCallExpr>(freeing->left);
  ASSERT_NE(dealloc, nullptr);
  ASSERT_NE(calleeOf(dealloc), nullptr);
  EXPECT_EQ(calleeOf(dealloc)->ident, feOperatorIdent(204));
  ASSERT_EQ(dealloc->args.size(), 1u);
  // The destructor call sits inside the argument of the deallocation call. Arguments are evaluated
  // before the call, so the object is destroyed first and the comma then yields the pointer to
  // free.
  auto *destroyThenPointer = through<FeCommaExpr>(dealloc->args.first->node);
  ASSERT_NE(destroyThenPointer, nullptr);
  auto *destroy = through<FeCallExpr>(destroyThenPointer->left);
  ASSERT_NE(destroy, nullptr);
  EXPECT_FALSE(destroy->flags & 0x10000000u); // not the deleting form: the storage is freed here
  auto *arrow = dynamic_cast<FeArrowExpr *>(destroy->operand);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->left, operand);
  EXPECT_EQ(through<FeNameExpr>(destroyThenPointer->right), through<FeNameExpr>(operand));
}

TEST_F(NewDelete, GlobalDeleteWithSideEffectsEvaluatesTheOperandOnce) {
  generateEnabled() = false;
  FeClassType *cls = classWithDestructor();
  deleteOf("kq", FeType::pointerTo(cls, nullptr));
  root->flags |= 0x01000000;
  static_cast<FeDeleteExpr *>(root)->operand->flags |= kFeExprSideEffects;
  ASSERT_TRUE(check());
  // The temporary's assignment in front of the rewrite.
  auto *sequence = through<FeCommaExpr>(root);
  ASSERT_NE(sequence, nullptr);
  EXPECT_NE(through<FeConditionalExpr>(sequence->right), nullptr);
  EXPECT_TRUE(root->type->isVoid());
}

TEST_F(NewDelete, AnObjectModelArrayIsFreedThroughTheObjectModelDeallocator) {
  generateEnabled() = false;
  // Starts from an empty state, so the record set below is the one that counts.
  tovClearState();
  FeClassType *cls = classWithDestructor();
  tovSetClassRecord(tovState(), *cls, true);
  objectModelClasses.push_back(cls);
  feDeclareImplicitDelete(false);
  // Taken before the second operator delete is declared under the same identifier, so that it
  // names the plain one.
  FeDecl *plain = feOperatorIdent(204)->findOrdinary(nullptr)->decl;
  FeDecl *objectModel = feDeclareRuntimeOperator(204, feBuiltinType('v'),
                                                 {{feTovObjectPtrType(), nullptr, nullptr}}, 0);
  // If both were one declaration, the last expectation of this test could not tell which
  // deallocator was chosen.
  ASSERT_NE(objectModel, plain);
  objectModel->tovFlags |= 0x10;
  deleteOf("ap", FeType::pointerTo(cls, nullptr), true);
  ASSERT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  auto *call = through<FeCallExpr>(root);
  ASSERT_NE(call, nullptr);
  std::vector<FeExpr *> args;
  for (FeExprLink *l = call->args.first; l; l = l->next)
    args.push_back(l->node);
  ASSERT_EQ(args.size(), 5u);
  // The object-model operator delete, taken as the helper's deallocator pointer (the check folds
  // the conversions into its address).
  EXPECT_EQ(args[4]->type, feVecDeallocatorPtrType());
  auto *address = through<FeAddressOfExpr>(args[4]);
  ASSERT_NE(address, nullptr);
  auto *name = through<FeNameExpr>(address->operand);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->decl, objectModel);
}

} // namespace
} // namespace orx::fe
