// Built-in types, the usual arithmetic conversions and constant conversions, against clang.
#include "fakes/fe_test_tables.h"
#include "fakes/fe_test_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_src_pos.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orx::fe {
namespace {

using orx::fe::testing::noBlanks;

// Compares the built-in types with what clang says, and checks their sharing, promotion,
// conversion and ranking directly. For the arithmetic test a table pairs each C++ spelling with a
// type object; clangSums writes one addition per pair into a temporary file, lets clang dump its
// syntax tree and returns the result types in the same order. Built-in types are shared objects
// from a cache, so many checks compare pointers. The fixture empties that cache after each test,
// before the identifier tables go, so no type pointer may be kept from one test to the next.
struct Arith {
  const char *spelling;
  FeType *type;
};

class BuiltinTypes : public ::testing::Test {
protected:
  void TearDown() override { feBuiltinTypeCacheClear(); }
  orx::fe::testing::ScopedIdentTables tables;
};

// clang's type of `(A)0 + (B)0` for every pair, in source order.
std::vector<std::string> clangSums(const std::vector<Arith> &types) {
  std::string dir = (std::filesystem::temp_directory_path() / "fe_builtin_XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself, so dir holds the real name afterwards.
  EXPECT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = std::string(dir) + "/sums.cpp";
  {
    std::ofstream out(file);
    out << "enum E { e0 };\n";
    int n = 0;
    for (const Arith &a : types)
      for (const Arith &b : types)
        out << "void f" << n++ << "() { (void)((" << a.spelling << ")0 + (" << b.spelling
            << ")0); }\n";
  }
  // -m32 gives long the 32 bits expected here. grep keeps the additions, and sed cuts each dump
  // line down to the first quoted type after the source range, which is the type of the sum.
  const std::string cmd =
      "clang -std=c++98 -m32 -fsyntax-only -Xclang -ast-dump " + file +
      " | grep -E \"BinaryOperator .* '\\+'\" | sed -E \"s/.*> '([^']*)'.*/\\1/\"";
  std::vector<std::string> out;
  FILE *p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr);
  char line[256];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string l(line);
    if (!l.empty() && l.back() == '\n')
      l.pop_back();
    out.push_back(l);
  }
  EXPECT_EQ(p ? pclose(p) : -1, 0);
  // The file goes first, since rmdir removes an empty directory only.
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return out;
}

TEST_F(BuiltinTypes, UsualArithmeticTypeMatchesClangForEveryPair) {
  FeEnumType e(identLookup("E", -1, true));
  const std::vector<Arith> types = {
      {"char", feBuiltinType('c')},
      {"signed char", feBuiltinType('c', kFeSignedMod)},
      {"unsigned char", feBuiltinType('c', kFeUnsignedMod)},
      {"wchar_t", feBuiltinType('w')},
      {"short", feBuiltinType('s')},
      {"unsigned short", feBuiltinType('s', kFeUnsignedMod)},
      {"int", feBuiltinType('i')},
      {"unsigned int", feBuiltinType('i', kFeUnsignedMod)},
      {"long", feBuiltinType('l')},
      {"unsigned long", feBuiltinType('l', kFeUnsignedMod)},
      {"long long", feBuiltinType('L')},
      {"unsigned long long", feBuiltinType('L', kFeUnsignedMod)},
      {"float", feBuiltinType('f')},
      {"double", feBuiltinType('d')},
      {"long double", feBuiltinType('r')},
      {"E", &e},
  };
  const std::vector<std::string> theirs = clangSums(types);
  // 16 types must give 256 answers. The exit status of the pipe is that of sed, its last command,
  // so a clang run that printed too little shows up here.
  ASSERT_EQ(theirs.size(), types.size() * types.size());
  size_t n = 0;
  for (const Arith &a : types)
    for (const Arith &b : types) {
      FeType *t = feUsualArithmeticType(a.type, b.type, FeSrcPos{});
      ASSERT_NE(t, nullptr) << a.spelling << " + " << b.spelling;
      // Two operands of one enumeration keep it (the conditional and the checks rely on that);
      // the language's `+` promotes them further.
      const std::string want = a.type == &e && b.type == &e ? "E" : theirs[n];
      // Blanks are removed on both sides, so the spacing of a type's text does not matter.
      EXPECT_EQ(noBlanks(t->declText()), noBlanks(want)) << a.spelling << " + " << b.spelling;
      ++n;
    }
}

TEST_F(BuiltinTypes, SharedObjectsAndSignModifiers) {
  // Plain int is already signed and shares its object with signed int; char and signed char are
  // different types.
  EXPECT_EQ(feBuiltinType('i', kFeSignedMod), feBuiltinType('i'));
  EXPECT_NE(feBuiltinType('c', kFeSignedMod), feBuiltinType('c'));
  // Token 58 alone gives long; together with 55 it gives long double.
  EXPECT_EQ(feBuiltinTypeForToken(58), feBuiltinType('l'));
  EXPECT_EQ(feBuiltinTypeForToken(64), feBuiltinType('i', kFeUnsignedMod));
  EXPECT_EQ(feBuiltinTypeForSpecifiers(55, 58, 0), feBuiltinType('r'));
  EXPECT_EQ(feBuiltinType('v')->kindWord, kFeKindVoid);
  EXPECT_FALSE(feBuiltinType('v')->isObjectType());
  EXPECT_EQ(feBuiltinType('i', kFeUnsignedMod)->kindWord, 0x200000u | 0x200u | 0x10000u);
  EXPECT_EQ(feBuiltinType('A')->kindWord & kFeKindGeneric, kFeKindGeneric);
}

TEST_F(BuiltinTypes, QualifiersClassesAndVoid) {
  FeType *ci = FeType::qualifiedVariant(true, false, feBuiltinType('i'));
  FeType *vl = FeType::qualifiedVariant(false, true, feBuiltinType('l'));
  FeType *t = feUsualArithmeticType(ci, vl, FeSrcPos{});
  ASSERT_NE(t, nullptr);
  // The result is the wider type, long, carrying the qualifiers of both operands.
  EXPECT_EQ(noBlanks(t->declText()), "constvolatilelong");
  FeClassType a(identLookup("A", -1, true)), b(identLookup("B", -1, true));
  // Operands without a common arithmetic type give null: two classes, a class with void, or a null
  // operand.
  EXPECT_EQ(feUsualArithmeticType(&a, &b, FeSrcPos{}), nullptr);
  EXPECT_EQ(feUsualArithmeticType(&a, feBuiltinType('v'), FeSrcPos{}), nullptr);
  EXPECT_EQ(feUsualArithmeticType(nullptr, feBuiltinType('i'), FeSrcPos{}), nullptr);
}

TEST_F(BuiltinTypes, BitFieldsAndEnumerationBits) {
  FeBuiltinType *i = feBuiltinType('i');
  FeBuiltinType *ui = feBuiltinType('i', kFeUnsignedMod);
  // 31 unsigned bits reach 2147483647, which int can hold; with 32 bits the field must stay
  // unsigned.
  EXPECT_EQ(feBitFieldPromotion(31, ui, FeSrcPos{}), i);
  EXPECT_EQ(feBitFieldPromotion(32, ui, FeSrcPos{}), ui);
  FeEnumType wide(identLookup("W", -1, true), 'i', false);
  wide.smallest = 0;
  wide.largest = 0xFFFFFFFF;
  EXPECT_EQ(wide.valueBits(), 32);
  EXPECT_EQ(wide.underlyingType(), ui);
  FeEnumType small(identLookup("S", -1, true), 'i', true);
  small.smallest = -1;
  small.largest = 5;
  // 5 needs three bits, and the negative lower end adds one for the sign.
  EXPECT_EQ(small.valueBits(), 4);
  EXPECT_EQ(small.underlyingType(), i);
  FeEnumType zero(identLookup("Z", -1, true), 'i', false);
  EXPECT_EQ(zero.valueBits(), 0);
}

TEST_F(BuiltinTypes, ConstantConversions) {
  EXPECT_EQ(feBuiltinType('c', kFeUnsignedMod)->convertInteger(300), 44);
  EXPECT_EQ(feBuiltinType('i', kFeUnsignedMod)->convertInteger(-1), 4294967295LL);
  EXPECT_EQ(feBuiltinType('c', kFeSignedMod)->convertInteger(200), -56);
  // wchar_t is 16 bits and unsigned here, so -1 becomes 65535.
  EXPECT_EQ(feBuiltinType('w')->convertInteger(-1), 65535);
  EXPECT_EQ(feBuiltinType('i')->convertFloating(3.9L), 3.0L);
  EXPECT_EQ(feBuiltinType('i')->convertFloating(-3.9L), -3.0L);
  // The fraction is cut first, then the value wraps: 300.5 to 300, then 300 - 256 = 44.
  EXPECT_EQ(feBuiltinType('c', kFeUnsignedMod)->convertFloating(300.5L), 44.0L);
  EXPECT_EQ(feBuiltinType('f')->convertFloating(0.1L), static_cast<long double>(0.1f));
  EXPECT_EQ(feBuiltinType('r')->convertFloating(0.1L), 0.1L);
}

TEST_F(BuiltinTypes, CorrespondenceOfSpellings) {
  // 18 stands for the same type and 0 for no match; the generic type against long lies between
  // them with 16.
  EXPECT_EQ(feConversionRank(feBuiltinType('i'), feBuiltinType('i')), 18);
  EXPECT_EQ(feConversionRank(feBuiltinType('c'), feBuiltinType('c', kFeSignedMod)), 0);
  EXPECT_EQ(feConversionRank(feBuiltinType('A'), feBuiltinType('l')), 16);
  FeType *pci =
      FeType::pointerTo(FeType::qualifiedVariant(true, false, feBuiltinType('c')), nullptr);
  EXPECT_EQ(feConversionRank(
                pci, FeType::pointerTo(FeType::qualifiedVariant(true, false, feBuiltinType('c')),
                                       nullptr)),
            18);
  // The pointed-to types differ by const, which is enough for a rank of 0.
  EXPECT_EQ(feConversionRank(pci, FeType::pointerTo(feBuiltinType('c'), nullptr)), 0);
}

TEST_F(BuiltinTypes, DerivedTypesAreFoundAgain) {
  FeBuiltinType *i = feBuiltinType('i');
  EXPECT_EQ(FeType::pointerTo(i, nullptr), FeType::pointerTo(i, nullptr));
  EXPECT_NE(FeType::pointerTo(i, nullptr), FeType::pointerTo(i, nullptr, true));
  FeType *vi = FeType::qualifiedVariant(false, true, i);
  FeType *ci = FeType::qualifiedVariant(true, false, vi);
  // Qualifying an already qualified type does not nest: ci is built on int directly, not on vi.
  EXPECT_EQ(static_cast<FeQualifiedType *>(ci)->base, i);
  // Each call makes a new array type, unlike pointers and references. Its bound starts at -1,
  // which prints as empty brackets.
  EXPECT_NE(FeType::arrayOf(i), FeType::arrayOf(i));
  EXPECT_EQ(FeType::arrayOf(i)->bound, -1);
  EXPECT_EQ(FeType::referenceTo(i), FeType::referenceTo(i));
  EXPECT_EQ(noBlanks(FeType::pointerTo(FeType::arrayOf(i), nullptr)->declText()), "int(*)[]");
}

} // namespace
} // namespace orx::fe
