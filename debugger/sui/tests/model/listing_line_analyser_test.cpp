// The listing-line analyser over fixed-column lines built column by column.
#include "views/listing_line_analyser.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Builds listing lines from pieces placed at given columns and checks what the analyser finds in
// them: the name under a column, the bounds of indicator fields, the expression made from a
// selection, and whole words. Each test walks a table whose rows hold a language code, a line and
// a column. Columns count from 0 after the prefix, while the analyser's positions count from 1 at
// the start of the line, so position() converts between the two. The prefix length here must be
// the one given to the analyser, or the columns would no longer meet the text.
constexpr int32_t kPrefix = 6;
using L = ListingLineAnalyser;

// A view line: the prefix, then each text at its column (0 after the
// prefix), blanks between.
std::string line(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string text(kPrefix, '9');
  for (const auto &[column, part] : parts) {
    const size_t at = kPrefix + size_t(column);
    // Grows the text only when a part reaches past its end, so the parts may come in any order and
    // a later one overwrites an earlier one.
    if (text.size() < at + part.size())
      text.resize(at + part.size(), ' ');
    text.replace(at, part.size(), part);
  }
  return text;
}

// Column 0 is position 7, the first character after the six of the prefix, and column 36 is
// position 43.
int32_t position(int column) { return kPrefix + 1 + column; }

// The name picked at COLUMN, "" for none.
std::string picked(int language, const std::string &text, int column) {
  int32_t start = 0, end = 0;
  if (!L(kPrefix).findRpgName(language, text, position(column), start, end))
    return "";
  // The start counts from 1 and the end is one past the name, so their difference is the length.
  return text.substr(size_t(start - 1), size_t(end - start));
}

// A code-5 C line in the plain layout with OPCODE at 26 and EXPRESSION at 36.
std::string extended(const std::string &opcode, const std::string &expression) {
  return line({{6, "C"}, {26, opcode}, {36, expression}});
}

TEST(ListingAnalyser, NamesPicked) {
  struct Case {
    const char *what;
    int language;
    std::string text;
    int column;
    const char *name;
  };
  const std::string subst = extended("EVAL", "X = %SUBST(NAME:1:2)");
  const std::string array = extended("EVAL", "ARR(I) = 1");
  const std::string unclosed = extended("IF", "ARR(I = 1");
  // Sums such as 36 + 14 give the field's first column plus an offset into the expression; there
  // 14 is the E of NAME. The numbered lines show how a sequence number shifts the layout: five
  // digits in code 5 move the type from 6 to 11 and factor 1 from 12 to 17, six digits in code 8
  // move them from 6 to 12 and from 18 to 24.
  const Case cases[] = {
      {"a name inside a built-in", 5, subst, 36 + 14, "NAME"},
      {"the built-in's name", 5, subst, 36 + 7, ""},
      {"an operator", 5, subst, 36 + 2, ""},
      {"a blank", 5, subst, 36 + 1, ""},
      {"a subscript", 5, array, 36 + 4, "I"},
      {"the array", 5, array, 36 + 0, "ARR(I)"},
      {"an open parenthesis", 5, array, 36 + 3, ""},
      {"an unclosed array", 5, unclosed, 36 + 0, ""},
      {"an unclosed subscript", 5, unclosed, 36 + 4, "I"},
      {"an extender is cut", 5, extended("IF(H)", "A = B"), 36, "A"},
      {"EVAL(R) passes", 5, extended("EVAL(R)", "TOTAL+1"), 36 + 2, "TOTAL"},
      {"MOVE goes to factor 2", 5, extended("MOVE", "FIELDA"), 40, "FIELDA"},
      {"MOVE's result field", 5, line({{6, "C"}, {26, "MOVE"}, {50, "OUT"}}), 51, "OUT"},
      // The whole fixed field is the name, its blanks included.
      {"factor 1", 5, line({{6, "c"}, {12, "KEY"}, {26, "CHAIN"}}), 13, "KEY           "},
      {"a definition name", 5, line({{6, "d"}, {7, "COUNTER"}}), 9, "COUNTER"},
      {"lower case is no type for code 8", 8, line({{6, "c"}, {18, "KEY"}}), 18, ""},
      {"a comment line", 5, line({{6, "C"}, {7, "*"}, {12, "KEY"}}), 12, ""},
      {"a line too short", 5, std::string(kPrefix, '9') + "C", 0, ""},
      {"an unknown type", 5, line({{6, "X"}, {12, "KEY"}}), 12, ""},
      {"numbered code 5: factor 1 at 17", 5, line({{0, "00100"}, {11, "C"}, {17, "KEY"}}), 18,
       "KEY"},
      {"numbered code 8: factor 1 at 24", 8, line({{0, "001000"}, {12, "C"}, {24, "KEY"}}), 25,
       "KEY"},
      {"code 8 factor 2", 8, line({{6, "C"}, {33, "ARR,5"}}), 33, "ARR,5"},
      {"a colon ends the name", 8, line({{6, "C"}, {18, "A:B"}}), 18, "A"},
      {"a name past the line end", 8, line({{6, "C"}, {43, "RES"}}), 44, "RES"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(picked(c.language, c.text, c.column), c.name) << c.what;
}

TEST(ListingAnalyser, IndicatorPairs) {
  struct Case {
    const char *what;
    int language;
    std::string text;
    int column;
    int first, last; // -1: no field
  };
  // The type O at 12 instead of 6 makes this a numbered line. Its three indicator pairs are
  // separated by columns 32 and 35, which belong to no field.
  const std::string numberedO = line({{0, "001000"}, {12, "O"}});
  const Case cases[] = {
      {"code 5 conditioning", 5, line({{6, "C"}, {10, "01"}}), 11, 10, 11},
      {"code 5 column 9", 5, line({{6, "C"}, {10, "01"}}), 9, -1, -1},
      {"code 8 numbered O 30-31", 8, numberedO, 30, 30, 31},
      {"code 8 numbered O 33-34", 8, numberedO, 34, 33, 34},
      {"code 8 numbered O 36-37", 8, numberedO, 36, 36, 37},
      {"code 8 numbered O 32", 8, numberedO, 32, -1, -1},
      {"code 8 numbered O 35", 8, numberedO, 35, -1, -1},
  };
  for (const Case &c : cases) {
    // findRpgField takes the plain column, unlike findRpgName, makeRpgExpression and findWord,
    // which take a position. The bounds it returns are columns too, and the last one is included.
    const L::Field field = L(kPrefix).findRpgField(c.language, c.text, c.column);
    if (c.first < 0) {
      EXPECT_EQ(field.kind, L::Field::none) << c.what;
      continue;
    }
    ASSERT_EQ(field.kind, L::Field::field) << c.what;
    EXPECT_TRUE(field.indicator) << c.what;
    EXPECT_EQ(field.first, c.first) << c.what;
    EXPECT_EQ(field.last, c.last) << c.what;
  }
}

TEST(ListingAnalyser, Expressions) {
  struct Case {
    const char *what;
    int language;
    std::string text;
    int column;
    const char *selected, *expression;
  };
  // The same digits become *IN01 in an indicator field and stay 01 in factor 1, so the field under
  // the column decides, not the text. In code 8 the first comma turns into an opening parenthesis
  // and a closing one is added at the end: A,B,C gives A(B,C).
  const Case cases[] = {
      {"an indicator", 5, line({{6, "C"}, {10, "01"}}), 10, "01", "*IN01"},
      {"the same digits in factor 1", 5, line({{6, "C"}, {12, "01"}}), 12, "01", "01"},
      {"an element", 8, line({{6, "C"}, {33, "ARR,5"}}), 33, "ARR,5", "ARR(5)"},
      {"only the first comma", 8, line({{6, "C"}, {33, "A,B,C"}}), 33, "A,B,C", "A(B,C)"},
      {"code 5 keeps commas", 5, line({{6, "C"}, {36, "A,B"}}), 36, "A,B", "A,B"},
      {"a comment line of code 8", 8, line({{6, "C"}, {7, "*"}, {33, "A,B"}}), 33, "A,B", "A(B)"},
      {"no field", 8, line({{6, "X"}, {33, "A,B"}}), 33, "A,B", "A,B"},
  };
  for (const Case &c : cases) {
    // The expression replaces the selected text in the same string, so each case needs its own
    // copy.
    std::string text = c.selected;
    L(kPrefix).makeRpgExpression(c.language, c.text, position(c.column), text);
    EXPECT_EQ(text, c.expression) << c.what;
  }
}

TEST(ListingAnalyser, Words) {
  struct Case {
    int language;
    std::string text;
    int column;
    const char *word; // null: the character has class 0
  };
  // A hyphen joins a word in code 6 and separates words in code 9, where the underscore and the
  // ampersand join instead. Offset 8 in the first row is the T of TOTAL, and offset 20 is the full
  // stop, which belongs to no word.
  const Case cases[] = {
      {6, line({{7, "MOVE WS-TOTAL-AMOUNT."}}), 7 + 8, "WS-TOTAL-AMOUNT"},
      {6, line({{7, "MOVE WS-TOTAL-AMOUNT."}}), 7 + 20, nullptr},
      {9, line({{2, "X = A_B&C-D;"}}), 2 + 6, "A_B&C"},
      {9, line({{2, "X = A_B&C-D;"}}), 2 + 10, "D"},
      {9, line({{0, "ABC"}}), 1, "ABC"},
  };
  for (const Case &c : cases) {
    const char here = c.text[size_t(position(c.column) - 1)];
    if (c.word == nullptr) {
      EXPECT_EQ(L::charClass(c.language, here), 0) << c.text;
      continue;
    }
    // A word is looked for only from a character that can be part of one.
    ASSERT_NE(L::charClass(c.language, here), 0) << c.text;
    int32_t start = 0, end = 0;
    ASSERT_TRUE(L(kPrefix).findWord(c.language, c.text, position(c.column), start, end));
    EXPECT_EQ(c.text.substr(size_t(start - 1), size_t(end - start)), c.word) << c.text;
    // The nines of the prefix stand directly before ABC in the last row, so the search to the left
    // has to stop at position 7.
    EXPECT_GE(start, kPrefix + 1);
  }
  EXPECT_EQ(L::charClass(6, '_'), 0);
  EXPECT_EQ(L::charClass(9, '-'), 0);
  EXPECT_TRUE(L::handles(5) && L::handles(6) && L::handles(8) && L::handles(9));
  EXPECT_FALSE(L::handles(7) || L::handles(0) || L::handles(10));
}

} // namespace
