// Sizes, alignments and layout of types, against what clang gives a 32-bit Intel target.
#include "driver/fe_driver.h"
#include "fakes/fe_compiler_oracle.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_front_state.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orx::fe {
namespace {

class TypeLayout : public ::testing::Test {
protected:
  void TearDown() override {
    // The chosen target outlasts a test, so it is dropped here for the next one to start without
    // it.
    feDropTarget();
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  testing::ScopedIdentTables tables;
};

// One row of what the front end computed, to be put to the compiler as a claim.
struct Sized {
  std::string spelling; // in C++
  uint32_t size;
  uint32_t alignment;
};

// Whether clang accepts every `sizeof(T) == S && __alignof__(T) == A` of ROWS for -m32.
bool clangAgrees(const std::vector<Sized> &rows) {
  // Each row becomes an array typedef whose bound is 1 if the claim holds and -1 if not, and a
  // negative bound is an error. One wrong row thus rejects the whole source. The counter keeps the
  // typedef names apart: s0, s1 and so on.
  std::ostringstream out;
  int n = 0;
  for (const Sized &r : rows)
    out << "typedef char s" << n++ << "[sizeof(" << r.spelling << ") == " << r.size
        << " && __alignof__(" << r.spelling << ") == " << r.alignment << " ? 1 : -1];\n";
  // Only the syntax is checked and the source includes nothing, so no 32-bit headers or libraries
  // are needed.
  return testing::compilerAccepts("clang -std=c++98 -m32 -fsyntax-only", "sizes.cpp", out.str());
}

TEST_F(TypeLayout, IntelSizesAndAlignmentsAgreeWithClang) {
  // The target comes first because sizes are worked out from it and an array keeps the layout it
  // was first given.
  ASSERT_NE(selectTarget(1), nullptr);
  FeType *c = feBuiltinType('c');
  FeType *i = feBuiltinType('i');
  FeArrayType *ints = FeType::arrayOf(i);
  ints->bound = 10;
  FeArrayType *row = FeType::arrayOf(c);
  row->bound = 5;
  // The inner array is the row: char[3][5] is three rows of five chars, 3 * 5 = 15 bytes.
  FeArrayType *grid = FeType::arrayOf(row);
  grid->bound = 3;
  // In C++ sizeof of a reference gives the size of the type referred to. With int both that and
  // the front end's pointer-sized reference are 4, so this row can be compared; a double & could
  // not.
  struct Case {
    const char *spelling;
    FeType *type;
  } cases[] = {
      {"char", c},
      {"short", feBuiltinType('s')},
      {"int", i},
      {"long", feBuiltinType('l')},
      {"double", feBuiltinType('d')},
      {"char *", FeType::pointerTo(c, nullptr)},
      {"double *", FeType::pointerTo(feBuiltinType('d'), nullptr)},
      {"int &", FeType::referenceTo(i)},
      {"int[10]", ints},
      {"char[3][5]", grid},
      {"const double", FeType::qualifiedVariant(true, false, feBuiltinType('d'))},
  };
  std::vector<Sized> rows;
  for (const Case &k : cases)
    rows.push_back({k.spelling, k.type->size(), k.type->alignment()});
  EXPECT_TRUE(clangAgrees(rows));
  // The oracle refuses a wrong answer.
  EXPECT_FALSE(clangAgrees({{"int", 4, 2}}));
  EXPECT_EQ(ints->size(), 40u);
  EXPECT_EQ(grid->size(), 15u);
}

TEST_F(TypeLayout, ArraysAreLaidOutWhenFirstAsked) {
  FeArrayType *a = FeType::arrayOf(feBuiltinType('i'));
  // The bound has to be set before the first question about size, which lays the array out for
  // good: 10 * 4 = 40 bytes.
  a->bound = 10;
  EXPECT_FALSE(a->laidOut());
  EXPECT_EQ(a->size(), 40u);
  EXPECT_TRUE(a->laidOut());
  EXPECT_EQ(a->alignment(), 4u);
  // Volatile elements mark the array, through nested levels too.
  FeArrayType *v = FeType::arrayOf(FeType::qualifiedVariant(false, true, feBuiltinType('c')));
  v->bound = 2;
  FeArrayType *vv = FeType::arrayOf(v);
  vv->bound = 3;
  // Laying out the outer array lays out its element array too, which is how the mark climbs from
  // the volatile char. The size is 3 * (2 * 1) = 6.
  vv->layOut();
  EXPECT_TRUE(vv->partFlags & FeArrayType::kVolatilePart);
  EXPECT_EQ(vv->size(), 6u);
  EXPECT_FALSE(a->partFlags & FeArrayType::kVolatilePart);
  // An unknown bound leaves the size at 0.
  EXPECT_EQ(FeType::arrayOf(feBuiltinType('d'))->size(), 0u);
}

// An element type that asks for special handling or holds such a part.
class SpecialElement final : public FeRootType {
public:
  // The two answers are given by the test, so each combination can be tried without building a
  // real class.
  SpecialElement(bool self, bool part) : self(self), part(part) {}
  bool needsSpecialHandling() const override { return self; }
  bool hasSpecialPart() const override { return part; }
  bool self, part;
};

TEST_F(TypeLayout, ArraysTakeTheSpecialPartsOfTheirElements) {
  struct Row {
    // Expected mark on the arrays: set when either answer is true.
    bool self, part, marked;
  } rows[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const Row &r : rows) {
    SpecialElement element(r.self, r.part);
    FeArrayType *a = FeType::arrayOf(&element);
    a->bound = 2;
    FeArrayType *outer = FeType::arrayOf(a); // through a nested level too
    outer->bound = 3;
    // Only the outer array is laid out by hand; the inner one must have its mark from that same
    // call.
    outer->layOut();
    EXPECT_EQ(a->hasSpecialPart(), r.marked) << r.self << r.part;
    EXPECT_EQ(outer->hasSpecialPart(), r.marked) << r.self << r.part;
    // Special and volatile parts are marked separately, so one must not set the other.
    EXPECT_FALSE(outer->hasVolatilePart());
  }
}

// A bound expression that records what its generation was asked for.
class RecordedBound final : public FeThisExpr {
public:
  // The list is held by reference, so nothing may ask for generation once the caller's vector is
  // gone.
  explicit RecordedBound(std::vector<uint32_t> &modes)
      : FeThisExpr(nullptr, FeSrcPos{}), modes(modes) {}
  void generate(uint32_t mode) override { modes.push_back(mode); }
  std::vector<uint32_t> &modes;
};

TEST_F(TypeLayout, RunTimeBoundIsGeneratedOnlyWithTheOption) {
  for (uint8_t option : {0, 1}) {
    // The option is global state; it is put back to its defaults after the loop.
    feFrontState().runTimeBounds = option;
    std::vector<uint32_t> modes;
    FeArrayType *a = FeType::arrayOf(feBuiltinType('i'));
    // The array's bound slot takes over the node, hence the release from the owning pointer.
    feStoreExpr(a->boundExpr,
                static_cast<FeExpr *>(std::make_unique<RecordedBound>(modes).release()));
    EXPECT_EQ(a->size(), 4u) << int(option); // one element until the program runs
    // With the option on, laying out generates the bound once, in mode 1; with it off the bound is
    // never touched. The size is that of one int either way.
    EXPECT_EQ(modes, option ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}) << int(option);
    a->size(); // laid out once
    EXPECT_EQ(modes.size(), option ? 1u : 0u);
  }
  feFrontState() = FeFrontState{};
}

TEST_F(TypeLayout, PointersAndReferencesWhateverTheyPointTo) {
  for (char letter : {'c', 'd', 'r', 'v'}) {
    FeType *t = feBuiltinType(letter);
    EXPECT_EQ(FeType::pointerTo(t, nullptr)->size(), 4u) << letter;
    EXPECT_EQ(FeType::pointerTo(t, nullptr)->alignment(), 4u) << letter;
    // There are no references to void, so that letter is tried with pointers only.
    if (letter != 'v') {
      // A reference takes the 4 bytes of a pointer even to a double, unlike sizeof(double &),
      // which is 8.
      EXPECT_EQ(FeType::referenceTo(t)->size(), 4u) << letter;
      EXPECT_EQ(FeType::referenceTo(t)->alignment(), 4u) << letter;
    }
  }
  FeType *cd = FeType::qualifiedVariant(true, false, feBuiltinType('d'));
  EXPECT_EQ(cd->size(), 8u);
  EXPECT_EQ(cd->alignment(), 8u);
  EXPECT_EQ(feNullNode()->size(), 0u);
  EXPECT_EQ(feNullNode()->alignment(), 0u);
  FeFunctionType *f = feNewFunctionType(feBuiltinType('i'));
  // A function type has size 0, but laying it out must still reach its parameters; an array shows
  // whether that happened.
  f->params.push_back(FeParamEntry{FeType::arrayOf(feBuiltinType('c'))});
  EXPECT_EQ(f->size(), 0u);
  f->layOut();
  EXPECT_TRUE(f->laidOut());
  EXPECT_TRUE(f->params[0].type->laidOut());
}

// The structures of member-pointer values are laid out when made; a member pointer has their
// size and alignment.
TEST_F(TypeLayout, MemberPointerStructures) {
  struct Row {
    int kind;
    uint32_t size;
    // Offsets of the data members in order. These are all 4 bytes wide, so the size is the last
    // offset plus 4: 12 + 4 = 16 for the longest.
    std::vector<uint32_t> offsets;
  } rows[] = {{kFeMemberPointerRecord, 8, {0, 4}},
              {kFeMemberFunctionPointerRecord, 16, {0, 4, 8, 12}},
              {kFeTovDataMemberRecord, 16, {0, 4, 8, 12}},
              {kFeTovMemberFunctionRecord, 4, {0}}};
  for (const Row &r : rows) {
    FeClassType *cls = feMemberPointerRecord(r.kind);
    ASSERT_NE(cls, nullptr) << r.kind;
    EXPECT_TRUE(cls->laidOut()) << r.kind;
    EXPECT_EQ(cls->size(), r.size) << r.kind;
    EXPECT_EQ(cls->alignment(), 4u) << r.kind;
    std::vector<uint32_t> offsets;
    // The members are chained through link in the order of declaration. Type names among them are
    // passed over, since they take no room in the object.
    for (FeBinding *b = cls->members.head; b; b = b->link)
      if (b->decl && !(b->decl->flags & kFeDeclTypeName))
        offsets.push_back(b->decl->memberOffset());
    EXPECT_EQ(offsets, r.offsets) << r.kind;
  }
  FeClassType holder(identLookup("Holder", -1, true));
  holder.defined = true;
  FeMemberPointerType *data =
      FeType::memberPointerTo(feBuiltinType('i'), nullptr, &holder, nullptr);
  // The pointed-to type picks the structure: a data member gives the 8-byte one, a function the
  // 16-byte one.
  EXPECT_EQ(data->size(), 8u);
  EXPECT_EQ(data->alignment(), 4u);
  FeMemberPointerType *fn =
      FeType::memberPointerTo(feNewFunctionType(feBuiltinType('v')), nullptr, &holder, nullptr);
  EXPECT_EQ(fn->size(), 16u);
}

// A class the front end made places its members in order at their alignments.
TEST_F(TypeLayout, MadeClassesPlaceTheirMembers) {
  FeClassType cls(identLookup("Mixed", -1, true));
  const char *names[] = {"c", "d", "s"};
  FeType *types[] = {feBuiltinType('c'), feBuiltinType('d'), feBuiltinType('s')};
  for (int k = 0; k < 3; ++k) {
    FeBinding *b = feDeclareVariable(identLookup(names[k], -1, true), types[k], &cls, false, true);
    ASSERT_NE(b, nullptr);
  }
  cls.markDefined();
  // c goes to 0, d to the next multiple of 8, which is 8, and s to 16. The members end at 18, and
  // the size is rounded up to the alignment: 24.
  cls.layOut();
  std::vector<uint32_t> offsets;
  for (FeBinding *b = cls.members.head; b; b = b->link)
    offsets.push_back(b->decl->memberOffset());
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 8, 16})); // generic target: double aligned to 8
  EXPECT_EQ(cls.size(), 24u);
  EXPECT_EQ(cls.alignment(), 8u);
  // A class from debug information keeps its size.
  FeClassType given(identLookup("Given", -1, true));
  // A size set beforehand wins: 12 is no multiple of 8 and yet is not rounded to 16. The alignment
  // is still taken from the double member.
  given.size_ = 12;
  feDeclareVariable(identLookup("x", -1, true), feBuiltinType('d'), &given, false, true);
  given.markDefined();
  given.layOut();
  EXPECT_EQ(given.size(), 12u);
  EXPECT_EQ(given.alignment(), 8u);
}

TEST_F(TypeLayout, TargetLettersAndFallback) {
  EXPECT_EQ(feBuiltinType('i')->size(), 4u);
  // For a letter the target has no size for, the caller's second argument comes back unchanged.
  EXPECT_EQ(feTargetSize('q', 123), 123u);
  FeEnumType e(identLookup("E", -1, true), 'c', false);
  // The size is set by hand, and a one-byte enumeration is aligned to one byte.
  e.size_ = 1;
  EXPECT_EQ(e.alignment(), 1u);
}

} // namespace
} // namespace orx::fe
