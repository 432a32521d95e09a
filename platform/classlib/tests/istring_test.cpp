/*
 * Pins down IString by exact expectations: counted bytes, numeric conversion, searching, words,
 * editing, operators and hex text. The tests share no state; each builds its own strings, so their
 * order does not matter. Positions count from 1, which leaves 0 free to mean "not found" in
 * searches. Bad input takes one of two routes: subscripts and x2c throw IInvalidParameter, while
 * searches, words and subString answer 0, an empty string or pad characters.
 */
#include "iexcept.hpp"
#include "istring.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

TEST(IString, CountedBytesKeepNulAndHighBytes) {
  const char raw[] = {'a', '\0', '\x80', '\xff', 'z'};
  // The array has no closing NUL, so the count of 5 is what bounds the read; a search for a
  // terminator would stop after 'a'.
  IString text(raw, 5);
  EXPECT_EQ(text.length(), 5u);
  EXPECT_EQ(text[2], '\0');
  // Plain char may be signed, and \xff would then read as -1; the cast makes the comparison hold
  // either way.
  EXPECT_EQ(static_cast<unsigned char>(text[4]), 0xffu);
  IString copy = text;
  EXPECT_EQ(copy, text);
  EXPECT_EQ(copy.length(), 5u);
  // Bytes compare as unsigned: 0x80 sorts after 'z'.
  EXPECT_LT(IString("z"), IString("\x80"));
  // The one-byte prefix "a" sorts before the full text, although the byte that follows it is a
  // NUL.
  EXPECT_LT(IString(raw, 1), text);
  std::ostringstream out;
  out << text;
  EXPECT_EQ(out.str(), std::string(raw, 5));
}

TEST(IString, EmptyAndNullTexts) {
  IString empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_STREQ(empty.data(), "");
  EXPECT_EQ(IString(static_cast<const char *>(nullptr)), "");
  EXPECT_EQ(empty.numWords(), 0u);
  EXPECT_EQ(empty.word(1), "");
  EXPECT_EQ(empty.subString(1), "");
  // Padding fills whatever the text cannot supply, so an empty string asked for three characters
  // gives three pads.
  EXPECT_EQ(empty.subString(1, 3, '*'), "***");
  EXPECT_EQ(empty.indexOf('a'), 0u);
  // An empty search text matches at once, at position 1, even where there is no character to find.
  EXPECT_EQ(empty.indexOf(""), 1u);
  EXPECT_EQ(IString(empty).strip(), "");
  EXPECT_FALSE(empty.isDigits());
  EXPECT_EQ(empty.asInt(), 0);
  EXPECT_EQ(empty + "x", "x");
  // A buffer of null gives pad characters.
  EXPECT_EQ(IString(static_cast<const void *>(nullptr), 3, '-'), "---");
}

TEST(IString, IndexingIsOneBasedAndChecked) {
  IString text("abc");
  EXPECT_EQ(text[1], 'a');
  EXPECT_EQ(text[3u], 'c');
  EXPECT_EQ(text[size_t{2}], 'b');
  text[2] = 'X';
  EXPECT_EQ(text, "aXc");
  const IString &constant = text;
  // With length 3 the valid range is 1 to 3. 0 and 4 are the nearest misses, and -1 must not slip
  // through as a huge unsigned position.
  for (long bad : {0L, 4L, -1L, 1000L}) {
    EXPECT_THROW(text[bad], IInvalidParameter) << bad;
    EXPECT_THROW(constant[bad], IInvalidParameter) << bad;
  }
  EXPECT_THROW(IString()[1], IInvalidParameter);
  try {
    (void)constant[9];
    FAIL();
  } catch (const IException &error) {
    EXPECT_STREQ(error.name(), "IInvalidParameter");
    // ASSERT, not EXPECT: location 0 is dereferenced next and must exist.
    ASSERT_EQ(error.locationCount(), 1u);
    EXPECT_GT(error.locationAtIndex(0)->lineNumber(), 0u);
  }
}

TEST(IString, Numbers) {
  EXPECT_EQ(IString(0), "0");
  EXPECT_EQ(IString(-42), "-42");
  EXPECT_EQ(IString(4000000000u), "4000000000");
  // Both literals assume a 64-bit long. LONG_MIN has no positive counterpart, so a conversion that
  // negates first would overflow.
  EXPECT_EQ(IString(LONG_MIN), "-9223372036854775808");
  EXPECT_EQ(IString(ULONG_MAX), "18446744073709551615");
  EXPECT_EQ(IString(1.5), "1.5");
  EXPECT_EQ(IString('q'), "q");
  EXPECT_EQ(IString(static_cast<unsigned short>(65535)), "65535");

  // Both numbers are expected from the same text. Reading skips leading blanks, takes a sign and
  // stops at the first non-digit, so "  -17xyz" gives -17. Without digits the result is 0. Values
  // out of range clamp to the limits, and a negative text is 0 as unsigned instead of wrapping.
  struct Case {
    const char *text;
    long asInt;
    unsigned long asUnsigned;
  };
  const Case cases[] = {
      {"123", 123, 123},
      {"  -17xyz", -17, 0},
      {"+8", 8, 8},
      {"abc", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"99999999999999999999", LONG_MAX, ULONG_MAX},
      {"-99999999999999999999", LONG_MIN, 0},
      {"-9223372036854775808", LONG_MIN, 0},
      {"\t42 ", 42, 42},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IString(c.text).asInt(), c.asInt) << c.text;
    EXPECT_EQ(IString(c.text).asUnsigned(), c.asUnsigned) << c.text;
  }
  EXPECT_DOUBLE_EQ(IString(" 2.25e1").asDouble(), 22.5);
  EXPECT_DOUBLE_EQ(IString("x").asDouble(), 0.0);
}

TEST(IString, SubStrings) {
  IString text("abcdef");
  // The result has the requested length even past the end: {5, 4} takes "ef" and adds two blanks.
  // A start of 0 acts like 1 here, unlike in a subscript.
  struct Case {
    unsigned start, length;
    const char *expected;
  };
  const Case cases[] = {
      {1, 3, "abc"}, {4, 3, "def"}, {5, 4, "ef  "}, {7, 2, "  "},
      {9, 1, " "},   {0, 2, "ab"},  {2, 0, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(text.subString(c.start, c.length), c.expected) << c.start << "," << c.length;
  // Without a length the rest is taken unpadded, so position 7, one past the end, gives an empty
  // string.
  EXPECT_EQ(text.subString(3), "cdef");
  EXPECT_EQ(text.subString(7), "");
  EXPECT_EQ(text.subString(6, 3, '.'), "f..");
}

TEST(IString, Searches) {
  IString text("abcabc");
  EXPECT_EQ(text.indexOf("bc"), 2u);
  // The start position limits the search but not the counting: from 3 the next "bc" is still
  // reported as 5.
  EXPECT_EQ(text.indexOf("bc", 3), 5u);
  EXPECT_EQ(text.indexOf("bc", 6), 0u);
  EXPECT_EQ(text.indexOf("bc", 100), 0u);
  EXPECT_EQ(text.indexOf('c'), 3u);
  EXPECT_EQ(text.indexOf('x'), 0u);
  EXPECT_EQ(text.lastIndexOf('a'), 4u);
  // The search runs backwards from 3, so the 'a' at 4 is passed over.
  EXPECT_EQ(text.lastIndexOf('a', 3), 1u);
  EXPECT_EQ(text.lastIndexOf(IString("abc")), 4u);
  EXPECT_EQ(text.occurrencesOf("bc"), 2u);
  // Matches do not overlap: "aa" counts at 1 and 3, not at 2.
  EXPECT_EQ(IString("aaaa").occurrencesOf("aa"), 2u);
  EXPECT_EQ(text.occurrencesOf('a', 2), 1u);
  EXPECT_EQ(text.indexOfAnyOf("xc"), 3u);
  EXPECT_EQ(text.indexOfAnyBut("ab"), 3u);
  EXPECT_TRUE(text.includes("cab"));
  EXPECT_FALSE(text.includes("cb"));
  EXPECT_TRUE(text.startsWith("abc"));
}

TEST(IString, Words) {
  IString text("  one\ttwo   three \n four  ");
  EXPECT_EQ(text.numWords(), 4u);
  EXPECT_EQ(text.word(1), "one");
  EXPECT_EQ(text.word(4), "four");
  EXPECT_EQ(text.word(5), "");
  EXPECT_EQ(text.word(0), "");
  // Words are cut out of the original text, so the blanks between them survive while those after
  // the last word go.
  EXPECT_EQ(text.words(2), "two   three \n four");
  EXPECT_EQ(text.words(4), "four");
  EXPECT_EQ(text.words(5), "");
  EXPECT_EQ(text.words(2, 2), "two   three");
  EXPECT_EQ(text.words(3, 10), "three \n four");
  // Two blanks, "one" at 3 to 5 and a tab at 6 put "two" at 7.
  EXPECT_EQ(text.indexOfWord(2), 7u);
  EXPECT_EQ(text.lengthOfWord(3), 5u);
  EXPECT_EQ(IString("   ").numWords(), 0u);
  EXPECT_EQ(IString("single").words(1), "single");
}

TEST(IString, CaseChangesFollowAsciiOnly) {
  // 0xe4 is a letter in some code pages, yet it must pass unchanged through both conversions.
  IString text("abc\xe4XyZ1");
  EXPECT_EQ(IString::upperCase(text), "ABC\xe4XYZ1");
  EXPECT_EQ(IString::lowerCase(text), "abc\xe4xyz1");
  text.toUpperCase();
  EXPECT_EQ(text, "ABC\xe4XYZ1");
  EXPECT_TRUE(IString("ABC").isUpperCase());
  EXPECT_FALSE(IString("AbC").isUpperCase());
  EXPECT_TRUE(IString("0129").isDigits());
  EXPECT_FALSE(IString("01a").isDigits());
  EXPECT_TRUE(IString("0fA").isHexDigits());
}

TEST(IString, StripAndEdit) {
  EXPECT_EQ(IString(" \t a b \r\n").strip(), "a b");
  EXPECT_EQ(IString("  a ").stripLeading(), "a ");
  EXPECT_EQ(IString("  a ").stripTrailing(), "  a");
  EXPECT_EQ(IString("xxaxx").strip('x'), "a");
  EXPECT_EQ(IString("xxxx").strip('x'), "");
  EXPECT_EQ(IString::stripBlanks("  q  "), "q");
  EXPECT_EQ(IString("ac").insert("b", 1), "abc");
  // The text goes in after the given position; "a" is first padded with two dots to reach 3.
  EXPECT_EQ(IString("a").insert("b", 3, '.'), "a..b");
  EXPECT_EQ(IString("abcdef").remove(2, 3), "aef");
  EXPECT_EQ(IString("abcdef").remove(4), "abc");
  EXPECT_EQ(IString("abc").remove(9), "abc");
  EXPECT_EQ(IString("a.b.c").change(".", "::"), "a::b::c");
  // The dot at 2 lies before the start position 3 and stays.
  EXPECT_EQ(IString("a.b.c").change(".", "", 3), "a.bc");
  // At most two replacements, and inserted text is not searched again: "aa", "aa" and the
  // untouched "a" make five.
  EXPECT_EQ(IString("aaa").change("a", "aa", 1, 2), "aaaaa");
  EXPECT_EQ(IString("ab").rightJustify(4, '0'), "00ab");
  EXPECT_EQ(IString("abcd").rightJustify(2), "cd");
  EXPECT_EQ(IString("ab").leftJustify(3), "ab ");
  EXPECT_EQ(IString("abc").reverse(), "cba");
}

TEST(IString, OperatorsAndComparisons) {
  IString text("ab");
  text += "cd";
  text += IString("e");
  text += 'f';
  EXPECT_EQ(text, "abcdef");
  EXPECT_EQ("x" + IString("y") + 'z', "xyz");
  EXPECT_EQ('<' + IString("t") + ">", "<t>");
  EXPECT_TRUE(IString("abc") == "abc");
  EXPECT_TRUE("abc" == IString("abc"));
  EXPECT_TRUE(IString("abc") != "abd");
  EXPECT_TRUE(IString("abc") < IString("abd"));
  EXPECT_TRUE(IString("ab") < IString("abc"));
  EXPECT_TRUE(IString("b") > "a");
  EXPECT_FALSE(IString("a") < IString("a"));
  // The NUL inside counts: "a\0" is longer than "a".
  EXPECT_NE(IString("a\0", 2), IString("a"));
  EXPECT_EQ(std::string(static_cast<const char *>(IString("zz"))), "zz");
}

TEST(IStringHex, PrintableTestAndHexRoundTrip) {
  EXPECT_TRUE(IString("a b~").isPrintable());
  EXPECT_FALSE(IString("a\tb").isPrintable());
  EXPECT_FALSE(IString("\x7F").isPrintable());
  EXPECT_FALSE(IString("\xE9").isPrintable());
  EXPECT_FALSE(IString().isPrintable());
  // The literal is split so that the escape \xFF does not swallow the hex digit 'a'; the count
  // keeps the leading NUL.
  IString bytes(std::string("\0\x01\xFF" "a\n", 5));
  const IString original = bytes;
  // c2x converts the object itself, so the x2c below starts from the hex text.
  EXPECT_EQ(bytes.c2x(), "0001FF610A");
  EXPECT_EQ(bytes.x2c(), original);
  EXPECT_EQ(IString("4a6b").x2c(), "Jk");
  EXPECT_EQ(IString().x2c(), "");
  // An odd number of digits, a non-hex letter, and blanks of even length.
  for (const char *bad : {"ABC", "0G", "  "}) {
    IString text(bad);
    EXPECT_THROW(text.x2c(), IInvalidParameter) << bad;
  }
}

} // namespace
