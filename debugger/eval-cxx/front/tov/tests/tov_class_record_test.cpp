// The object model's class record: settings taken when it is made, the case-blind name registry,
// the special-member families and the root class's record.
#include "../src/tov_class_record.h"
#include "../src/tov_special_names.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Fixture that gives the object-model switches their names and registers stand-alone members, so
// that registry and special-member lookups can be tested without parsing a class body.
class TovClassRecordTest : public testing::TovFixture {
protected:
  TovClassRecordTest() {
    switches.switchIdents[0] = "TOVNoDataDirect";
    switches.switchIdents[1] = "TOVNonWKR";
    switches.switchIdents[2] = "TOVNeutral";
  }
  // A member registered in RECORD under NAME.
  FeDecl *member(TovClassRecord &record, const char *name) {
    // The declaration has no type and is a variable even where a test uses it as a method: the
    // lookups in these tests depend on the registered name alone.
    decls.push_back(std::make_unique<FeVarDecl>(id(name), nullptr));
    FeDecl *d = decls.back().get();
    // False means that the name was new. A true result would mean the test had registered one name
    // twice.
    EXPECT_FALSE(tovNameRegistryAdd(record.methodTable, tovNameKey(name), d, FeSrcPos{}));
    return d;
  }

  // Keeps the registered declarations alive, as the registry receives plain pointers. Holding them
  // through unique_ptr keeps each address the same when the vector grows.
  std::vector<std::unique_ptr<FeDecl>> decls;
};

// The stack changes between the two classes to show that a record is a snapshot. A keeps
// kAbiStyle2 after the pop and stays a WKR class although TOVNonWKR is pushed later.
// TOVNoDataDirect is never popped, so both records carry it.
TEST_F(TovClassRecordTest, SettingsAreTakenWhenTheRecordIsMade) {
  stacks.push("TOVAbiStyle2", 1, true);
  stacks.push("TOVUnsharedMetadata", 1, true);
  stacks.push("TOVNoDataDirect", 1, true);
  TovClassRecord &a = *makeClass("A")->tovClassInfo;
  ASSERT_TRUE(stacks.pop("TOVAbiStyle2"));
  stacks.push("TOVNonWKR", 1, true);
  TovClassRecord &b = *makeClass("B")->tovClassInfo;

  EXPECT_EQ(a.flags, TovClassRecord::kAlwaysSet | TovClassRecord::kAbiStyle2); // kept after pop
  EXPECT_EQ(a.modelFlags, TovClassRecord::kModelWkr | TovClassRecord::kModelNoDataDirect);
  EXPECT_EQ(a.layoutFlags, TovClassRecord::kLayoutUnsharedMetadata);
  EXPECT_EQ(b.flags, TovClassRecord::kAlwaysSet);
  EXPECT_EQ(b.modelFlags, TovClassRecord::kModelNoDataDirect); // not a WKR class
  EXPECT_FALSE(a.noEnvironment());
  EXPECT_EQ(a.classType, classes[0]);
}

TEST_F(TovClassRecordTest, NamesDifferingOnlyInCaseAreOneName) {
  TovClassRecord &r = *makeClass("A")->tovClassInfo;
  FeDecl *count = member(r, "Count");
  EXPECT_EQ(tovNameRegistryFind(r.methodTable, tovNameKey("COUNT")), count);
  FeSrcPos earlier;
  const FeSrcPos at{12, 3, 1, 5};
  EXPECT_FALSE(tovNameRegistryAdd(r.methodTable, tovNameKey("size"), count, at));
  EXPECT_TRUE(tovNameRegistryAdd(r.methodTable, tovNameKey("Size"), nullptr, FeSrcPos{}, &earlier));
  EXPECT_EQ(earlier.line, 12);
  EXPECT_EQ(earlier.file, 3);
  // An empty name is never registered.
  EXPECT_FALSE(tovNameRegistryAdd(r.methodTable, tovNameKey(""), count, at));
  // "Count" and "size" are the two entries. An empty name returns false just as a new name does,
  // so the size is what shows that it was not stored.
  EXPECT_EQ(r.methodTable.size(), 2u);
  tovNameRegistryRemove(r.methodTable, tovNameKey("absent"));
  EXPECT_EQ(r.methodTable.size(), 2u);
  tovNameRegistryRemove(r.methodTable, tovNameKey("SIZE"));
  EXPECT_EQ(tovNameRegistryFind(r.methodTable, tovNameKey("size")), nullptr);
  EXPECT_EQ(r.methodTable.size(), 1u);
}

// A missing variant borrows a member whose qualifiers include its own. With {1, 3}, plain takes
// the volatile member 1 and const takes 3, so two are added. With {2}, plain takes 2, but the
// volatile variants stay empty because a const member cannot stand in for them.
TEST_F(TovClassRecordTest, CopyInitialiserGapsAreFilledFromOtherVariants) {
  struct Case {
    std::vector<int> present; // indices 2 * const + volatile
    std::vector<int> from;    // the entry each index ends with (-1: none)
    int added;
  } const cases[] = {
      {{3}, {3, 3, 3, 3}, 3},   {{1, 3}, {3, 1, 3, 3}, 2},       {{2}, {2, -1, 2, -1}, 1},
      {{1}, {1, 1, -1, -1}, 1}, {{0, 1, 2, 3}, {0, 1, 2, 3}, 0}, {{}, {-1, -1, -1, -1}, 0},
  };
  for (const Case &c : cases) {
    // The growing class count gives each case a fresh class name, and with it an empty method
    // table.
    TovClassRecord &r = *makeClass(("C" + std::to_string(classes.size())).c_str())->tovClassInfo;
    FeDecl *made[4] = {};
    // The index is split back into its qualifiers: 2 gives const 1 and volatile 0, and 3 gives 1
    // and 1.
    for (int i : c.present)
      made[i] = member(r, tovDefaultCopyInitName(state(), i / 2, i % 2)->text);
    // Starting at 10 shows that the function adds to the counter and does not overwrite it.
    int32_t counter = 10;
    tovCollectSpecialVariants(r, tovDefaultCopyInitName, state(), counter, r.copyInitVariants);
    EXPECT_EQ(counter, 10 + c.added);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.copyInitVariants[i].member, c.from[i] < 0 ? nullptr : made[c.from[i]]);
      // An entry is marked as substituted only when it has a member that came from another index;
      // empty entries and a class's own members are not.
      EXPECT_EQ(r.copyInitVariants[i].substituted, c.from[i] >= 0 && c.from[i] != i);
    }
  }
}

TEST_F(TovClassRecordTest, SpecialMethodsAreTheClassesOwn) {
  TovClassRecord &r = *makeClass("A")->tovClassInfo;
  FeDecl *init = member(r, "tovDefaultInit");
  FeDecl *copy = member(r, "tovDefaultConstCopyInit");
  EXPECT_EQ(tovFindSpecialMethod(state(), r, TovSpecialMethod::DefaultInit), init);
  EXPECT_EQ(tovFindSpecialMethod(state(), r, TovSpecialMethod::DefaultConstCopyInit), copy);
  EXPECT_EQ(tovFindSpecialMethod(state(), r, TovSpecialMethod::Destruct), nullptr);
}

TEST_F(TovClassRecordTest, TheRootRecordIsFoundUnderItsTagAndRedirectsAreCounted) {
  // The early null must not be remembered, since the same call has to find the record once the
  // class exists.
  EXPECT_EQ(tovObjectClassRecord(state()), nullptr);
  FeClassType *root = makeClass("TOVObject");
  EXPECT_EQ(tovObjectClassRecord(state()), root->tovClassInfo);
  EXPECT_EQ(tovClassObjectIdent(state()), id("__ClassObject"));
  TovClassRecord &r = *root->tovClassInfo;
  r.addRedirect(nullptr, 2);
  r.addRedirect(nullptr, 0);
  EXPECT_EQ(r.redirectCount, 2);
  ASSERT_EQ(r.redirects.size(), 2u);
  // Redirects stay in the order they were added and are not sorted by position: 2 was added before
  // 0 and remains first.
  EXPECT_EQ(r.redirects[0].basePosition, 2);
  // Removing the record must also clear the pointer held in the state, which would otherwise still
  // refer to a record the class no longer has. The reference r is not used after this call.
  tovSetClassRecord(state(), *root, false);
  EXPECT_EQ(root->tovClassInfo, nullptr);
  EXPECT_EQ(state().objectClassRecord, nullptr);
}

} // namespace
} // namespace orx::fe
