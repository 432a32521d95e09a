// External class names and the nested-class name forms.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using TovClassNames = testing::TovFixture;

// Two naming styles are compared on A holding B holding C. The prefix functions use the declared
// identifiers unchanged, with "_" or "::" after each level, while a derived external name is
// case-encoded. No name is fixed until the prefixes have been checked.
TEST_F(TovClassNames, NestedClassesJoinTheirEnclosingNames) {
  FeClassType *a = makeClass("A");
  FeClassType *b = makeClass("B", a);
  FeClassType *c = makeClass("C", b);
  EXPECT_EQ(tovClassFlatPrefix(c), "A_B_C_");
  EXPECT_EQ(tovClassQualifiedPrefix(c), "A::B::C::");
  EXPECT_EQ(tovClassFlatPrefix(a), "A_");
  // With "C" set as its external name, C shows how the full forms are put together: the enclosing
  // prefix "A_B_" or "A::B::", then the external name. A has no prefix and no name set, so its
  // flat name is just the derived "za".
  tovSetClassExternalName(state(), *c->tovClassInfo, "C", true, true, nullptr);
  EXPECT_EQ(tovFlatClassName(state(), *c->tovClassInfo), "A_B_C");
  EXPECT_EQ(tovQualifiedClassName(state(), *c->tovClassInfo), "A::B::C");
  // Derived, the nested name joins the enclosing classes with "__" and is case-encoded.
  EXPECT_EQ(tovFlatClassName(state(), *a->tovClassInfo), "za");
  // B was never given a name, so both levels are derived: A becomes "za", B becomes "zb", and "__"
  // joins them.
  EXPECT_EQ(tovClassExternalName(state(), *b->tovClassInfo, false), "za__zb");
  EXPECT_TRUE(diagnostics.reports.empty());
}

// An explicit name on B cuts the outward walk for classes inside B, but not for B itself. C
// therefore yields "C" alone, while B still yields "A__B", built from its identifier and not from
// "Given". Case is kept so that the expected strings show the joining and no encoding.
TEST_F(TovClassNames, AnExplicitNameStopsTheNestedName) {
  state().host.keepCase = true;
  FeClassType *a = makeClass("A");
  FeClassType *b = makeClass("B", a);
  FeClassType *c = makeClass("C", b);
  b->tovExplicitName = "Given";
  FeStrBuf buf;
  tovNestedClassName(state(), buf, c);
  EXPECT_STREQ(buf.text(), "C");
  FeStrBuf outer;
  tovNestedClassName(state(), outer, b);
  EXPECT_STREQ(outer.text(), "A__B");

  struct Case {
    FeClassType *cls;
    size_t length;
    int levels;
  };
  // The length is not the character count of the joined text. Each one-letter level counts 8 here,
  // so B inside A gives 16 over 2 levels, and C gives 8 over 1 because the walk stops at B's
  // explicit name. The call must come before the check on length, which it fills by reference.
  for (const Case &k : {Case{a, 8, 1}, Case{b, 16, 2}, Case{c, 8, 1}}) {
    size_t length = 0;
    EXPECT_EQ(tovNestedNameLength(length, k.cls), k.levels) << k.cls->name->text;
    EXPECT_EQ(length, k.length) << k.cls->name->text;
  }
}

// In contrast to the nested name, the scope name does not stop at an explicit name: B contributes
// "Given" in place of its identifier and A is still written before it. The result begins with
// "::".
TEST_F(TovClassNames, QualifiedScopeNamesUseExplicitAndExternalNames) {
  state().host.keepCase = true;
  FeClassType *a = makeClass("A");
  FeClassType *b = makeClass("B", a);
  FeClassType *c = makeClass("C", b);
  b->tovExplicitName = "Given";
  FeStrBuf buf;
  tovQualifiedScopeName(state(), buf, c);
  EXPECT_STREQ(buf.text(), "::A::Given::C");
  FeStrBuf none;
  tovQualifiedScopeName(state(), none, nullptr);
  // A null scope writes nothing. The buffer may then hold either no text or an empty string, and
  // the null test comes first so that the dereference is valid.
  EXPECT_TRUE(!none.text() || !*none.text());
  // A member's identifier: its scope's name, then its own.
  FeBinding *member = feDeclareVariable(id("m"), feBuiltinType('i'), c, false, false);
  ASSERT_NE(member, nullptr);
  FeIdent *q = tovQualifiedMemberIdent(state(), member->decl);
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->text, "::A::Given::C::m");
}

// "_x" begins with an underscore and gets "wkr__" in front, giving three underscores in a row.
// "plain" has no capital and is unchanged, while "Mixed" is lowered and marked with a leading "z".
TEST_F(TovClassNames, ReservedAndNumericFormsGetAPrefix) {
  EXPECT_EQ(tovClassExternalName(state(), *makeClass("_x")->tovClassInfo, false), "wkr___x");
  EXPECT_EQ(tovClassExternalName(state(), *makeClass("plain")->tovClassInfo, false), "plain");
  EXPECT_EQ(tovClassExternalName(state(), *makeClass("Mixed")->tovClassInfo, false), "zmixed");
  // Turned on after the encoded cases and before "Kept" is made, so the earlier expectations still
  // see the encoding.
  state().host.keepCase = true;
  EXPECT_EQ(tovClassExternalName(state(), *makeClass("Kept")->tovClassInfo, false), "Kept");
}

// A name set with the second flag true is fixed. A later, different name is refused with one
// report whose insert is the name being kept, and the record does not change. With that flag
// false, as in the next test, a rename goes through.
TEST_F(TovClassNames, AFixedNameKeepsItsFirstValue) {
  TovClassRecord &r = *makeClass("K")->tovClassInfo;
  tovSetClassExternalName(state(), r, "First", true, true, nullptr);
  tovSetClassExternalName(state(), r, "Second", true, false, nullptr);
  EXPECT_EQ(r.externalName, "First");
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3509});
  EXPECT_EQ(diagnostics.insert(0, 1), "First");
  diagnostics.clear();
  tovSetClassExternalName(state(), r, "First", true, false, nullptr);
  EXPECT_TRUE(diagnostics.reports.empty()); // the same name again is no change
}

TEST_F(TovClassNames, TwoClassesOfOneScopeCannotShareAName) {
  TovClassRecord &a = *makeClass("A")->tovClassInfo;
  TovClassRecord &b = *makeClass("B")->tovClassInfo;
  tovSetClassExternalName(state(), a, "Same", true, false, nullptr);
  // The clash is found without regard to case, so "same" hits the entry that A made for "Same".
  tovSetClassExternalName(state(), b, "same", true, false, nullptr); // one name, case aside
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3507});
  // Renaming the first frees its old name.
  diagnostics.clear();
  tovSetClassExternalName(state(), a, "Other", true, false, nullptr);
  TovClassRecord &c = *makeClass("C")->tovClassInfo;
  // C can take "Same" without a report only if A's rename removed the old entry and B's refused
  // attempt left none behind.
  tovSetClassExternalName(state(), c, "Same", true, false, nullptr);
  EXPECT_TRUE(diagnostics.reports.empty());
}

// "N" and "n" would clash in the case-blind table, so the absence of reports shows that neither
// was entered. The switch is pushed before the classes are made because a class record takes its
// settings at that moment. The capital in "N" also survives without keepCase.
TEST_F(TovClassNames, UnderTheNeutralSwitchNamesAreNotEntered) {
  stacks.push("TOVNeutral", 1, true);
  TovClassRecord &a = *makeClass("N")->tovClassInfo;
  TovClassRecord &b = *makeClass("n")->tovClassInfo;
  EXPECT_EQ(tovClassExternalName(state(), a, false), "N");
  EXPECT_EQ(tovClassExternalName(state(), b, false), "n");
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_TRUE(state().classNames.empty());
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

class TovTemplateClassNames : public testing::TovFixture {
protected:
  // A template pattern T; the classes nested in it are made with makeClass(name, pattern).
  FeClassType *pattern(const char *name, bool ownName) {
    FeClassType *t = makeClass(name);
    t->classKey = 104;
    // This flag decides how classes nested in the pattern are named: when false they follow the
    // template's spelling, and when true they keep their own names.
    t->templateOwnName = ownName;
    return t;
  }
};

TEST_F(TovTemplateClassNames, AClassInATemplateIsNamedByItsInstanceSpelling) {
  FeClassType *t = pattern("T", false);
  FeClassType *n = makeClass("N", t);
  n->ownNameText = "N__1TXTi_";
  // The spelling is used as it stands: no case encoding, no separator after the template.
  EXPECT_EQ(tovClassExternalName(state(), *n->tovClassInfo, false), "N__1TXTi_");
  FeClassType *m = makeClass("Mm", t);
  FeStrBuf buf;
  // M has no instance spelling, so its identifier is used, again without case encoding. The result
  // is true for a class named in the template's way; it is false for the template itself, for a
  // class under a pattern that keeps own names, and for "__prototype".
  EXPECT_TRUE(tovNestedClassName(state(), buf, m));
  EXPECT_STREQ(buf.text(), "Mm");
  // The template itself contributes nothing.
  FeStrBuf none;
  EXPECT_FALSE(tovNestedClassName(state(), none, t));
  EXPECT_TRUE(none.text() == nullptr || std::string(none.text()).empty());
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovTemplateClassNames, TheInstanceSpellingFollowsANewName) {
  FeClassType *t = pattern("T", false);
  FeClassType *n = makeClass("N", t);
  // Setting the external name also writes ownNameText, so the two spellings cannot drift apart for
  // a class in such a template.
  tovSetClassExternalName(state(), *n->tovClassInfo, "Given", true, false, nullptr);
  ASSERT_NE(n->ownNameText, nullptr);
  EXPECT_STREQ(n->ownNameText, "Given");
  // A template whose classes keep their own names leaves the spelling alone.
  FeClassType *own = pattern("U", true);
  FeClassType *k = makeClass("K", own);
  tovSetClassExternalName(state(), *k->tovClassInfo, "Other", true, false, nullptr);
  EXPECT_EQ(k->ownNameText, nullptr);
  FeStrBuf buf;
  // The text would be "P" under either kind of pattern, so the false result is what tells them
  // apart.
  EXPECT_FALSE(tovNestedClassName(state(), buf, makeClass("P", own)));
  EXPECT_STREQ(buf.text(), "P");
}

// The pattern is of the kind that gives true for other nested classes, so the false result here
// comes from the identifier "__prototype" itself.
TEST_F(TovTemplateClassNames, ThePrototypeKeepsItsIdentifier) {
  FeClassType *t = pattern("T", false);
  FeStrBuf buf;
  EXPECT_FALSE(tovNestedClassName(state(), buf, makeClass("__prototype", t)));
  EXPECT_STREQ(buf.text(), "__prototype");
}

} // namespace
} // namespace orx::fe
