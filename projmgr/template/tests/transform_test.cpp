// Macro transformations and munge.
#include "tpltransform.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// One call of transform: the words of the transformation, the value, the position of that value
// and the result.
struct TransformRow {
  const char *transformation;
  std::string value;
  int position;
  std::string expected;
};

// PROJECTNAME has 11 characters. To reach 8, truncate drops vowels from the left, sparing the
// first character: O, E and A go, and the last E stays because the length now fits. BCDFGHJKLM has
// no vowel to drop and is simply cut. Without a number, or with 0, the length is 8. A text after ?
// appears for a filled value and one after ^ for an empty value, both at position 1 only.
const TransformRow kTransformRows[] = {
    {"truncate 8", "PROJECTNAME", 1, "PRJCTNME"},
    {"truncate 8", "ABC", 1, "ABC"},
    {"truncate", "PROJECTNAME", 1, "PRJCTNME"},
    {"truncate 0", "PROJECTNAME", 1, "PRJCTNME"},
    {"truncate 3", "AEIOUX", 1, "AUX"},
    {"truncate 8", "BCDFGHJKLM", 1, "BCDFGHJK"},
    {"truncate 5x", "abcdefgh", 1, "abcdf"},
    {"truncate 1", "Apple", 1, "A"},
    {"toupper", "MixEd1", 1, "MIXED1"},
    {"tolower", "MixEd1", 1, "mixed1"},
    {"strip", "  a b \t", 1, "a b"},
    {"stripLeading", " \t a b ", 1, "a b "},
    {"stripTrailing", " a b \t\n", 1, " a b"},
    {"month", " 12 ", 1, " 12 "},
    {"day", "x", 1, "x"},
    {"year", "x", 1, "x"},
    {"call", "anything", 1, ""},
    {"", "same", 1, "same"},
    {"   ", "same", 2, "same"},
    {"separate ,", "a\nb\nc\n", 1, "a,\nb,\nc\n"},
    {"separate ,", "abc", 1, "abc"},
    {"separate ,", "abc\n", 1, "abc\n"},
    {"separate , and", "a\nb\n", 1, "a, and\nb\n"},
    {"?found", "x", 1, "found"},
    {"?found", "y", 2, ""},
    {"?found", "", 1, ""},
    {"^none", "", 1, "none"},
    {"^none", "x", 1, ""},
    {"^none", "", 2, ""},
    {"?two words", "x", 1, "two words"},
    {"toupper extra words", "ab", 1, "AB"},
};

// Short, printable test labels.
[[maybe_unused]] void PrintTo(const TransformRow &row, std::ostream *os) {
  // Joins all three inputs, since many rows share the same transformation.
  std::string label;
  for (char c : std::string(row.transformation) + "_" + row.value + std::to_string(row.position))
    label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  *os << label.substr(0, 40);
}

class Transform : public ::testing::TestWithParam<TransformRow> {};

TEST_P(Transform, Applies) {
  const TransformRow &row = GetParam();
  TTplTransform transform(row.transformation);
  EXPECT_EQ(transform.transform(row.value, row.position, 3).str(), row.expected)
      << '"' << row.transformation << "\" of \"" << row.value << '"';
  // Copies behave alike.
  TTplTransform copy(transform);
  // Starts as call, which turns a value into nothing, so an assignment that did not take effect
  // would show in the rows that expect text.
  TTplTransform assigned("call");
  assigned = transform;
  EXPECT_EQ(copy.transform(row.value, row.position, 3).str(), row.expected);
  EXPECT_EQ(assigned.transform(row.value, row.position, 3).str(), row.expected);
}

// The tests are numbered instead of named, because the words of a transformation occur in several
// rows and would not be unique.
INSTANTIATE_TEST_SUITE_P(Table, Transform, ::testing::ValuesIn(kTransformRows));

TEST(TransformKinds, UnknownWordsRaise) {
  // The words are matched exactly: upper case, a blank in front of ? or ^, and a number without
  // its blank are all refused.
  for (const char *text : {"bogus", " ?found", " ^x", "TOUPPER", "truncate8", "Strip"}) {
    try {
      // With round brackets this line would declare a function and construct nothing; the braces
      // make it an object.
      TTplTransform transform{IString(text)};
      // Records the failure without leaving the loop, so the remaining words are still tried.
      ADD_FAILURE() << '"' << text << "\" was accepted";
    } catch (const TTplTransform::TUnknownTransformationException &error) {
      EXPECT_STREQ(error.text(), "Unknown Transformation") << text;
    }
  }
}

TEST(Munge, ShortensOnlyWhenLonger) {
  struct {
    const char *text;
    int length;
    int start;
    const char *expected;
  } rows[] = {
      {"PROJECTNAME", 8, 2, "PRJCTNME"},
      {"PROJECTNAME", -1, 2, "PROJECTNAME"},
      {"PROJECTNAME", -100, 1, "PROJECTNAME"},
      {"AEIOU", 2, 1, "OU"},
      {"AEIOUX", 2, 1, "UX"},
      {"abc", 0, 2, ""},
      {"a", 0, 2, ""},
      {"abcdef", 3, 10, "abc"},
      {"", 0, 2, ""},
  };
  for (const auto &row : rows)
    EXPECT_EQ(munge(row.text, row.length, row.start).str(), row.expected)
        << row.text << " " << row.length << " " << row.start;
}

TEST(Munge, InternalExceptionCarriesTextOnly) {
  // The first argument does not become part of the exception text, which is why just one text is
  // counted.
  TTplInternalException error("where", "impossible state");
  EXPECT_STREQ(error.text(), "impossible state");
  EXPECT_EQ(error.textCount(), 1u);
}

} // namespace
