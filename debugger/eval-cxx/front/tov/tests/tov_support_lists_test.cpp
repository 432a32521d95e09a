// Class-name entries and alias classes.
#include "../src/tov_class_record.h"
#include "../src/tov_support_lists.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Gives classes their external name entries and follows alias classes to the class they stand for.
// A name entry takes its text from the declaration or derives it from the class name, and is then
// registered by scope, where a clash is reported. The alias tests link classes by hand through
// `aliasOf`, mixing object-model classes with plain ones the fixture owns.
class TovSupportLists : public testing::TovFixture {
protected:
  // Made without the fixture's makeClass, so the class is not an object-model one; this is what
  // the false answers of the alias test rest on.
  FeClassType *plainClass(const char *name) {
    owned.push_back(std::make_unique<FeClassType>(id(name), 68));
    return owned.back().get();
  }
  // The vector holds pointers, so its growth does not move the classes and the raw pointers in
  // `aliasOf` stay valid.
  std::vector<std::unique_ptr<FeClassType>> owned;
};

TEST_F(TovSupportLists, ANameEntryTakesTheCaseEncodedClassNameAndIsRegistered) {
  FeClassType *a = makeClass("Ab");
  TovClassNameText entry;
  const FeSrcPos where{7, 2, 3, 4};
  tovSetClassNameText(state(), entry, TovClassNameDecl{a, nullptr, where});
  // With no explicit text the name is derived: `Ab` becomes `zab`, a `z` before the lower-case
  // letters.
  EXPECT_EQ(entry.name, "zab");
  EXPECT_EQ(entry.position.line, 7);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The same name again in the same scope is taken.
  TovClassNameText second;
  // `AB` is another class, but its explicit `zab` equals the name derived for `Ab`, so the clash
  // is found on the final text.
  tovSetClassNameText(state(), second, TovClassNameDecl{makeClass("AB"), "zab", where});
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3507});
}

TEST_F(TovSupportLists, AnExplicitNameIsKeptAgainstADifferentOne) {
  FeClassType *a = makeClass("A");
  TovClassNameText entry;
  tovSetClassNameText(state(), entry, TovClassNameDecl{a, "First", FeSrcPos{}});
  EXPECT_EQ(entry.name, "First");
  EXPECT_TRUE(diagnostics.reports.empty());
  FeClassType *b = makeClass("B");
  // The entry is already filled, so `Second` is reported as 3509 and dropped.
  tovSetClassNameText(state(), entry, TovClassNameDecl{b, "Second", FeSrcPos{}});
  EXPECT_EQ(entry.name, "First");
  // The kept name is then entered for B's scope, where A holds it already.
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3509, 3507}));
  TovClassNameText other;
  // A fresh entry shows that B itself is not barred by the earlier reports.
  tovSetClassNameText(state(), other, TovClassNameDecl{b, "Other", FeSrcPos{}});
  EXPECT_EQ(other.name, "Other");
}

TEST_F(TovSupportLists, NamesOfDifferentScopesDoNotClash) {
  FeClassType *outer = makeClass("O");
  TovClassNameText top, nested;
  tovSetClassNameText(state(), top, TovClassNameDecl{makeClass("N"), "N", FeSrcPos{}});
  // The second `N` is nested in `O`, so the same text is registered under another scope.
  tovSetClassNameText(state(), nested, TovClassNameDecl{makeClass("N", outer), "N", FeSrcPos{}});
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovSupportLists, AliasesAreFollowedToTheClassTheyStandFor) {
  FeClassType *target = makeClass("T");
  FeClassType *plain = plainClass("P");
  FeClassType *first = plainClass("A1");
  FeClassType *second = plainClass("A2");
  second->aliasOf = first;
  first->aliasOf = target;
  EXPECT_EQ(tovClassFollowAlias(second), target);
  EXPECT_EQ(tovClassFollowAlias(target), target);
  EXPECT_EQ(tovClassFollowAlias(nullptr), nullptr);
  EXPECT_TRUE(tovIsTovClassThroughAlias(second));
  EXPECT_FALSE(tovIsTovClassThroughAlias(plain));
  // Turning the middle link to a plain class changes the answer for `second`, so the answer
  // depends on the end of the chain.
  first->aliasOf = plain;
  EXPECT_FALSE(tovIsTovClassThroughAlias(second));
  // A chain that comes back on itself ends.
  plain->aliasOf = first;
  // The links now run second, first, plain and back to first; the walk stops on `first` instead of
  // going round for ever.
  EXPECT_EQ(tovClassFollowAlias(second), first);
  // The loop is opened again before the fixture is torn down.
  plain->aliasOf = nullptr;
}

} // namespace
} // namespace orx::fe
