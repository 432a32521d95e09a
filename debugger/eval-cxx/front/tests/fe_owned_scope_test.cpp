// Owned scopes: the block scope's list, their destruction with the block and the texts of their
// cross-reference entries.
#include "fakes/fe_defined_types.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_message_text.h"
#include "fe/fe_owned_scope.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// A counted object that records its destruction.
struct Tracked : FeCounted {
  // The log is kept by reference and written in the destructor, so it has to outlive every object
  // that uses it.
  Tracked(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
  ~Tracked() override { log.push_back(name); }
  std::vector<std::string> &log;
  std::string name;
};

// The scope settings are global and decide whether a new owned scope gets a cross-reference entry,
// so they are reset on both sides of each test.
struct OwnedScopeTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  std::vector<std::unique_ptr<FeClassType>> classes;
  void SetUp() override { feScopeSettings() = FeScopeSettings{}; }
  void TearDown() override { feScopeSettings() = FeScopeSettings{}; }
  static FeBlockScope *block() {
    FeBlockScope *b = std::make_unique<FeBlockScope>(nullptr).release();
    // The caller holds the one reference. A single feRelease therefore destroys the block, and
    // with it the owned scopes still on its list.
    feRetain(b);
    return b;
  }
  static FeOwnedScope *owned(void *object, FeBlockScope *in) {
    // The constructor links the scope into the block's list, which is why the pointer can be
    // released here. A test may delete it itself only after unlinking it.
    return std::make_unique<FeOwnedScope>(object, in).release(); // the block owns it
  }
};

TEST_F(OwnedScopeTest, ABlockDestroysItsOwnedScopesNewestFirst) {
  std::vector<std::string> log;
  FeBlockScope *b = block();
  int first = 0, second = 0;
  FeOwnedScope *one = owned(&first, b);
  FeOwnedScope *two = owned(&second, b);
  // New scopes go in at the head, so `next` leads to the older one and `previous` to the newer
  // one.
  EXPECT_EQ(b->ownedScopes, two);
  EXPECT_EQ(two->next, one);
  EXPECT_EQ(one->previous, two);
  EXPECT_EQ(two->previous, nullptr);
  EXPECT_EQ(one->flags, 0x04);
  EXPECT_EQ(feFindOwnedScope(&first, b), one);
  EXPECT_EQ(feFindOwnedScope(&log, b), nullptr);
  one->counted = std::make_unique<Tracked>(log, "one").release();
  // This reference is the only one to the object, so the object's entry in the log marks the
  // moment when its owned scope let go of it.
  feRetain(one->counted);
  two->counted = std::make_unique<Tracked>(log, "two").release();
  feRetain(two->counted);
  // The owned scopes do not keep their block alive.
  EXPECT_EQ(b->refCount, 1);
  EXPECT_EQ(one->enclosing, b);
  // Drops the last reference to the block. The list is taken down from its head, so "two" is
  // logged before "one".
  feRelease(b);
  EXPECT_EQ(log, (std::vector<std::string>{"two", "one"}));
}

TEST_F(OwnedScopeTest, UnlinkingTheOnlyOneClearsTheHead) {
  FeBlockScope *b = block();
  int object = 0;
  FeOwnedScope *only = owned(&object, b);
  feUnlinkOwnedScope(only);
  EXPECT_EQ(b->ownedScopes, nullptr);
  // Once unlinked, the scope is no longer the block's to destroy, and the test takes it over.
  // Without the unlinking, the release of the block would reach a deleted scope.
  std::unique_ptr<FeOwnedScope> gone(only);
  gone.reset();
  // Unlinking the middle one of three keeps the others linked.
  int a = 0, m = 0, z = 0;
  FeOwnedScope *sa = owned(&a, b);
  FeOwnedScope *sm = owned(&m, b);
  FeOwnedScope *sz = owned(&z, b);
  // The list runs sz, sm, sa. Taking out sm has to mend both directions, which the checks on
  // sz->next and sa->previous cover.
  feUnlinkOwnedScope(sm);
  std::unique_ptr<FeOwnedScope>{sm}.reset();
  EXPECT_EQ(sz->next, sa);
  EXPECT_EQ(sa->previous, sz);
  feRelease(b);
}

TEST_F(OwnedScopeTest, EntriesAreMadeOnlyWhileCrossReferencingIsOnAndNotSuppressed) {
  FeBlockScope *b = block();
  int object = 0;
  EXPECT_EQ(owned(&object, b)->xref, nullptr);
  // Suppression wins over the switch: with both on, a new scope still gets no entry.
  feScopeSettings().crossReference = true;
  feScopeSettings().crossReferenceSuppressed = true;
  EXPECT_EQ(owned(&object, b)->xref, nullptr);
  feScopeSettings().crossReferenceSuppressed = false;
  FeOwnedScope *s = owned(&object, b);
  ASSERT_NE(s->xref, nullptr);
  // The entry points back to its scope through `third` alone, with object and typeName null, and
  // the newest entry is at the head of the list.
  EXPECT_EQ(s->xref->third, s);
  EXPECT_EQ(s->xref->object, nullptr);
  EXPECT_EQ(s->xref->typeName, nullptr);
  EXPECT_EQ(feXrefListHead(), s->xref);
  feRelease(b);
}

TEST_F(OwnedScopeTest, FinishingAThirdKindEntryNamesTheFunctionOfItsBlock) {
  feScopeSettings().crossReference = true;
  FeBlockScope *b = block();
  auto fn = std::make_unique<FeFunctionDecl>(identLookup("run", -1, true), nullptr);
  fn->type = feNewFunctionType(feBuiltinType('v'));
  // The unique_ptr keeps ownership of the function, which stays alive until after the block has
  // been released.
  b->function = fn.get();
  int object = 0;
  FeXrefEntry *e = owned(&object, b)->xref;
  ASSERT_NE(e, nullptr);
  // Ending the entry fills in its texts, marks it finished and clears `third`, so that it no
  // longer points to the owned scope. The qualifier is the printed name of the block's function.
  feXrefEndEntry(e);
  EXPECT_NE(e->marks & FeXrefEntry::kFinished, 0);
  EXPECT_STREQ(e->declarationText.get(), feMessageText(3003));
  EXPECT_STREQ(e->scopeText, feMessageText(3029));
  EXPECT_STREQ(e->qualifierText, fn->printName());
  EXPECT_EQ(e->third, nullptr);
  // Finished once.
  e->scopeText = "kept";
  feXrefFinishThird(e);
  EXPECT_STREQ(e->scopeText, "kept");
  feRelease(b);

  // An entry whose subject lies in a class names the class.
  FeClassType *c = testing::definedClass(classes, "Holder");
  FeScope inClass(c);
  // Here the subject is a plain scope passed in directly, with no owned scope or block behind it,
  // so the texts come from the scope's class.
  FeXrefEntry *ce = feXrefNewEntry(nullptr, nullptr, &inClass);
  feXrefFinishThird(ce);
  EXPECT_STREQ(ce->scopeText, "class");
  EXPECT_STREQ(ce->qualifierText, "Holder");
  // Without an enclosing scope both texts stay null.
  FeScope alone(nullptr);
  FeXrefEntry *ae = feXrefNewEntry(nullptr, nullptr, &alone);
  feXrefFinishThird(ae);
  EXPECT_EQ(ae->scopeText, nullptr);
  EXPECT_EQ(ae->qualifierText, nullptr);
}

} // namespace
} // namespace orx::fe
