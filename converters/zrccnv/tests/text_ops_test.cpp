#include "converter_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zrccnv {
namespace {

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
    std::string text = c.text;
    EXPECT_EQ(nextToken(text), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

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
  EXPECT_FALSE(isBlankLine("\v"));
  struct Case {
    const char *text;
    bool number;
  } cases[] = {{"12", true}, {"0x1F", true}, {"0X1f", true}, {"1a", false}, {"0x1G", false},
               {"", false},  {"0x", false},  {"-1", false},  {"007", true}, {" 1", false}};
  for (const Case &c : cases)
    EXPECT_EQ(isNumber(c.text), c.number) << c.text;
}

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
