// The scanner: text to token codes, values and rejections.
#include "cob_eval.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// Source text is turned into a line of token codes, with the value or spelling in brackets for
// tokens that carry one, and compared with expected lines. The reading stops at the end token 128,
// at a rejection 156 or at the unclosed comment 131. Which bytes count as double-byte characters
// depends on a replaceable query for the code set, shared by the whole process, so the tests that
// rely on it set the query and then reset the scanner's tables before they scan.
std::string tokens(const std::string &text) {
  CobScanner scanner(text);
  std::string out;
  // The bound ends the loop even if the scanner delivers none of the ending codes.
  for (int i = 0; i < 64; ++i) {
    const CobToken t = scanner.next();
    if (!out.empty())
      out += " ";
    out += std::to_string(t.code);
    // Literals show their decoded value, so a doubled quote appears once and H'1f' appears as
    // 0000001F. Names and numbers below show the token's source instead.
    if (t.code == 158 || t.code == 159 || t.code == 162 || t.code == 157)
      out += "[" + t.value + "]";
    else if (t.code == 164 || t.code == 165 || t.code == 167 || t.code == 122 || t.code == 123)
      out += "[" + t.source + "]";
    if (t.code == 128 || t.code == 156 || t.code == 131)
      break;
  }
  return out;
}

struct Row {
  const char *text;
  const char *expected;
};

class CobScannerTest : public ::testing::TestWithParam<Row> {};

TEST_P(CobScannerTest, Tokens) {
  cob_code_set_query = [] { return std::string("UTF-8"); };
  cob_reset_scanner_tables();
  EXPECT_EQ(tokens(GetParam().text), GetParam().expected) << GetParam().text;
}

// A hyphen inside a word makes a name, so 1-2 is one token while 5 -1 is two. A point followed by
// nothing is a separate period, but 1.E5 is one number. Names may have 30 characters and are
// refused at 31, and H literals hold one to eight hexadecimal digits, whereas the digits of an X
// literal pass unchecked here.
const Row rows[] = {
    // Every token the scanner delivers.
    {". : ; ( ) , = > >= < <= ? * ** + - / ! :>",
     "101 102 103 104 105 106 107 108 109 110 111 113 114 115 116 117 118 119 120 128"},
    {"+12 -7", "122[+12] 123[-7] 128"},
    {"H'1f'", "157[0000001F] 128"},
    {"'IT''S'", "158[IT'S] 128"},
    {"\"a b\"", "158[a b] 128"},
    {"X'0A1B'", "159[0A1B] 128"},
    {"ws-total-1", "164[WS-TOTAL-1] 128"},
    {"1234", "165[1234] 128"},
    {"12.5", "167[12.5] 128"},
    // Names and numbers.
    {"1-2", "164[1-2] 128"},
    {"12-34", "164[12-34] 128"},
    {"a--b", "164[A--B] 128"},
    {"ws-total-", "156"},
    {"a-", "156"},
    {"5-)", "156"},
    {"12E5", "164[12E5] 128"},
    {"12.", "165[12] 101 128"},
    {".5", "167[.5] 128"},
    {"-1.5E-3", "167[-1.5E-3] 128"},
    {"1.E5", "167[1.E5] 128"},
    {"+.5", "167[+.5] 128"},
    {"1.5E", "156"},
    {"1.5Ex", "156"},
    {"A-1", "164[A-1] 128"},
    {"5 -1", "165[5] 123[-1] 128"},
    {"a>=b", "164[A] 109 164[B] 128"},
    {"a> =b", "164[A] 108 107 164[B] 128"},
    {"/* note */ x", "164[X] 128"},
    {"/* note x", "131"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "164[ABCDEFGHIJKLMNOPQRSTUVWXYZ1234] 128"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "156"},
    {"accept filler zeros", "164[ACCEPT] 164[FILLER] 164[ZEROS] 128"},
    // Literal forms.
    {"x'zz'", "159[zz] 128"},
    {"'open", "156"},
    {"X'0A", "156"},
    {"H''", "156"},
    {"H'123456789'", "156"},
    {"H'1G'", "156"},
    {"G'AB'", "156"},
    {"ZX HN", "164[ZX] 164[HN] 128"},
    {"#", "156"},
    {"a\r\nb", "164[A] 164[B] 128"},
    {"", "128"},
};

INSTANTIATE_TEST_SUITE_P(Table, CobScannerTest, ::testing::ValuesIn(rows));

TEST(CobScannerZero, ZStringEndsWithAZeroByte) {
  const std::string text = "Z'A''B'";
  CobScanner scanner(text);
  const CobToken t = scanner.next();
  EXPECT_EQ(t.code, 158);
  // The explicit length 4 keeps the closing zero byte, which a string built from the bare literal
  // would lose.
  EXPECT_EQ(t.value, std::string("A'B\0", 4));
}

TEST(CobScannerEnd, EndTokenOnEveryFurtherCall) {
  const std::string text = "A";
  CobScanner scanner(text);
  EXPECT_EQ(scanner.next().code, 164);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(scanner.next().code, 128);
}

TEST(CobScannerCodeSet, DoubleByteCharacters) {
  // The literal is split because a B directly after \xA0 would be read as a further hexadecimal
  // digit of the escape.
  const std::string name = "A\x82\xA0"
                           "B";
  cob_code_set_query = [] { return std::string("ORX-932"); };
  cob_reset_scanner_tables();
  EXPECT_EQ(tokens(name), "164[" + name + "] 128");
  EXPECT_EQ(tokens("G'\x82\xA0\x82\xA1'"), "162[\x82\xA0\x82\xA1] 128");
  // The single-byte x after a complete pair makes the G literal invalid.
  EXPECT_EQ(tokens("G'\x82\xA0x'"), "156");
  // Every high byte is a double-byte character byte in the EUC sets.
  cob_code_set_query = [] { return std::string("ORX-eucJP"); };
  cob_reset_scanner_tables();
  EXPECT_EQ(tokens("A\xA4\xA2"), "164[A\xA4\xA2] 128");
  // The last byte has no second half, so the name ends before it and the byte is rejected by
  // itself.
  EXPECT_EQ(tokens("A\x8E"), "164[A] 156");
  // A single-byte set reads the pair as two bytes that begin no token.
  cob_code_set_query = [] { return std::string("UTF-8"); };
  cob_reset_scanner_tables();
  EXPECT_EQ(tokens(name), "164[A] 156");
}

TEST(CobScannerCodeSet, ProcessLocaleStaysAsItWas) {
  // Copied into a string because later setlocale calls may overwrite the returned text. The
  // environment value below is copied for the same reason before setenv changes it.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char *saved = std::getenv("LC_ALL");
  const std::string saved_text = saved == nullptr ? "" : saved;
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(cob_process_code_set(), "UTF-8");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  setenv("LC_ALL", saved_text.c_str(), 1);
  EXPECT_EQ(cob_process_code_set(), "ANSI_X3.4-1968");
}

} // namespace
