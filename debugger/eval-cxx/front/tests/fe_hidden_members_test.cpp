// The hidden members that stand for base classes, and the class layout test.
#include "driver/fe_driver.h"
#include "fakes/fe_compiler_oracle.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_front_state.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Checks how base classes turn into implicit data members of the derived class, and how layout
// then places them. A test makes classes owned by the fixture, passes a base entry to
// feDeclareBaseMembers, and reads the result back from the derived class's binding list through
// members(). Layout works on the same list once a class is marked defined. Target, front state,
// file level and type cache are shared by the process, so SetUp selects a target and TearDown puts
// them all back.
class HiddenMembers : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(selectTarget(1), nullptr); }
  // The classes go while the built-in type cache is still filled, because their members were
  // declared with types from it. The identifier tables are a fixture member and outlast this whole
  // function.
  void TearDown() override {
    feFrontState() = FeFrontState{};
    classes.clear();
    feDropTarget();
    feTearDownFileLevel();
    feBuiltinTypeCacheClear();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  // The fixture keeps ownership and the caller gets a plain pointer, good until classes is
  // cleared. Growing the vector moves the owning pointers, not the classes, so earlier results
  // stay valid. Calling it twice with one name gives two separate classes.
  FeClassType *makeClass(const char *name) {
    classes.push_back(std::make_unique<FeClassType>(id(name), 76));
    return classes.back().get();
  }
  void addInt(FeClassType *cls, const char *name) {
    feDeclareVariable(id(name), feBuiltinType('i'), cls, false, true);
  }
  // The declared data members of CLS, in order.
  static std::vector<FeDecl *> members(FeClassType *cls) {
    std::vector<FeDecl *> out;
    for (FeBinding *b = cls->members.head; b; b = b->link)
      out.push_back(b->decl);
    return out;
  }
  testing::ScopedIdentTables tables;
  std::vector<std::unique_ptr<FeClassType>> classes;
};

TEST_F(HiddenMembers, NonVirtualBaseGetsOneMemberOfItsType) {
  FeClassType *b = makeClass("B");
  FeClassType *d = makeClass("D");
  // The third value of the entry picks the kind of base: 0 gives the single member checked here, 1
  // gives the pair checked in the next test.
  feDeclareBaseMembers(FeBaseEntry{b, 0, 0}, *d);
  const std::vector<FeDecl *> m = members(d);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_STREQ(m[0]->ident->text, "__baseB");
  EXPECT_EQ(m[0]->type, b);
  EXPECT_EQ(m[0]->flags & kFeDeclImplicit, kFeDeclImplicit);
  EXPECT_EQ(m[0]->storageClass(), 99);
  EXPECT_EQ(m[0]->scope(), d);
  EXPECT_NE(dynamic_cast<FeMemberVarDecl *>(m[0]), nullptr);
  EXPECT_FALSE(d->layoutFlags & FeClassType::kLayoutVirtualBasePointer);
}

TEST_F(HiddenMembers, VirtualBaseGetsMemberAndLaidOutPointer) {
  FeClassType *v = makeClass("V");
  FeClassType *d = makeClass("D");
  feDeclareBaseMembers(FeBaseEntry{v, 0, 1}, *d);
  const std::vector<FeDecl *> m = members(d);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_STREQ(m[0]->ident->text, "__vbaseV");
  EXPECT_EQ(m[0]->type, v);
  EXPECT_STREQ(m[1]->ident->text, "__vbpV");
  // Has to be an ASSERT, since the static_cast below is valid only for a pointer type.
  ASSERT_TRUE(m[1]->type->isPointer());
  EXPECT_EQ(static_cast<FeDerivedType *>(m[1]->type)->base, v);
  EXPECT_EQ(m[1]->type, FeType::pointerTo(v, nullptr)); // the shared pointer type
  // Nobody called layOut() on V or D, so the pointer type must come out of the declaration already
  // laid out.
  EXPECT_TRUE(m[1]->type->laidOut());
  for (FeDecl *decl : m) {
    EXPECT_EQ(decl->flags & kFeDeclImplicit, kFeDeclImplicit);
    EXPECT_EQ(decl->storageClass(), 99);
  }
  EXPECT_TRUE(d->layoutFlags & FeClassType::kLayoutVirtualBasePointer);
}

TEST_F(HiddenMembers, BaseLocalToAFunctionIsMarked) {
  // The scope's life is run by reference counts from here on: release() takes it from the
  // unique_ptr, and the retain below is the test's own reference, given up in the last line.
  auto *body = std::make_unique<FeBlockScope>(nullptr).release();
  feRetain(body);
  FeClassType *b = makeClass("B");
  feStoreCounted(b->enclosing, static_cast<FeScope *>(body));
  FeClassType *d = makeClass("D");
  // For a base enclosed by a block scope, "__L_" goes between the prefix and the class name:
  // "__base" + "__L_" + "B".
  EXPECT_STREQ(feDeclareBaseMember(*b, *d)->ident->text, "__base__L_B");
  EXPECT_STREQ(feDeclareVirtualBaseMember(*b, *d)->ident->text, "__vbase__L_B");
  EXPECT_STREQ(feDeclareVirtualBasePointer(*b, *d)->ident->text, "__vbp__L_B");
  // A class scope around the base is not a function body.
  FeClassType *outer = makeClass("O");
  FeClassType *nested = makeClass("N");
  feStoreCounted(nested->enclosing, static_cast<FeScope *>(outer));
  EXPECT_STREQ(feDeclareBaseMember(*nested, *d)->ident->text, "__baseN");
  // Drops the link to outer by hand, since both classes are owned by the vector and are about to
  // be destroyed.
  feStoreCounted(nested->enclosing, static_cast<FeScope *>(nullptr));
  // B still refers to body through its enclosing scope, so the classes go before the test gives up
  // its own reference. TearDown then finds the vector empty.
  classes.clear();
  feRelease(body);
}

TEST_F(HiddenMembers, ObjectModelClassGetsNone) {
  FeClassType *b = makeClass("B");
  FeClassType *v = makeClass("V");
  FeClassType *d = makeClass("D");
  int info = 0;
  // Any non-null pointer will do for these checks; the int must never be read as class data.
  d->tovClassInfo = reinterpret_cast<FeTovClassData *>(&info);
  feDeclareBaseMembers(FeBaseEntry{b, 0, 0}, *d);
  feDeclareBaseMembers(FeBaseEntry{v, 0, 1}, *d);
  EXPECT_TRUE(members(d).empty());
  // The virtual base leaves no trace either: without the hidden pointer its layout flag stays
  // clear too.
  EXPECT_EQ(d->layoutFlags, 0);
  // The base being an object-model class does not stop the derived class's members.
  FeClassType *e = makeClass("E");
  b->tovClassInfo = reinterpret_cast<FeTovClassData *>(&info);
  feDeclareBaseMembers(FeBaseEntry{b, 0, 0}, *e);
  EXPECT_EQ(members(e).size(), 1u);
  b->tovClassInfo = d->tovClassInfo = nullptr; // stand-ins, not the classes' to free
}

// The hidden member takes the base's room at the front, as a 32-bit compiler lays out the same
// classes.
TEST_F(HiddenMembers, BaseMemberIsLaidOutWithTheOtherMembers) {
  FeClassType *b = makeClass("B");
  addInt(b, "i");
  addInt(b, "j");
  FeClassType *d = makeClass("D");
  feDeclareBaseMembers(FeBaseEntry{b, 0, 0}, *d);
  feDeclareVariable(id("c"), feBuiltinType('c'), d, false, true);
  // Both classes must be marked defined, as layOut() passes over an undefined one. Only D is laid
  // out by hand; B follows because D holds a member of that type.
  b->markDefined();
  d->markDefined();
  d->layOut();
  const std::vector<FeDecl *> m = members(d);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0]->memberOffset(), 0u);
  // B holds two 4-byte ints, so its hidden member fills bytes 0 to 7 and c lands at 8.
  EXPECT_EQ(m[1]->memberOffset(), 8u);
  EXPECT_TRUE(b->laidOut());
  // The computed numbers go into an array bound that is 1 if all of them match and -1 if one
  // differs. A negative bound is an error, so acceptance proves size, alignment and offset
  // together.
  const std::string text =
      "struct B { int i, j; }; struct D : B { char c; };\n"
      "typedef char s0[sizeof(D) == " +
      std::to_string(d->size()) + " && __alignof__(D) == " + std::to_string(d->alignment()) +
      " && __builtin_offsetof(D, c) == " + std::to_string(m[1]->memberOffset()) + " ? 1 : -1];\n";
  EXPECT_TRUE(testing::compilerAccepts("clang -std=c++98 -m32 -fsyntax-only", "hidden.cpp", text));
  // Control case: 9 is 8 + 1 without tail padding, and its refusal shows that the oracle does
  // reject a wrong size.
  EXPECT_FALSE(testing::compilerAccepts("clang -std=c++98 -m32 -fsyntax-only", "hidden.cpp",
                                        "struct B { int i, j; }; struct D : B { char c; };\n"
                                        "typedef char s0[sizeof(D) == 9 ? 1 : -1];\n"));
}

// Laying a class out asks whether it needs it: not before it is defined, and a class laid out
// early is only marked.
TEST_F(HiddenMembers, LayoutAsksWhetherTheClassNeedsIt) {
  FeClassType *c = makeClass("C");
  addInt(c, "i");
  c->layOut();
  EXPECT_FALSE(c->laidOut());
  EXPECT_EQ(c->size(), 0u);
  c->markDefined();
  EXPECT_TRUE(c->defined);
  c->layOut();
  EXPECT_TRUE(c->laidOut());
  EXPECT_EQ(c->size(), 4u);
  EXPECT_EQ(c->layoutFlags & FeClassType::kLayoutInProgress, 0);
  FeClassType *early = makeClass("Early");
  addInt(early, "i");
  early->markDefined();
  early->layoutFlags |= FeClassType::kLayoutEarly;
  early->layOut();
  EXPECT_TRUE(early->laidOut());
  EXPECT_EQ(early->size(), 0u); // marked, not placed
  FeClassType *busy = makeClass("Busy");
  addInt(busy, "i");
  busy->markDefined();
  // Set by hand to imitate a class whose layout is under way. layOut() must return without placing
  // or marking it.
  busy->layoutFlags |= FeClassType::kLayoutInProgress;
  busy->layOut();
  EXPECT_FALSE(busy->laidOut());
}

TEST_F(HiddenMembers, SizeAndAlignmentAreKeptInTheClass) {
  FeClassType *c = makeClass("C");
  c->setSize(12);
  c->setAlignment(4);
  EXPECT_EQ(c->size(), 12u);
  EXPECT_EQ(c->alignment(), 4u);
}

// The question has a side effect. An undefined or busy class gets false and no mark. Otherwise the
// early flag, or bit 0x40 of the second byte together with the option, gives false but marks the
// class laid out. What remains needs layout. 0xBF is every bit except 0x40, so that row still
// answers true.
TEST_F(HiddenMembers, NeedsLayoutFollowsTheFlags) {
  constexpr uint8_t kDefined = FeClassType::kLayoutDefined;
  constexpr uint8_t kBusy = FeClassType::kLayoutInProgress;
  constexpr uint8_t kEarly = FeClassType::kLayoutEarly;
  struct Row {
    uint8_t flags;
    uint8_t second;
    uint8_t option;
    bool needs;
    bool markedLaidOut;
  } rows[] = {
      {0, 0, 0, false, false},
      {kEarly, 0x40, 1, false, false}, // not defined: nothing is marked
      {kBusy, 0, 0, false, false},
      {kDefined | kBusy, 0, 0, false, false},
      {kDefined | kBusy | kEarly, 0x40, 1, false, false},
      {kDefined, 0, 0, true, false},
      {kDefined, 0x40, 0, true, false}, // the second byte counts only with the option
      {kDefined, 0, 1, true, false},
      {kDefined, 0xBF, 1, true, false},
      {kDefined, 0x40, 1, false, true},
      {kDefined | kEarly, 0, 0, false, true},
      {kDefined | kEarly, 0x40, 1, false, true},
      {kDefined | 0x08 | 0x04, 0, 0, true, false},
  };
  for (const Row &r : rows) {
    // Each row needs a new class, because an earlier question may have marked the old one.
    FeClassType *c = makeClass("C");
    c->layoutFlags = r.flags;
    c->layoutFlags2 = r.second;
    feFrontState().classOption = r.option;
    const std::string row =
        std::to_string(r.flags) + "/" + std::to_string(r.second) + "/" + std::to_string(r.option);
    // Must come before the laidOut() check, as this call is what sets the mark.
    EXPECT_EQ(feClassNeedsLayout(*c), r.needs) << row;
    EXPECT_EQ(c->laidOut(), r.markedLaidOut) << row;
  }
}

} // namespace
} // namespace orx::fe
