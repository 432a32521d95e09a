// The argument lists of the array helper calls: the positions of the file name and line with
// debug memory, the count left to the run time, and the special members or 0 in their places.
#include "../tov/src/tov_class_names.h"
#include "../tov/src/tov_class_record.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Each test builds a class, gives it the special members it needs and lets feBuildVecHelperCall
// put a finished call into `call`. The helpers then take that call apart: `callee` finds the
// chosen run-time function, `args` lists the arguments, and `addressed`, `isZero` and
// `classObjectOwner` recognise what stands in a given place.
class VecHelperCall : public ::testing::Test {
protected:
  // The order matters. The call is dropped while its types still exist, and each class record is
  // removed while both the class and the object-model state are there. Only then are the state,
  // the declarations and the types cleared.
  ~VecHelperCall() override {
    feStoreExpr(call, nullptr);
    for (FeClassType *c : objectModelClasses)
      tovSetClassRecord(tovState(), *c, false);
    tovClearState();
    feDebugMemorySwitch() = false;
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *classOf(const char *name) {
    auto *c = static_cast<FeClassType *>(
        feKeepMadeType(std::make_unique<FeClassType>(identLookup(name, -1, true), 76)));
    feDeclareVariable(identLookup("m", -1, true), feBuiltinType('i'), c, false, true);
    c->markDefined();
    c->layOut();
    return c;
  }
  // This only declares the function inside the class. The test itself has to store the binding as
  // the class's destructor or constructors before the builder can find it there.
  FeBinding *member(FeClassType *c, const char *name, std::vector<FeParamEntry> params = {}) {
    return feDeclareVariable(identLookup(name, -1, true),
                             feFunctionOf(feBuiltinType('v'), std::move(params), 0), c, false,
                             true);
  }
  FeExpr *array(FeClassType *c) {
    FeIdent *ident = identLookup("a", -1, true);
    FeBinding *b = feDeclareVariable(ident, FeType::pointerTo(c, nullptr), nullptr, false, true);
    return makeDeclRefExpr(nullptr, at, b, ident, nullptr);
  }
  FeExpr *size(FeClassType *c) { return makeSingleRefExpr(nullptr, at, c); }
  // The nodes are borrowed from the call, so the list is stale once another call is built into the
  // same slot.
  std::vector<FeExpr *> args() const {
    std::vector<FeExpr *> out;
    for (FeExprLink *l = static_cast<FeCallExpr *>(call)->args.first; l; l = l->next)
      out.push_back(l->node);
    return out;
  }
  FeDecl *callee() const {
    auto *n = dynamic_cast<FeNameExpr *>(static_cast<FeCallExpr *>(call)->operand);
    return n ? n->decl : nullptr;
  }
  // The declaration whose address (taken as a function pointer) argument E is, else null.
  static FeDecl *addressed(FeExpr *e) {
    // Each layer is peeled off only if it has the expected kind. A 0 in the argument's place
    // therefore yields null, and the comparison with a declaration fails without a crash.
    auto *typed = dynamic_cast<FeTypedOperandExpr *>(e);
    auto *addr = typed ? dynamic_cast<FeAddressOfExpr *>(typed->operand) : nullptr;
    auto *name = addr ? dynamic_cast<FeNameExpr *>(addr->operand) : nullptr;
    return name ? name->decl : nullptr;
  }
  static bool isZero(FeExpr *e) { return e && (e->flags & kFeExprZero) && e->integerValue() == 0; }

  // An object-model class NAME with its external name.
  FeClassType *objectModelClass(const char *name) {
    FeClassType *c = classOf(name);
    feDeclareTypeName(identLookup(name, -1, true), c, nullptr);
    // This call has to come before the next one, which dereferences the class's tovClassInfo. The
    // class is also remembered in the list so that the destructor can take the record away again.
    tovSetClassRecord(tovState(), *c, true);
    tovSetClassExternalName(tovState(), *c->tovClassInfo, name, true, true, nullptr);
    objectModelClasses.push_back(c);
    return c;
  }
  // The class-data variable whose `__classObject` member argument E reads, as `TOVClass *`.
  static const char *classObjectOwner(FeExpr *e) {
    auto *cast = dynamic_cast<FeCastExpr *>(e);
    // Targets are compared by address, which relies on pointerTo giving one shared type for the
    // same pointee.
    if (!cast || cast->target != FeType::pointerTo(tovClassType(), nullptr))
      return nullptr;
    // The member accesses form a chain through their left operands, so the walk goes left until it
    // reaches something else. If that is a name, its own identifier is preferred and the
    // declaration's is the fallback.
    for (FeExpr *n = cast->operand; n;) {
      if (auto *m = dynamic_cast<FeBinaryExpr *>(n)) {
        n = m->left;
        continue;
      }
      auto *name = dynamic_cast<FeNameExpr *>(n);
      return name && name->ident  ? name->ident->text
             : name && name->decl ? name->decl->ident->text
                                  : nullptr;
    }
    return nullptr;
  }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  std::vector<FeClassType *> objectModelClasses;
  FeExpr *call = nullptr;
  FeSrcPos at{12, 1, 3, 3};
};

TEST_F(VecHelperCall, DeletionWithoutCountPassesMinusOneAndTheDestructor) {
  FeClassType *c = classOf("C");
  c->destructor = member(c, "__dt");
  feBuildVecHelperCall(call, array(c), nullptr, size(c), c, kFeVecDelete);
  EXPECT_EQ(callee(), feVecHelperDecl(kFeVecDelete));
  const auto a = args();
  ASSERT_EQ(a.size(), 5u);
  // The count was passed as null, and -1 in its place tells the helper to find the number of
  // elements itself.
  EXPECT_EQ(a[1]->integerValue(), -1);
  EXPECT_EQ(a[2]->kindCode(), 38); // the element size as a size-of-type node
  EXPECT_EQ(addressed(a[3]), c->destructor->decl);
  // No deallocator: a null one of the deallocator's pointer type.
  auto *cast = dynamic_cast<FeCastExpr *>(a[4]);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->target, feVecDeallocatorPtrType());
  EXPECT_TRUE(isZero(cast->operand));
  // Building a deletion also leaves a mark on the class, besides producing the call.
  EXPECT_TRUE(c->arrayDeleted);
  EXPECT_TRUE(diags.numbers().empty());
}

TEST_F(VecHelperCall, DebugMemoryPutsFileAndLineBetweenAddressAndCount) {
  feDebugMemorySwitch() = true;
  FeClassType *c = classOf("C");
  FeExpr *count = makeIntConstExpr(nullptr, at, 7, 0, feBuiltinType('i'));
  feBuildVecHelperCall(call, array(c), count, size(c), c, kFeVecDelete);
  EXPECT_STREQ(callee()->ident->text, "__vec__debug__delete2");
  const auto a = args();
  // The five arguments of the plain deletion gain the file name and the line, so the count moves
  // from index 1 to 3 and the destructor from 3 to 5. The line is 12 because `at` starts with 12.
  ASSERT_EQ(a.size(), 7u);
  EXPECT_NE(dynamic_cast<FeStringExpr *>(a[1]), nullptr);
  EXPECT_EQ(a[2]->integerValue(), 12);
  EXPECT_EQ(a[2]->type, feBuiltinType('i', kFeUnsignedMod));
  EXPECT_EQ(a[3], count);
  EXPECT_TRUE(isZero(a[5])); // no destructor
}

TEST_F(VecHelperCall, DummyDestructorOnlyForTheSecondAllocationHelper) {
  FeClassType *c = classOf("C");
  // The class has no destructor of its own, only this flag. kFeVecNew2 turns the flag into the
  // address of the dummy destructor, while kFeVecNew below passes 0 for the same class.
  c->dummyDestructor = true;
  feBuildVecHelperCall(call, array(c), nullptr, size(c), c, kFeVecNew2);
  auto a = args();
  // array, count, size, constructor, destructor, allocator, deallocator
  ASSERT_EQ(a.size(), 7u);
  EXPECT_TRUE(isZero(a[3])); // no constructors
  EXPECT_EQ(addressed(a[4]), feVecDummyDtorDecl());
  EXPECT_EQ(dynamic_cast<FeCastExpr *>(a[5])->target, feVecAllocatorPtrType());
  EXPECT_EQ(dynamic_cast<FeCastExpr *>(a[6])->target, feVecDeallocatorPtrType());

  feBuildVecHelperCall(call, array(c), nullptr, size(c), c, kFeVecNew);
  // The list is read again because the new call has replaced the one the old pointers came from.
  a = args();
  ASSERT_EQ(a.size(), 5u);
  EXPECT_TRUE(isZero(a[4]));
}

TEST_F(VecHelperCall, ConstructionNeedsADefaultConstructor) {
  FeClassType *c = classOf("C");
  // The only constructor needs an int, so it cannot build array elements without arguments. The
  // builder reports 3195 but still completes the call, with 0 where the constructor would stand.
  c->constructors = member(c, "__ct", {FeParamEntry{feBuiltinType('i'), nullptr, nullptr}});
  feBuildVecHelperCall(call, nullptr, nullptr, size(c), c, kFeVecNew);
  ASSERT_EQ(diags.numbers(), std::vector<int>{3195});
  auto a = args();
  EXPECT_TRUE(isZero(a[0])); // no array: 0
  EXPECT_TRUE(isZero(a[3]));

  diags.clear();
  FeClassType *d = classOf("D");
  d->constructors = member(d, "__ct");
  FeExpr *storage = makeIntConstExpr(nullptr, at, 64, 0, feBuiltinType('i'));
  feBuildVecHelperCall(call, array(d), nullptr, size(d), d, kFeVecNewPlace, storage);
  EXPECT_TRUE(diags.numbers().empty());
  EXPECT_EQ(callee(), feVecHelperDecl(kFeVecNewPlace));
  a = args();
  ASSERT_EQ(a.size(), 6u); // array, storage, count, size, constructor, destructor
  // The storage expression is passed on as the same node, inside a cast, directly after the array.
  EXPECT_EQ(static_cast<FeCastExpr *>(a[1])->operand, storage);
  EXPECT_EQ(addressed(a[4]), d->constructors->decl);
}

TEST_F(VecHelperCall, ObjectModelHelpersEndWithTheClassObject) {
  FeClassType *c = objectModelClass("A");
  c->destructor = member(c, "__dt");
  FeExpr *source = array(c);
  // The same node goes into several calls, and each new call drops the one before it. This extra
  // reference keeps the node alive between rounds and is given back after the loop.
  feRetain(source);
  // `built` differs from `kind` only for kFeVecNewPlace, where an object-model class is sent to
  // the helper of kFeVecNewTov instead.
  struct Case {
    FeVecHelperKind kind, built;
    size_t count;
  };
  // array, [source or storage], count, size, constructor or copy, destructor, class object
  for (const Case &k :
       {Case{kFeVecNewTov, kFeVecNewTov, 6}, Case{kFeVecNewPlace, kFeVecNewTov, 7},
        Case{kFeVecNewPlaceTov, kFeVecNewPlaceTov, 7}, Case{kFeVecCopyTov, kFeVecCopyTov, 7}}) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    const bool second = k.count == 7;
    feBuildVecHelperCall(call, array(c), nullptr, size(c), c, k.kind, second ? source : nullptr);
    EXPECT_EQ(callee(), feVecHelperDecl(k.built));
    const auto a = args();
    ASSERT_EQ(a.size(), k.count);
    // Counting from the end makes one check fit both lengths: the destructor is at index 4 of 6
    // arguments and at index 5 of 7, with the class object last.
    EXPECT_EQ(addressed(a[k.count - 2]), c->destructor->decl);
    EXPECT_STREQ(classObjectOwner(a.back()), "AClassData");
  }
  feRelease(source);
  EXPECT_TRUE(diags.numbers().empty());
  EXPECT_STREQ(feVecHelperDecl(kFeVecNewTov)->declText("__vec__new__tov"),
               "void*__vec__new__tov(void*,long,long,void(*)(),void(*)(),TOVClass*)");
}

TEST_F(VecHelperCall, AnOrdinaryClassPassesANullClassObject) {
  FeClassType *c = classOf("C");
  feBuildVecHelperCall(call, array(c), nullptr, size(c), c, kFeVecNewTov);
  const auto a = args();
  // The place of the class object is kept even when there is none to pass: a 0 cast to `TOVClass
  // *` fills it, so the list has the same six arguments as for an object-model class.
  ASSERT_EQ(a.size(), 6u);
  auto *cast = dynamic_cast<FeCastExpr *>(a[5]);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->target, FeType::pointerTo(tovClassType(), nullptr));
  EXPECT_TRUE(isZero(cast->operand));
}

} // namespace
} // namespace orx::fe
