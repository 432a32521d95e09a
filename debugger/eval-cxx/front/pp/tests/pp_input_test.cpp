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

} // namespace
