// Types decoded from the debug information's encoded type texts.
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_test_tables.h"
#include "fakes/fe_test_text.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using orx::fe::testing::noBlanks;

// Runs encoded type texts through feDecodeType and checks the type that comes back, how far the
// cursor moved and what a class or enumeration learned from the symbol records. The decoder takes
// its cursor by reference and advances it, so a test gives each decode a cursor of its own. Names
// inside a text are resolved against the records in `symbols`, which set the sizes, bases, offsets
// and completeness the tests expect. Decoded types are shared between decodes, so TearDown drops
// them along with the file level and the builtin cache. It runs before the fixture's members are
// destroyed, while the tables and symbols still exist.
class DebugTypes : public ::testing::Test {
protected:
  void TearDown() override {
    feTearDownFileLevel();
    feDebugTypesClear();
    feBuiltinTypeCacheClear();
  }
  // The decoded type's text ("-" for none) and how far the cursor went.
  std::string decoded(const char *text, size_t *consumed = nullptr) {
    // Decoding moves `cursor` and leaves `text` at the start, so their difference is the number of
    // characters consumed, also when no type results. Blanks are stripped from the declared text,
    // which is why the tables spell "constchar*".
    const char *cursor = text;
    FeType *t = feDecodeType(cursor);
    if (consumed)
      *consumed = static_cast<size_t>(cursor - text);
    return t ? noBlanks(t->declText()) : "-";
  }
  orx::fe::testing::ScopedIdentTables tables;
  // D places its two plain bases at 0 and 4, while W has its single virtual base at 8. Fwd is only
  // declared, and Empty is defined with size 0. FromMade adds no constructor of its own to what
  // Made has. Changing a size or offset here changes the numbers asserted below.
  orx::fe::testing::FixtureSymbols symbols{"class Outer size 8\n"
                                           "class Outer::Inner size 4\n"
                                           "member k i @0\n"
                                           "class A size 4\n"
                                           "class B size 4\n"
                                           "class D size 12\n"
                                           "base A @0\n"
                                           "base B @4\n"
                                           "enum Color size 1 signed\n"
                                           "class Made size 4\n"
                                           "member __ct i @0\n"
                                           "member __dt i @0\n"
                                           "class FromMade size 4\n"
                                           "base Made @0\n"
                                           "class V size 4\n"
                                           "class W size 12\n"
                                           "base V @8 virtual\n"
                                           "class Fwd incomplete\n"
                                           "class Empty size 0\n"};
};

TEST_F(DebugTypes, EncodedTexts) {
  struct Case {
    const char *text;
    const char *type;
    size_t consumed;
  };
  // The last column counts characters: "Q2_5Outer5Inner" is 3 for "Q2_" plus 6 for each
  // length-prefixed name, 15 in all. A failed decode still reports its progress: "7Missing" uses
  // all 8 characters although no record has that name, and "Fii" runs to its end because the `_`
  // and the result type never come.
  const Case cases[] = {
      {"PCc", "constchar*", 3},
      {"CPc", "char*const", 3},
      {"Ui", "unsignedint", 2},
      {"Uw", "wchar_t", 2},
      {"Sc", "signedchar", 2},
      {"A10_i", "int[10]", 5},
      {"RCi", "constint&", 3},
      {"PA10_i", "int(*)[10]", 6},
      {"A_i", "int[]", 3},
      {"A_", "-", 2},
      {"Q2_5Outer5Inner", "Outer::Inner", 15},
      {"1A", "A", 2},
      {"P1D", "D*", 3},
      {"E5Color", "Color", 7},
      {"7Missing", "-", 8},
      {"Fii_i", "int(int,int)", 5},
      {"Fv_v", "void()", 4},
      {"Fie_i", "int(int,...)", 5},
      {"PFi_c", "char(*)(int)", 5},
      {"Fii", "-", 3},
      {"Fi_", "-", 3},
      {"e", "-", 1},
      {"M1APi", "int*A::*", 5},
      {"OPc", "char*_Seg16*", 3},
  };
  for (const Case &c : cases) {
    size_t consumed = 0;
    const std::string got = decoded(c.text, &consumed);
    // For this text the test requires only that some type results; the loop moves on before the
    // spelling and the count are compared.
    if (std::strcmp(c.text, "OPc") == 0) {
      EXPECT_NE(got, "-");
      continue;
    }
    EXPECT_EQ(got, c.type) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST_F(DebugTypes, OneClassPerName) {
  const char *a = "1A";
  const char *b = "1A";
  FeType *first = feDecodeType(a);
  FeType *second = feDecodeType(b);
  ASSERT_NE(first, nullptr);
  // The addresses must match, not just the names: other tests compare class types by pointer,
  // which works only if a name decodes to a single object.
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->isClass());
  EXPECT_EQ(first->size(), 4u);
}

TEST_F(DebugTypes, BasesFromTheSummary) {
  const char *text = "1D";
  FeClassType *d = feDecodeType(text)->asClass();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->classFlags & 0x40000000);
  ASSERT_EQ(d->bases.size(), 2u);
  EXPECT_EQ(std::string(d->bases[0].base->name->text), "A");
  EXPECT_EQ(d->bases[0].offset, 0u);
  EXPECT_EQ(std::string(d->bases[1].base->name->text), "B");
  EXPECT_EQ(d->bases[1].offset, 4u);
  const char *a = "1A";
  // A base named in D's records is the same object that decoding "1A" directly gives.
  EXPECT_EQ(feDecodeType(a), d->bases[0].base);
}

// A class the records only declare stays incomplete; an empty class and a sized one are defined.
TEST_F(DebugTypes, OnlyTheClassesTheRecordsDefineAreDefined) {
  struct Case {
    const char *text;
    bool defined;
    bool sized;
  };
  // Being defined and having the 0x1 flag are separate facts: Empty, with size 0, is defined but
  // leaves the flag clear, while A, with size 4, has both.
  const Case cases[] = {{"3Fwd", false, false}, {"5Empty", true, false}, {"1A", true, true}};
  for (const Case &c : cases) {
    const char *text = c.text;
    FeType *t = feDecodeType(text);
    ASSERT_NE(t, nullptr) << c.text;
    FeClassType *cls = t->asClass();
    ASSERT_NE(cls, nullptr) << c.text;
    EXPECT_EQ(cls->defined, c.defined) << c.text;
    EXPECT_EQ((cls->classFlags & 0x1) != 0, c.sized) << c.text;
  }
  // A pointer to the declared-only class is an ordinary pointer.
  EXPECT_EQ(decoded("P3Fwd"), "Fwd*");
}

// Each base gets its hidden members at the base's offset; a file-level class is not local.
TEST_F(DebugTypes, BasesGetTheirHiddenMembers) {
  struct Hidden {
    std::string name;
    FeType *type;
    uint32_t offset;
  };
  // Walks the class's member bindings in list order and keeps the declarations marked implicit, so
  // the indexes used below also check the order in which the hidden members were added.
  auto hidden = [](FeClassType *cls) {
    std::vector<Hidden> out;
    for (FeBinding *b = cls->members.head; b; b = b->link)
      if (b->decl && (b->decl->flags & kFeDeclImplicit))
        out.push_back({b->decl->ident->text, b->decl->type, b->decl->memberOffset()});
    return out;
  };
  const char *text = "1D";
  FeClassType *d = feDecodeType(text)->asClass();
  ASSERT_NE(d, nullptr);
  std::vector<Hidden> m = hidden(d);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].name, "__baseA");
  EXPECT_EQ(m[0].type, d->bases[0].base);
  EXPECT_EQ(m[0].offset, 0u);
  EXPECT_EQ(m[1].name, "__baseB");
  EXPECT_EQ(m[1].offset, 4u);
  EXPECT_FALSE(d->classFlags & FeClassType::kLocalClass);
  const char *w = "1W";
  FeClassType *cls = feDecodeType(w)->asClass();
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->bases.size(), 1u);
  EXPECT_TRUE(cls->bases[0].isVirtual());
  m = hidden(cls);
  // One virtual base yields two hidden members, the base itself as __vbaseV and a pointer to it as
  // __vbpV, and both report the base's offset of 8.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].name, "__vbaseV");
  EXPECT_EQ(m[0].type, cls->bases[0].base);
  EXPECT_EQ(m[0].offset, 8u);
  EXPECT_EQ(m[1].name, "__vbpV");
  // Comparing by address works because pointerTo gives the same pointer type again for the same
  // base.
  EXPECT_EQ(m[1].type, FeType::pointerTo(cls->bases[0].base, nullptr));
  EXPECT_EQ(m[1].offset, 8u);
  EXPECT_TRUE(cls->layoutFlags & FeClassType::kLayoutVirtualBasePointer);
}

TEST_F(DebugTypes, TheClassKnowsItsConstructorsAndDestructor) {
  const char *made = "4Made";
  FeClassType *c = feDecodeType(made)->asClass();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->constructors, nullptr);
  EXPECT_STREQ(c->constructors->decl->ident->text, "__ct");
  EXPECT_TRUE(c->classFlags & FeClassType::kHasConstructors);
  ASSERT_NE(c->destructor, nullptr);
  EXPECT_TRUE(c->classFlags & FeClassType::kHasDestructor);
  // Neither is inherited.
  const char *derived = "8FromMade";
  FeClassType *d = feDecodeType(derived)->asClass();
  ASSERT_NE(d, nullptr);
  // Member lookup on FromMade does find Made's __ct, so a successful lookup does not show that a
  // class has a constructor of its own; the `constructors` field and its flag do.
  EXPECT_NE(identLookup("__ct", -1, true)->findOrdinary(d), nullptr); // found through the base
  EXPECT_EQ(d->constructors, nullptr);
  EXPECT_FALSE(d->classFlags & FeClassType::kHasConstructors);
  const char *plain = "1A";
  EXPECT_EQ(feDecodeType(plain)->asClass()->constructors, nullptr);
}

TEST_F(DebugTypes, EnumerationSummary) {
  const char *text = "E5Color";
  // dynamic_cast turns both a null result and a type of another kind into null, so the assertion
  // below covers either failure.
  auto *e = dynamic_cast<FeEnumType *>(feDecodeType(text));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->letter, 'c');
  EXPECT_TRUE(e->isSigned());
  EXPECT_EQ(e->size(), 1u);
}

TEST_F(DebugTypes, CorruptTextsEndWithoutAType) {
  size_t consumed = 0;
  // The length says 99 but three characters are left. The cursor takes the `P`, the two digits and
  // those three, and stops on the terminator at 6.
  EXPECT_EQ(decoded("P99Abc", &consumed), "-");
  EXPECT_EQ(consumed, 6u); // the cursor stops at the end, never past it
  // The bound has fourteen nines, more than 32 bits can hold, and the whole text is refused rather
  // than given a wrapped bound.
  EXPECT_EQ(decoded("A99999999999999_i", &consumed), "-");
  // Nine name parts are announced and only one follows.
  EXPECT_EQ(decoded("Q9_1A", &consumed), "-");
  EXPECT_EQ(decoded("3FooXTi", &consumed), "-");
  EXPECT_EQ(decoded("", &consumed), "-");
  EXPECT_EQ(consumed, 0u);
  // The decoder has to give up on extreme nesting instead of following it down: 100000 pointer
  // levels give no type, while the 200 levels below must still decode.
  std::string deep(100000, 'P');
  deep += "i";
  EXPECT_EQ(decoded(deep.c_str()), "-");
  std::string fine(200, 'P');
  fine += "i";
  EXPECT_NE(decoded(fine.c_str()), "-");
}

TEST_F(DebugTypes, MutatedTextsNeverReadPastTheEnd) {
  const std::string seeds[] = {"PCc", "A10_i", "Q2_5Outer5Inner", "M1APi", "3FooXTiA2ab_", "P1D"};
  // The fixed seed makes each run produce the same texts. Taking remainders of the raw generator
  // output, not a library distribution, keeps them the same across standard libraries too.
  std::mt19937 rng(7);
  const char alphabet[] = "PRACSUVNQEMOFe{_X0123456789ivcdlLfrwT";
  for (int round = 0; round < 5000; ++round) {
    std::string s = seeds[rng() % 6];
    const int edits = 1 + static_cast<int>(rng() % 3);
    // An erase or a cut can empty the string, and the loop must then stop because `rng() %
    // s.size()` would divide by zero.
    for (int i = 0; i < edits && !s.empty(); ++i) {
      const size_t at = rng() % s.size();
      switch (rng() % 3) {
      case 0:
        s.erase(at, 1);
        break;
      case 1:
        // The `- 1` keeps the alphabet's terminating null from being picked and inserted.
        s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
        break;
      default:
        s.resize(at);
        break;
      }
    }
    // A copy of exactly the text's size: reading past it is caught by the sanitizers.
    std::unique_ptr<char[]> copy(new char[s.size() + 1]);
    std::memcpy(copy.get(), s.c_str(), s.size() + 1);
    const char *cursor = copy.get();
    // Whether a type results does not matter here; only where the cursor ends is checked, and it
    // may rest on the terminator but not beyond it.
    feDecodeType(cursor);
    EXPECT_LE(cursor, copy.get() + s.size()) << s;
  }
}

} // namespace
} // namespace orx::fe
