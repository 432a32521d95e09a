// The array helpers: all nine declared once, the deletion helper chosen by the debug-memory switch
// at the first request, and the parameter lists the run-time library is called with.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

// Checks that asking for one array helper enters all nine into the file level, and that the
// deletion helper keeps the name and function type it got at that first request. The debug-memory
// switch, the type caches and the object-model state are global, so the destructor puts them back
// after each test. Its body runs before the tables member is destroyed, so the clean-up still has
// the identifier tables of the test.
class VecHelpers : public ::testing::Test {
protected:
  ~VecHelpers() override {
    // Two tests turn the switch on. Clearing it here keeps the next test's first request plain
    // even if one of them stops early.
    feDebugMemorySwitch() = false;
    tovClearState(); // its cached types name classes of the file level
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  static std::string typeOf(FeVecHelperKind kind) {
    return feVecHelperDecl(kind)->type->declText();
  }
  testing::ScopedIdentTables tables;
};

TEST_F(VecHelpers, TheFirstRequestDeclaresAllNine) {
  FeDecl *del = feVecHelperDecl(kFeVecDelete);
  ASSERT_NE(del, nullptr);
  EXPECT_STREQ(del->ident->text, "__vec__delete2");
  EXPECT_EQ(std::string(del->externalName()), "__vec__delete2");
  const char *names[] = {
      "__vec__delete2",    "__vec__new",      "__vec__assign",          "__vec__copy",
      "__vec__new__place", "__vec__new__tov", "__vec__new__place__tov", "__vec__copy__tov",
      "__vec__new2"};
  // The names stand in the order of the FeVecHelperKind values, because the loop index is cast to
  // the kind. A null nextDecl shows that no second declaration was chained under the name.
  for (int k = 0; k < 9; ++k) {
    FeBinding *b = identLookup(names[k], -1, true)->findOrdinary(nullptr);
    ASSERT_NE(b, nullptr) << names[k];
    EXPECT_EQ(b->decl, feVecHelperDecl(static_cast<FeVecHelperKind>(k))) << names[k];
    EXPECT_EQ(b->decl->nextDecl(), nullptr) << names[k];
  }
  // A further explicit request must change nothing: the same declaration comes back and nothing is
  // chained to it.
  feDeclareVecHelpers();
  EXPECT_EQ(feVecHelperDecl(kFeVecDelete), del);
  EXPECT_EQ(del->nextDecl(), nullptr);
}

TEST_F(VecHelpers, ParameterListsAreTheRunTimesOnes) {
  EXPECT_EQ(typeOf(kFeVecDelete), "void(void*,long,long,void(*)(),void(*)(void*))");
  EXPECT_EQ(typeOf(kFeVecNew2),
            "void*(void*,long,long,void(*)(),void(*)(),void*(*)(unsigned int),void(*)(void*))");
  // The generic target passes the special members of assignment and copy as plain addresses.
  EXPECT_EQ(typeOf(kFeVecAssign), "void*(void*,void*,long,long,void*)");
  EXPECT_EQ(typeOf(kFeVecCopyTov), "void*(void*,void*,long,long,void*,void*,TOVClass*)");
}

TEST_F(VecHelpers, DebugMemoryAtTheFirstRequestStays) {
  feDebugMemorySwitch() = true;
  FeDecl *del = feVecHelperDecl(kFeVecDelete);
  EXPECT_STREQ(del->ident->text, "__vec__debug__delete2");
  EXPECT_EQ(typeOf(kFeVecDelete), "void(void*,const char*,unsigned int,long,long,void(*)(),"
                                  "void(*)(void*,const char*,unsigned int))");
  // Turning the switch off after the request must not bring in the plain helper: the kind still
  // yields the debug declaration, and the plain name stays unbound.
  feDebugMemorySwitch() = false;
  EXPECT_EQ(feVecHelperDecl(kFeVecDelete), del);
  EXPECT_EQ(identLookup("__vec__delete2", -1, true)->findOrdinary(nullptr), nullptr);
}

TEST_F(VecHelpers, TheDummyDestructorIsDeclaredOnDemand) {
  EXPECT_EQ(identLookup("__vec__dummyDtor", -1, true)->findOrdinary(nullptr), nullptr);
  FeDecl *d = feVecDummyDtorDecl();
  EXPECT_EQ(feVecDummyDtorDecl(), d);
  EXPECT_EQ(std::string(d->type->declText()), "void*()");
}

TEST_F(VecHelpers, TheObjectModelDeallocatorTakesTheRootObject) {
  FeType *t = feTovVecDeallocatorPtrType();
  EXPECT_EQ(std::string(t->declText()), "void(*)(TOVObject*)");
  // Pointer equality shows that the type is built once and then handed out again.
  EXPECT_EQ(feTovVecDeallocatorPtrType(), t);
  EXPECT_NE(t, feVecDeallocatorPtrType());
}

TEST_F(VecHelpers, TheObjectModelDeallocatorTakesFileAndLineWithDebugMemory) {
  feDebugMemorySwitch() = true;
  FeType *t = feTovVecDeallocatorPtrType();
  // The switch is off again before the second request below, so getting the same pointer shows
  // that the type was fixed when it was first made.
  feDebugMemorySwitch() = false;
  EXPECT_EQ(std::string(t->declText()), "void(*)(TOVObject*,const char*,unsigned int)");
  EXPECT_EQ(feTovVecDeallocatorPtrType(), t);
}

} // namespace
} // namespace orx::fe
