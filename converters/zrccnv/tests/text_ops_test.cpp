/*
 * Checks the small text helpers directly with literal inputs, without building a converter state.
 * The cases concentrate on where a piece of text ends: which separators are dropped, which stay in
 * the rest, and what an empty or unclosed input gives. Two tests also run very long inputs through
 * the helpers to show that nothing is lost or reordered.
 */
#include "converter_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zrccnv {
namespace {

// Blanks and commas before the token are skipped, but only one separator behind it is dropped: "
// ,, 12, 34" gives "12" and leaves " 34".
TEST(TextOps, NextTokenTakesValuesSeparatedByBlanksOrCommas) {
  struct Case {
    const char *text;
    const char *token;
    const char *rest;
  } cases[] = {
      {"  ,, 12, 34", "12", " 34"},
      {"7 8", "7", "8"},
      {"last", "last", ""},
      {" , ", "", ""},
      {"", "", ""},
      {"a,b,c", "a", "b,c"},
  };
  for (const Case &c : cases) {
    // nextToken shortens this view in place, so text holds the rest after the call.
    std::string_view text = c.text;
    EXPECT_EQ(nextToken(text), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// One help table line of 32,000 values took seconds: every token copied the rest of the line.
// A walk over a million values now reads each character once.
TEST(TextOps, NextTokenWalksALongLineInOrder) {
  std::string line;
  const int count = 1000000;
  // The separators rotate through three mixtures of blanks, tabs and commas.
  for (int i = 0; i < count; ++i)
    line += (i % 3 == 0 ? ", " : i % 3 == 1 ? " ,," : " \t,") + std::to_string(i);
  // The view points into line, which therefore must not change during the walk.
  std::string_view text = line;
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(nextToken(text), std::to_string(i)) << i;
  EXPECT_EQ(nextToken(text), "");
  EXPECT_TRUE(text.empty());
}

// In "a \nb" the blank ends the first word and the line end right behind it starts an empty one,
// so "b" is not returned.
TEST(TextOps, SplitWordsStopsAtTheFirstEmptyWord) {
  struct Case {
    const char *text;
    std::vector<std::string> words;
  } cases[] = {
      {"  a b\tc  ", {"a", "b", "c"}},
      {"a\n\nb", {"a"}}, // the second line end starts an empty word
      {"a \nb", {"a"}},
      {"", {}},
      {"one", {"one"}},
      {"x\vy\fz\rw", {"x", "y", "z", "w"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(splitWords(c.text), c.words) << c.text;
  std::string many;
  for (int i = 0; i < 200000; ++i)
    many += " w" + std::to_string(i);
  std::vector<std::string> words = splitWords(many);
  ASSERT_EQ(words.size(), 200000u);
  EXPECT_EQ(words.front(), "w0");
  EXPECT_EQ(words.back(), "w199999");
}

// A doubled quote does not close the text and is kept as two characters. Without a closing quote
// the rest of the line counts as inside.
TEST(TextOps, SplitQuotedKeepsDoubledQuotesDoubled) {
  struct Case {
    const char *text;
    const char *before;
    const char *inside;
    const char *after;
  } cases[] = {
      {"1, \"Hello\" tail", "1, ", "Hello", " tail"},
      {"x \"say \"\"hi\"\"\" , 5", "x ", "say \"\"hi\"\"", " , 5"},
      {"\"\"", "", "", ""},
      {"no quote", "no quote", "", ""},
      {"\"open", "", "open", ""},
  };
  for (const Case &c : cases) {
    QuotedSplit split = splitQuoted(c.text);
    EXPECT_EQ(split.before, c.before) << c.text;
    EXPECT_EQ(split.inside, c.inside) << c.text;
    EXPECT_EQ(split.after, c.after) << c.text;
  }
}

// Direction 1 turns ~ into & and 2 does the reverse. Characters that already are the target marker
// stay, so "&keep~" becomes "&keep&".
TEST(TextOps, SwapMnemonicMarkerReplacesEveryMarker) {
  EXPECT_EQ(swapMnemonicMarker("~File ~~x~", 1), "&File &&x&");
  EXPECT_EQ(swapMnemonicMarker("&Open && &", 2), "~Open ~~ ~");
  EXPECT_EQ(swapMnemonicMarker("&keep~", 1), "&keep&");
  EXPECT_EQ(swapMnemonicMarker("~keep&", 2), "~keep~");
}

TEST(TextOps, BlankLineAndNumber) {
  EXPECT_TRUE(isBlankLine(""));
  EXPECT_TRUE(isBlankLine(" \t \n"));
  EXPECT_FALSE(isBlankLine("  x"));
  // A vertical tab does not count as blank here, although splitWords separates words at it.
  EXPECT_FALSE(isBlankLine("\v"));
  struct Case {
    const char *text;
    bool number;
  } cases[] = {{"12", true}, {"0x1F", true}, {"0X1f", true}, {"1a", false}, {"0x1G", false},
               {"", false},  {"0x", false},  {"-1", false},  {"007", true}, {" 1", false}};
  for (const Case &c : cases)
    EXPECT_EQ(isNumber(c.text), c.number) << c.text;
}

// The tab behind MENU is consumed and the blank after it stays in the rest.
TEST(TextOps, FirstWordEndsAtOneWhitespaceCharacter) {
  std::string word;
  std::string rest;
  splitFirstWord("  MENU\t 100 x", word, rest);
  EXPECT_EQ(word, "MENU");
  EXPECT_EQ(rest, " 100 x");
  splitFirstWord("\tEND", word, rest);
  EXPECT_EQ(word, "END");
  EXPECT_EQ(rest, "");
}

} // namespace
} // namespace zrccnv
