// Printable texts: the string buffer, formatted numbers and token spellings.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_message_text.h"
#include "fe/fe_special_names.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orx::fe {
namespace {

// Checks the texts the front end prints: buffer growth, decimal numbers, token spellings and
// captions, and the source form of special names. Captions come from a replaceable message source,
// so the tests that install one put the previous source back when they finish. Special names are
// checked in both directions, from internal name to printable text and between token kind and
// identifier.
TEST(FeStrBufTest, GrowsTo235ThenInStepsOf256) {
  struct Case {
    size_t length;
    uint32_t capacity;
  } cases[] = {{227, 227}, {228, 235}, {235, 235}, {236, 491}, {492, 747}};
  for (const Case &c : cases) {
    FeStrBuf b;
    EXPECT_EQ(b.capacity(), FeStrBuf::kInline);
    const std::string text(c.length, 'x');
    b.append(text.c_str());
    EXPECT_EQ(b.capacity(), c.capacity) << c.length;
    EXPECT_EQ(b.view(), text);
    // The terminating zero is not part of the capacity: 235 characters fill a capacity of 235 and
    // are still terminated.
    EXPECT_EQ(b.text()[c.length], 0);
  }
}

TEST(FeStrBufTest, GrowthKeepsTheTextAcrossAppends) {
  FeStrBuf b;
  b.assign("ab");
  for (int i = 0; i < 300; ++i)
    b.appendChar(static_cast<char>('0' + i % 10));
  // The length is passed explicitly, so the embedded zero is stored and counted: 2 + 300 + 4 gives
  // 306.
  b.appendBytes("yz\0q", 4);
  EXPECT_EQ(b.length(), 306u);
  EXPECT_EQ(b.view().substr(0, 5), "ab012");
  EXPECT_EQ(b.view().substr(302, 2), "yz");
  b.assign("new");
  EXPECT_STREQ(b.text(), "new");
  b.truncate(1);
  EXPECT_STREQ(b.text(), "n");
}

TEST(FeFormatNumberTest, ZeroAndTheLargestValue) {
  char buf[32];
  char *p = buf;
  feFormatNumber(p, 0);
  EXPECT_STREQ(buf, "0");
  // The pointer is advanced past the digits, to the place where more text can follow.
  EXPECT_EQ(p, buf + 1);
  p = buf;
  feFormatNumber(p, UINT64_MAX);
  EXPECT_STREQ(buf, "18446744073709551615");
  EXPECT_EQ(p, buf + 20);
}

TEST(FeTokenSpellingTest, FormsAndCaptions) {
  auto previous = feSetMessageTextSource([](int n) { return "caption" + std::to_string(n); });
  EXPECT_EQ(tokenSpelling(170, false), "&");
  EXPECT_EQ(tokenSpelling(170, true), "bitand");
  // Kinds 1 and 2 take their text from the message source, as captions 3017 and 3016.
  EXPECT_EQ(tokenSpelling(1, false), feMessageText(3017));
  EXPECT_EQ(tokenSpelling(2, false), feMessageText(3016));
  feSetMessageTextSource(std::move(previous));
}

// A new source answers for itself; a caption fetched from the one it replaced stays readable.
TEST(FeTokenSpellingTest, NewCaptionSourceIsAsked) {
  auto previous = feSetMessageTextSource([](int n) { return "old" + std::to_string(n); });
  const char *old = feMessageText(3017);
  EXPECT_STREQ(old, "old3017");
  // The replaced source is not needed back here, since `previous` already holds the one to
  // restore.
  feSetMessageTextSource([](int n) { return "new" + std::to_string(n); });
  EXPECT_STREQ(feMessageText(3017), "new3017");
  EXPECT_EQ(tokenSpelling(1, false), "new3017");
  EXPECT_STREQ(old, "old3017");
  EXPECT_STREQ(feMessageText(3017), "new3017"); // kept for the new source
  feSetMessageTextSource(std::move(previous));
}

TEST(FeFullNameTest, SpecialNamesPrintAsInTheSource) {
  struct Case {
    const char *name;
    const char *printable;
  } cases[] = {
      {"__apl", "operator+="},
      {"__pl", "operator+"},
      {"__nw", "operator new"},
      {"__vn", "operator new[]"},
      {"__vc", "operator[]"},
      {"__cl", "operator()"},
      {"__dl", "operator delete"},
      {"__co", "operator~"},
      {"x__pl", "x__pl"},
      {"__plx", "__plx"},
      {"_x", "_x"},
      {"__x", "__x"},
      {"__op3Foo", "conversion function"},
      {"__tf3abc__ml", "operator*"},
      {"__tf99ab", ""},
      {"__sinit_a_b", "__sinit"},
      {"__0", ""},
  };
  // In `__tf3abc__ml` the 3 gives the length of `abc`, which is skipped, and the remaining `__ml`
  // prints as `operator*`. In `__tf99ab` the length runs past the two characters left, so the
  // result is empty. A special name must match as a whole: `x__pl` and `__plx` come back
  // unchanged.
  for (const Case &c : cases)
    EXPECT_STREQ(FeType::fullName(c.name), c.printable) << c.name;
  EXPECT_EQ(FeType::fullName("__pl"), FeType::fullName("__pl")); // made once
}

TEST(FeFullNameTest, ConstructorsAndDestructorsNameTheirClass) {
  testing::ScopedIdentTables tables;
  FeClassType outer(identLookup("N", -1, true));
  FeClassType a(identLookup("A", -1, true));
  feStoreCounted(a.enclosing, static_cast<FeScope *>(&outer));
  FeVarDecl ct(identLookup("__ct", -1, true), &a);
  EXPECT_STREQ(FeType::fullName("__ct", &ct, &a), "A::A");
  // Without a context scope the enclosing N is printed too; with the class itself as context it is
  // left out.
  EXPECT_STREQ(FeType::fullName("__ct", &ct, nullptr), "N::A::A");
  // The name argument decides between constructor and destructor, so the same declaration serves
  // both and only supplies the class.
  EXPECT_STREQ(FeType::fullName("__dt", &ct, &a), "~A");
  EXPECT_STREQ(FeType::fullName("__ct"), "constructor"); // no declaration
  FeVarDecl global(identLookup("__ct", -1, true), nullptr);
  // A declaration outside any class has no class name to print, so the generic word is used.
  EXPECT_STREQ(FeType::fullName("__dt", &global), "destructor");
  feStoreCounted(a.enclosing, static_cast<FeScope *>(nullptr));
}

TEST(FeOperatorIdentTest, SpecialKindsAndBack) {
  testing::ScopedIdentTables tables;
  FeIdent *plus = feOperatorIdent(166);
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->spelling(), "__pl");
  // Asking again gives the same identifier, so identifiers can be compared by address.
  EXPECT_EQ(feOperatorIdent(166), plus);
  EXPECT_EQ(feOperatorKind(plus), 166);
  EXPECT_EQ(feOperatorKind(feOperatorIdent(199)), 199);
  // A conversion function's name has its type after `__op`, so this kind is recognised by the
  // prefix, not by a full match.
  EXPECT_EQ(feOperatorKind(identLookup("__opi", -1, true)), 217);
  EXPECT_EQ(feOperatorKind(identLookup("plain", -1, true)), 0);
  // Kinds without a special name give null, so a caller has to test the result before using it.
  EXPECT_EQ(feOperatorIdent(161), nullptr);
  EXPECT_EQ(feOperatorIdent(218), nullptr);
}

} // namespace
} // namespace orx::fe
