// The preprocessor's reading of source text: blanks, special characters, line ends.
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> inputSpellings(const pptest::Run &r) {
  std::vector<std::string> v;
  for (const auto &t : r.toks)
    v.push_back(t.text);
  return v;
}

std::string everyInputConstruct() {
  std::string s;
  for (int i = 0; i < 300; ++i) {
    s += "?\?=define M" + std::to_string(i) + "(a) a ## _x ?\?/\n + 1\r\n";
    s += "int v" + std::to_string(i) + " = M" + std::to_string(i) +
         "(y) /* comment\n over lines */ + 'c' + \"a long string literal ?\?( text\";\n";
    s += "x = 0x1234abcdL + 1.5e+10 + sp\\  \nlice + L\"wide\"; // line comment\n";
  }
  return s;
}

TEST(PpInputTest, LeadingBlanksDoNotChangeTheTokens) {
  std::string text = everyInputConstruct();
  pptest::Run base = pptest::runText(text);
  ASSERT_GT(base.toks.size(), 1000u);
  for (int blanks = 1; blanks < 64; blanks += 7) {
    pptest::Run r = pptest::runText(std::string(static_cast<size_t>(blanks), ' ') + text);
    EXPECT_EQ(inputSpellings(r), inputSpellings(base)) << blanks;
    EXPECT_EQ(r.numbers(), base.numbers());
  }
}

TEST(PpInputTest, SpecialCharacters) {
  struct Case {
    std::string source;
    const char *tokens;
  } cases[] = {
      {"a\r\nb\r\n", "a b"},
      {"?\?=define X 1\nX\n", "1"},
      {"x ??"
       "=",
       "x #"},
      {"ab\\  \ncd\n", "abcd"},
      {"a\x1a b\n", "a \x1a b"},
      {"a\n\x1a\n\n  \n", "a"},
      {"\"\xeb\"\n", "\"\xeb\""},
      {"a /* x /* y */ b\n", "a b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(pptest::runText(c.source).spelled(), c.tokens) << c.source;
  EXPECT_EQ(pptest::runText("a /* x /* y */ b\n").numbers(), std::vector<int>{4});
  EXPECT_EQ(pptest::runText("a /* open\n").numbers(), std::vector<int>{25});
  EXPECT_EQ(pptest::runText("\"abc\nx\n").numbers(), std::vector<int>{118});
}

// The longest punctuator is taken, written without spaces between them too.
TEST(PpInputTest, PunctuatorsWithoutSpaces) {
  struct Case {
    const char *source;
    const char *tokens;
  } cases[] = {
      {"a...b<<=c>>=d->e++f--g\n", "a ... b <<= c >>= d -> e ++ f -- g"},
      {"a<<b>>c<=d>=e==f!=g&&h||i\n", "a << b >> c <= d >= e == f != g && h || i"},
      {"a*=b/=c%=d+=e-=f&=g^=h|=i##j\n", "a *= b /= c %= d += e -= f &= g ^= h |= i ## j"},
      {"a..b<<<=c>>>=d-->e+++f===g\n", "a . . b << <= c >> >= d -- > e ++ + f == = g"},
      {"a!b~c?d:e;f,g[h]i{j}k(l)m^n#o<p>q%r/s\n",
       "a ! b ~ c ? d : e ; f , g [ h ] i { j } k ( l ) m ^ n # o < p > q % r / s"},
      {"a<\n", "a <"},
      {"a..\n", "a . ."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(pptest::runText(c.source).spelled(), c.tokens) << c.source;
}

TEST(PpInputTest, FileEndingInCrLfAtAChunkBoundary) {
  std::string text(4094, ' ');
  text[0] = 'a';
  text += "\r\n";
  ASSERT_EQ(text.size(), 4096u);
  std::string path = pptest::tempDir() + "/crlf4096.c";
  pptest::writeFile(path, text);
  EXPECT_EQ(pptest::runFile(path).spelled(), "a");
}

TEST(PpInputTest, TabColumns) {
  orx::pp::PpOptions o;
  o.tabWidth = 8;
  pptest::Run r = pptest::runText("ab\tc\n", o);
  ASSERT_EQ(r.toks.size(), 2u);
  EXPECT_EQ(r.toks[1].column, 9u); // the tab at column 3 moves to column 9
  pptest::Run lines = pptest::runText("a\n\n  b /* x\n y */ c\n");
  ASSERT_EQ(lines.toks.size(), 3u);
  EXPECT_EQ(lines.toks[1].line, 3u);
  EXPECT_EQ(lines.toks[1].column, 3u);
  EXPECT_EQ(lines.toks[2].line, 4u);
}

// Every token's line and column against a count over the text as written: lines without a tab,
// tabs early and late in lines longer than the search for one, short lines after long ones,
// comments across lines.
TEST(PpInputTest, ColumnsFollowTheTextOnEveryLine) {
  struct Expected {
    uint32_t line, column;
  };
  std::string text;
  std::vector<Expected> want;
  uint32_t line = 1;
  uint32_t column = 1; // of the next character
  auto put = [&](const std::string &chars) {
    for (char c : chars) {
      text.push_back(c);
      if (c == '\n') {
        ++line;
        column = 1;
      } else {
        column = c == '\t' ? ((column - 1) / 8 + 1) * 8 + 1 : column + 1;
      }
    }
  };
  auto token = [&](const std::string &spelling) {
    want.push_back({line, column});
    put(spelling);
  };
  const char *const gaps[] = {" ", "\t", "  \t ", "", " /* c */ ", "\t/* a\n\t b */\t", "\n",
                              "\n\n\t", " // end\n"};
  for (int i = 0; i < 3000; ++i) {
    token(i % 3 == 0 ? "x" + std::to_string(i) : i % 3 == 1 ? std::to_string(i) : "+=");
    const int length = i % 97 == 96 ? 150 : 1; // now and then a line of some 300 characters
    for (int k = 0; k < length; ++k) {
      token(";");
      put(k % 13 == 12 ? "\t" : " ");
    }
    // The first lines without a tab, so that the search for one reaches far.
    put(i < 40 ? (i % 4 == 3 ? "\n" : " ") : gaps[(i * 7) % std::size(gaps)]);
  }
  orx::pp::PpOptions o;
  o.tabWidth = 8;
  pptest::Run r = pptest::runText(text, o);
  ASSERT_EQ(r.toks.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(r.toks[i].line, want[i].line) << i;
    ASSERT_EQ(r.toks[i].column, want[i].column) << i << " " << r.toks[i].text.view();
  }
}

} // namespace
