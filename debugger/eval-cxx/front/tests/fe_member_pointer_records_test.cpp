// The structures of member-pointer values and the representation each member pointer takes.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Checks which structure holds a member pointer's value and which class the pointer ends up
// belonging to. The structures come from `feMemberPointerRecord` by number, and `memberPointerTo`
// builds pointer types whose form and representation are compared with them. Structures and types
// are kept in shared tables outside the fixture, so `TearDown` destroys the test's own classes and
// then clears those tables, and one test repeats part of that clearing midway to see a structure
// rebuilt.
class MemberPointerRecords : public ::testing::Test {
protected:
  void TearDown() override {
    // Popping from the back destroys the newest class first, so a test must create an enclosing
    // class before the classes nested in it.
    while (!classes.empty()) // nested classes hold their enclosing class
      classes.pop_back();
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  // The fixture keeps ownership. The returned pointer stays good while more classes are added,
  // because growing the vector moves only the owning pointers.
  FeClassType *cls(const char *name) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true), 68));
    return classes.back().get();
  }
  testing::ScopedIdentTables tables;
  std::vector<std::unique_ptr<FeClassType>> classes;
};

// The member's declared type as printed, or "-" when the structure lacks it.
std::string memberType(FeClassType *record, const char *name) {
  // A nonzero tag after the lookup counts as not found, just like a missing binding, declaration
  // or type.
  int tag = 0;
  FeBinding *b = identLookup(name, -1, true)->findInScope(record, &tag);
  if (!b || tag || !b->decl || !b->decl->type)
    return "-";
  auto *v = dynamic_cast<FeVarDecl *>(b->decl);
  // A member with another storage value fails the test here, yet its type is still returned, so
  // the caller's comparison runs too.
  EXPECT_TRUE(v && v->storage == 99) << name;
  return b->decl->type->declText();
}

TEST_F(MemberPointerRecords, EachStructureHasItsMembersAndTypeName) {
  struct Case {
    int kind;
    const char *name;
    std::vector<std::pair<const char *, const char *>> members;
  };
  const Case cases[] = {
      {205, "__pm", {{"__mdisp", "long"}, {"__pdisp", "long"}}},
      {206,
       "__pmf",
       {{"__faddr", "void(*)()"}, {"__fdisp", "long"}, {"__tdisp", "long"}, {"__pdisp", "long"}}},
      {207,
       "__tovpm",
       {{"__token", "void**"},
        {"__mdisp", "long"},
        {"__gettoken", "void**"},
        {"__settoken", "void**"}}},
      {208, "__tovpf", {{"__token", "void(**)()"}}},
  };
  for (const Case &c : cases) {
    FeClassType *r = feMemberPointerRecord(c.kind);
    ASSERT_NE(r, nullptr) << c.name;
    // Identity matters, not just equal contents: the representation checks compare structure
    // pointers.
    EXPECT_EQ(feMemberPointerRecord(c.kind), r) << "made once";
    EXPECT_STREQ(r->name->text, c.name);
    EXPECT_EQ(r->classKey, 76);
    EXPECT_TRUE(r->defined);
    for (const auto &[member, type] : c.members)
      EXPECT_EQ(memberType(r, member), type) << c.name << "::" << member;
    // No member of another structure.
    EXPECT_EQ(memberType(r, c.kind == 208 ? "__mdisp" : "__ftoken"), "-");
    FeBinding *typeName = r->name->findTag(nullptr);
    ASSERT_NE(typeName, nullptr) << c.name;
    EXPECT_EQ(typeName->decl->type, r);
    EXPECT_EQ(r->typeNameDecl, typeName->decl);
    EXPECT_TRUE(typeName->decl->flags & kFeDeclImplicit);
  }
  EXPECT_EQ(feTovDataMemberRepresentation(), feMemberPointerRecord(207));
  EXPECT_EQ(feTovMemberFunctionRepresentation(), feMemberPointerRecord(208));
  // 204 and 209 lie just outside the range 205 to 208 and yield null.
  EXPECT_EQ(feMemberPointerRecord(204), nullptr);
  EXPECT_EQ(feMemberPointerRecord(209), nullptr);
}

// Only a virtual base changes the form of a data pointer, while a function pointer also
// distinguishes one base from several. The structure depends on the member alone: 205 for data and
// 206 for functions, whatever the form.
TEST_F(MemberPointerRecords, TheClassDecidesTheRepresentation) {
  FeClassType *plain = cls("Plain");
  FeClassType *a = cls("A");
  FeClassType *b = cls("B");
  FeClassType *twoBases = cls("Two");
  twoBases->bases.push_back(FeBaseEntry{a, 0, 0});
  twoBases->bases.push_back(FeBaseEntry{b, 4, 0});
  FeClassType *virtualBase = cls("V");
  // The last value, 1, marks the base as virtual; the entries of `Two` have 0 there.
  virtualBase->bases.push_back(FeBaseEntry{a, 4, 1});
  FeType *i = feBuiltinType('i');
  FeType *f = feNewFunctionType(i);
  struct Case {
    FeType *member;
    FeClassType *cls;
    FeMemberPointerForm form;
    int record;
  };
  const Case cases[] = {
      {i, plain, FeMemberPointerForm::Data, 205},
      {i, twoBases, FeMemberPointerForm::Data, 205},
      {i, virtualBase, FeMemberPointerForm::DataVirtualBases, 205},
      {f, plain, FeMemberPointerForm::FunctionSingleBase, 206},
      {f, twoBases, FeMemberPointerForm::FunctionMultipleBases, 206},
      {f, virtualBase, FeMemberPointerForm::FunctionVirtualBases, 206},
  };
  for (const Case &c : cases) {
    FeMemberPointerType *m = FeType::memberPointerTo(c.member, nullptr, c.cls, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valueForm, c.form) << c.cls->name->text;
    EXPECT_EQ(m->representation(), feMemberPointerRecord(c.record)) << c.cls->name->text;
  }
}

// A class with flag 0x8 inside classes gives its member pointers to the outermost such class.
TEST_F(MemberPointerRecords, AFlaggedNestedClassGivesWayToTheClassAroundIt) {
  FeClassType *outer = cls("Outer");
  FeClassType *middle = cls("Middle");
  feStoreCounted(middle->enclosing, static_cast<FeScope *>(outer));
  middle->classFlags |= 0x8;
  FeClassType *inner = cls("Inner");
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(middle));
  inner->classFlags |= 0x8;
  FeType *i = feBuiltinType('i');
  // Inner is flagged and gives way to Middle, which is flagged too and gives way to Outer, where
  // the walk ends.
  EXPECT_EQ(FeType::memberPointerTo(i, nullptr, inner, nullptr)->cls, outer);
  // Both requests must return the same type object, not merely two types naming the same class.
  EXPECT_EQ(FeType::memberPointerTo(i, nullptr, inner, nullptr),
            FeType::memberPointerTo(i, nullptr, outer, nullptr));
  // Without the flag, or with it at file level, the class stays.
  outer->classFlags |= 0x8;
  EXPECT_EQ(FeType::memberPointerTo(i, nullptr, outer, nullptr)->cls, outer);
  // With its flag cleared, Middle ends the walk: Inner still gives way to it, but the flag now set
  // on Outer has no effect on either.
  middle->classFlags &= ~0x8u;
  EXPECT_EQ(FeType::memberPointerTo(i, nullptr, middle, nullptr)->cls, middle);
  EXPECT_EQ(FeType::memberPointerTo(i, nullptr, inner, nullptr)->cls, middle);
}

TEST_F(MemberPointerRecords, ClearedTypesAreMadeAgain) {
  FeClassType *first = feMemberPointerRecord(205);
  ASSERT_NE(first, nullptr);
  // From here `first` must not be used, since its structure may be gone. The new one is therefore
  // judged by its name, a member and its type-name binding, not by comparing addresses.
  feTearDownFileLevel();
  feDebugTypesClear();
  FeClassType *again = feMemberPointerRecord(205);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->name->text, "__pm");
  EXPECT_EQ(memberType(again, "__pdisp"), "long");
  EXPECT_EQ(again->name->findTag(nullptr)->decl->type, again);
}

} // namespace
} // namespace orx::fe
