// Encoded external names and type codes, and their round trip through the decoder.
#include "fakes/fe_declared_types.h"
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Each type's encoded text decodes to a type that corresponds to it, with nothing left over.
void expectRoundTrips(const std::vector<FeType *> &types) {
  for (FeType *t : types) {
    const char *text = t->encodedName();
    const char *cursor = text;
    // Decoding moves the cursor past what it has read, so a cursor standing at the terminator
    // shows that the text was used up.
    FeType *back = feDecodeType(cursor);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(*cursor, '\0') << text;
    EXPECT_EQ(feConversionRank(back, t), 18) << text;
  }
}

using EncodedNames = testing::DeclaredTypes;

TEST_F(EncodedNames, FunctionsAndMembers) {
  FeType *i = feBuiltinType('i');
  FeType *pc = FeType::pointerTo(feBuiltinType('c'), nullptr);
  EXPECT_STREQ(feEncodeName("f", nullptr, fn({i, pc})), "f__FiPc");
  // Repeated parameters are shortened: N21 stands for two more of parameter 1.
  EXPECT_STREQ(feEncodeName("f", nullptr, fn({i, i, i})), "f__FiN21");
  FeClassType *c = cls("C");
  // The class comes first with its length, 1C, then C for the const member function, and then F
  // with v for the empty parameter list.
  EXPECT_STREQ(feEncodeName("g", c, fn({}, kFeQualConst)), "g__1CCFv");
  FeClassType *x = cls("X");
  // Eleven equal parameters are written as the first one, N91 for nine more and T1 for the last: 1
  // + 9 + 1.
  EXPECT_STREQ(feEncodeName("h", nullptr, fn(std::vector<FeType *>(11, x))), "h__F1XN91T1");
  // An ellipsis alone is written as e, without the v of an empty list.
  EXPECT_STREQ(feEncodeName("v", nullptr, fn({}, 0, true)), "v__Fe");
  EXPECT_STREQ(feEncodeName("w", nullptr, fn({i}, 0, true)), "w__Fie");
  EXPECT_STREQ(feEncodeName("r", nullptr, fn({i, pc, i})), "r__FiPcT1");
}

TEST_F(EncodedNames, LinkageOfFunctions) {
  FeType *i = feBuiltinType('i');
  FeFunctionType *f = fn({i});
  f->linkage = 1; // the default linkage is never written
  f->functionFlags = 0x8;
  EXPECT_STREQ(feEncodeName("a", nullptr, f), "a__Fi");
  FeFunctionType *g = fn({i});
  // Linkage 3 alone leaves no trace in the name; the flag set further down is needed as well.
  g->linkage = 3;
  EXPECT_STREQ(feEncodeName("b", nullptr, g), "b__Fi");
  g->functionFlags = 0x8;
  // The linkage, the result type and the final argument 2 are written between F and the
  // parameters, as l3, rl and t02.
  EXPECT_STREQ(feEncodeName("c", nullptr, g, feBuiltinType('l'), 2), "c__F__l3___rl__t02_i");
  FeFunctionType *h = fn({});
  h->linkage = 12;
  // This setting writes the linkage even though h does not have the flag. It is global, so it is
  // turned off again for the tests that follow.
  feLinkageInNames() = true;
  EXPECT_STREQ(feEncodeName("d", nullptr, h), "d__F__l12_v");
  feLinkageInNames() = false;
}

// The texts the demangler's re-encoding gives for the same declarations.
TEST_F(EncodedNames, AgreeWithTheDemanglersReencoding) {
  FeType *i = feBuiltinType('i');
  FeClassType *a = cls("A");
  FeClassType *b = cls("B", a);
  EXPECT_STREQ(feEncodeName("f", nullptr, fn({i, FeType::pointerTo(feBuiltinType('c'), nullptr)})),
               "f__FiPc");
  EXPECT_STREQ(feEncodeName("__pl", a, fn({a})), "__pl__1AF1A");
  // A nested class is written as Q, the number of levels and then the names from the outside in,
  // each with its length.
  EXPECT_STREQ(feEncodeName("m", b, fn({FeType::pointerTo(i, nullptr), FeType::referenceTo(i)})),
               "m__Q2_1A1BFPiRi");
  // Without a function type there is no F part, and the name ends with its class.
  EXPECT_STREQ(feEncodeName("x", a, nullptr), "x__1A");
}

TEST_F(EncodedNames, TypeCodes) {
  FeType *c = feBuiltinType('c');
  EXPECT_STREQ(FeType::arrayOf(feBuiltinType('i'))->encodedName(), "A_i");
  // The C follows the P because the const belongs to the pointed-to char, not to the pointer.
  EXPECT_STREQ(FeType::pointerTo(FeType::qualifiedVariant(true, false, c), nullptr)->encodedName(),
               "PCc");
  FeArrayType *a10 = FeType::arrayOf(feBuiltinType('i'));
  a10->bound = 10;
  EXPECT_STREQ(a10->encodedName(), "A10_i");
  EXPECT_STREQ(feBuiltinType('i', kFeUnsignedMod)->encodedName(), "Ui");
  EXPECT_STREQ(feBuiltinType('c', kFeSignedMod)->encodedName(), "Sc");
  FeClassType *outer = cls("Outer");
  FeClassType *inner = cls("Inner", outer);
  EXPECT_STREQ(inner->encodedName(), "Q2_5Outer5Inner");
  EXPECT_STREQ(FeType::memberPointerTo(feBuiltinType('i'), nullptr, outer, nullptr)->encodedName(),
               "M5Outeri");
  FeFunctionType *f = fn({c});
  // As a type, a function also carries its result, after an underscore. The encoded names of
  // functions above leave that out.
  EXPECT_STREQ(f->encodedName(), "Fc_i");
}

TEST_F(EncodedNames, CaseEncoding) {
  FeStrBuf b;
  b.assign("Xz");
  // A capital becomes z and its small letter, and a real z becomes z_ so that the two can be told
  // apart: X gives zx and z gives z_.
  b.caseEncode();
  EXPECT_STREQ(b.text(), "zxz_");
  b.assign("abc");
  b.caseEncode();
  EXPECT_STREQ(b.text(), "abc");
  b.assign("");
  b.caseEncode();
  EXPECT_STREQ(b.text(), "");
  // The capital of the name is marked with z, but the F of the signature just becomes f.
  EXPECT_STREQ(feEncodeNameFolded("Get", fn({feBuiltinType('i'), feBuiltinType('i')})),
               "zget__fii");
  // A leading underscore brings the prefix qvd__ in front of the unchanged name.
  EXPECT_STREQ(feEncodeNameFolded("_x", nullptr), "qvd___x");
}

// Every type encoded and decoded again corresponds to itself.
TEST_F(EncodedNames, RoundTripThroughTheDecoder) {
  // The class names in the encoded texts are found through these symbols, so they must be in place
  // before the first decoding.
  testing::FixtureSymbols symbols(
      "class Outer size 8\nclass Outer::Inner size 4\nclass A size 4\nclass 5StackXTi_ size 4\n");
  const char *texts[] = {"1A", "Q2_5Outer5Inner", "5StackXTi_"};
  std::vector<FeType *> types = {
      feBuiltinType('i'),
      feBuiltinType('c', kFeUnsignedMod),
      feBuiltinType('r'),
      FeType::pointerTo(feBuiltinType('v'), nullptr),
      FeType::pointerTo(FeType::qualifiedVariant(true, true, feBuiltinType('c')), nullptr),
      FeType::referenceTo(feBuiltinType('d'))};
  for (const char *t : texts) {
    // The decoder moves the pointer it is given, so it gets a copy and t still holds the full text
    // for the failure message.
    const char *cursor = t;
    types.push_back(feDecodeType(cursor));
    ASSERT_NE(types.back(), nullptr) << t;
  }
  FeArrayType *arr = FeType::arrayOf(FeType::pointerTo(feBuiltinType('l'), nullptr));
  arr->bound = 3;
  types.push_back(arr);
  // Six types stand before the decoded ones, so index 6 is A and index 8 is the template instance.
  // The positions depend on the order of the two lists above.
  types.push_back(
      FeType::memberPointerTo(feBuiltinType('i'), nullptr, types[6]->asClass(), nullptr));
  types.push_back(
      FeType::memberPointerTo(feBuiltinType('i'), nullptr, types[8]->asClass(), nullptr));
  expectRoundTrips(types);
}

// The derived types the type constructors build over a class, as the decoder meets them.
TEST_F(EncodedNames, DerivedTypesOfAClassRoundTrip) {
  testing::FixtureSymbols symbols("class Root size 4\nclass Other size 8\n");
  const char *rootText = "4Root";
  const char *otherText = "5Other";
  FeType *r = feDecodeType(rootText);
  FeType *other = feDecodeType(otherText);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(other, nullptr);
  FePointerType *p = FeType::pointerTo(r, nullptr);
  FeArrayType *a3 = FeType::arrayOf(r);
  a3->bound = 3;
  // Qualifiers appear both on the class itself and on a pointer to it, and arrays with and without
  // a bound, because each is encoded at a different place in the text.
  const std::vector<FeType *> types = {
      r,
      p,
      FeType::qualifiedVariant(true, false, r),
      FeType::qualifiedVariant(false, true, r),
      FeType::qualifiedVariant(true, true, r),
      FeType::arrayOf(r),
      a3,
      FeType::pointerTo(p, nullptr),
      FeType::arrayOf(FeType::pointerTo(p, nullptr)),
      FeType::referenceTo(FeType::qualifiedVariant(true, true, p)),
      FeType::referenceTo(r),
      FeType::pointerTo(other, nullptr),
      FeType::arrayOf(other),
      FeType::memberPointerTo(FeType::pointerTo(r, nullptr), nullptr, other->asClass(), nullptr)};
  expectRoundTrips(types);
}

// A template instance is named by its encoded name, arguments included: a member is qualified
// by that name alone, a member pointer writes it without a length, and a class template pattern
// ends the walk over enclosing classes.
TEST_F(EncodedNames, TemplateInstances) {
  FeType *i = feBuiltinType('i');
  // The name already begins with the length of Stack. An ordinary class name of these ten
  // characters would get another 10 in front, which must not happen here.
  FeClassType *stack = cls("5StackXTi_");
  EXPECT_STREQ(feEncodeName("push", stack, fn({i})), "push__5StackXTi_Fi");
  EXPECT_STREQ(feEncodeName("f", nullptr, fn({stack, stack})), "f__F5StackXTi_T1");
  EXPECT_STREQ(FeType::memberPointerTo(i, nullptr, stack, nullptr)->encodedName(), "M5StackXTi_i");
  FeClassType *outer = cls("Outer");
  FeClassType *nested = cls("3BufXSP10_", outer);
  EXPECT_STREQ(nested->encodedName(), "Q2_5Outer3BufXSP10_");
  // Outer is left out for a member of the nested instance, although the type's own encoded name
  // above still lists both levels.
  EXPECT_STREQ(feEncodeName("get", nested, fn({})), "get__3BufXSP10_Fv");
  EXPECT_STREQ(FeType::memberPointerTo(i, nullptr, nested, nullptr)->encodedName(), "M3BufXSP10_i");
  // Inside a class template pattern only the levels below the pattern are written.
  FeClassType *pattern = cls("List");
  // Class key 104 marks the pattern. List is then dropped, so Node counts as a single level
  // without a Q, and Link has two levels.
  pattern->classKey = 104;
  FeClassType *node = cls("Node", pattern);
  FeClassType *link = cls("Link", node);
  EXPECT_STREQ(node->encodedName(), "4Node");
  EXPECT_STREQ(link->encodedName(), "Q2_4Node4Link");
  // Names that only look like instances are ordinary names.
  for (const char *name : {"5StackXTi_", "3BufX", "10ABCDEFGHIJX_"})
    EXPECT_TRUE(feIsTemplateInstanceName(name)) << name;
  // An instance name is a length, that many characters and then an X. These have no length, a
  // length of zero, too few characters, no X or another letter after the base name, no text at
  // all, or a length far beyond the end of the name.
  for (const char *name : {"Stack", "0X", "5StaX", "3Foo", "3BufY", "", "99999999999999999999X"})
    EXPECT_FALSE(feIsTemplateInstanceName(name)) << name;
}

} // namespace
} // namespace orx::fe
