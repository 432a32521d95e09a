// The lexer: token forms, kinds, values, messages and the token ring.
#include "nmac_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace nmac::test {
namespace {

// Runs the lexer over small sources and checks the kinds, values, texts, positions and messages it
// gives. lex() starts a run, sets the cursor to the first record and calls ORXNLXB until LEX_EOF,
// copying each token into this struct because the ring entry behind the returned pointer is used
// again. One table fixes kinds and messages together, and single tests look at values, names,
// record splits and number attributes. The ring test calls ORXNLXB itself to watch the entries,
// and the last test compares 10000 random integers with strtoll.
struct Lexed {
  int16_t kind;
  int16_t value;
  std::string text;
  std::string string_value;
  LexArith arith;
  uint32_t natural;
  int32_t position;
};

// The text is a 16-bit length followed by that many bytes, so p + 1 steps over the length. Using
// the length keeps zero bytes in the value. A null pointer gives an empty string, so absent and
// empty look the same to a test.
std::string prefixed(const int16_t *p) {
  return p ? std::string(reinterpret_cast<const char *>(p + 1), static_cast<size_t>(*p)) : "";
}

class LexerTest : public RunFixture {
protected:
  void TearDown() override {
    if (started_)
      finish();
  }
  // Every token of SOURCE up to and including LEX_EOF.
  std::vector<Lexed> lex(std::vector<std::string> source) {
    compiler.setSource(std::move(source));
    start();
    started_ = true;
    READ_UNIT();
    run().unit->cursor = run().unit->first;
    std::vector<Lexed> tokens;
    // The bound stops a lexer that never reaches LEX_EOF. It must stay above the longest source
    // used, which is 10001 tokens in the strtoll test.
    for (int i = 0; i < 20000; ++i) {
      const LEX_TOKEN *t = ORXNLXB();
      // Without this the ring would fill after kRingEntries calls and the lexer would answer
      // LEX_IN_ERROR.
      run().ring_current = 0; // all look-ahead consumed
      tokens.push_back({t->kind, t->value, prefixed(t->text), prefixed(t->string_value), t->arith,
                        t->natural, t->position});
      if (t->kind == LEX_EOF)
        break;
    }
    return tokens;
  }
  static std::vector<int16_t> kinds(const std::vector<Lexed> &tokens) {
    std::vector<int16_t> k;
    for (const auto &t : tokens)
      k.push_back(t.kind);
    return k;
  }
  bool started_ = false;
};

struct KindCase {
  std::string source;
  std::vector<int16_t> kinds;
  // Compared in the order queued: 'G'X must give 3551 before 3628.
  std::vector<int32_t> messages;
};

TEST(LexerTable, KindsAndMessages) {
  const std::vector<KindCase> cases = {
      {" A+=1", {LEX_IDENTIFIER, LEX_PLUS_EQUALS, LEX_INTEGER, LEX_EOF}, {}},
      {" 2147483647", {LEX_INTEGER, LEX_EOF}, {}},
      {" 2147483648", {LEX_REAL, LEX_EOF}, {}},
      {" 1234567890123456", {LEX_REAL, LEX_EOF}, {3921}},
      {" 'ABC'X", {LEX_STRING, LEX_EOF}, {3628}},
      {" 'G'X", {LEX_STRING, LEX_EOF}, {3551, 3628}},
      {" ABC'X'", {LEX_IDENTIFIER, LEX_STRING, LEX_EOF}, {3255}},
      {" ABC 'X'", {LEX_IDENTIFIER, LEX_STRING, LEX_EOF}, {}},
      {" 'X'Y", {LEX_STRING, LEX_IDENTIFIER, LEX_EOF}, {3255}},
      {" /* a /* b */ c */", {LEX_IDENTIFIER, LEX_STAR, LEX_SLASH, LEX_EOF}, {}},
      {" /* open", {LEX_EOF}, {3960}},
      {" 'AB", {LEX_EOF}, {3961}},
      {" (: :) :: => >= <= <>",
       {LEX_LPAREN_COLON, LEX_COLON_RPAREN, LEX_DBL_COLON, LEX_EQUALS_GT, LEX_GE, LEX_LE, LEX_LT_GT,
        LEX_EOF},
       {}},
      {" ^> ^< ^= ^ | || |= ||=",
       {LEX_LE, LEX_GE, LEX_NE, LEX_NOT, LEX_VRULE, LEX_DBL_VRULE, LEX_VRULE_EQUALS,
        LEX_DBL_VRULE_EQUALS, LEX_EOF},
       {}},
      {" & &= -> -= - ** *= **= * /= / .",
       {LEX_AND, LEX_AND_EQUALS, LEX_LCTR, LEX_MINUS_EQUALS, LEX_MINUS, LEX_DBL_STAR,
        LEX_STAR_EQUALS, LEX_DBL_STAR_EQUALS, LEX_STAR, LEX_SLASH_EQUALS, LEX_SLASH, LEX_PERIOD,
        LEX_EOF},
       {}},
      {" ( ) , ; % : = > <",
       {LEX_LPAREN, LEX_RPAREN, LEX_COMMA, LEX_SEMICOLON, LEX_PERCENT, LEX_COLON, LEX_EQUALS,
        LEX_GT, LEX_LT, LEX_EOF},
       {}},
      {" A ? B", {LEX_IDENTIFIER, LEX_IDENTIFIER, LEX_EOF}, {3550}},
      {" A != B", {LEX_IDENTIFIER, LEX_NE, LEX_IDENTIFIER, LEX_EOF}, {3557}},
      {" A ## B", {LEX_IDENTIFIER, LEX_DBL_VRULE, LEX_IDENTIFIER, LEX_EOF}, {3556}},
      {" 1.5 .5 1.", {LEX_REAL, LEX_REAL, LEX_REAL, LEX_EOF}, {}},
      {" 1E5 1E+5 1.5E-3 1E", {LEX_REAL, LEX_REAL, LEX_REAL, LEX_REAL, LEX_EOF}, {3522}},
      {" 3I 2.5I", {LEX_IMAG, LEX_IMAG, LEX_EOF}, {}},
      {" 101B 121B", {LEX_REAL, LEX_REAL, LEX_EOF}, {3548}},
      {" 1_0", {LEX_INTEGER, LEX_EOF}, {3652}},
      {" _A", {LEX_IDENTIFIER, LEX_EOF}, {3553}},
      {" '1010'B '7'B3 'F'B4 'A'BX",
       {LEX_BIT_STR, LEX_BIT_STR, LEX_BIT_STR, LEX_BIT_STR, LEX_EOF},
       {}},
      {" '12'B", {LEX_BIT_STR, LEX_EOF}, {3549}},
      {" '8'B3", {LEX_BIT_STR, LEX_EOF}, {3519}},
      {" 'FF'XN", {LEX_NATURAL, LEX_EOF}, {3654}},
      {" 'AB'G", {LEX_GRAPHIC_STR, LEX_EOF}, {3977}},
  };
  for (const auto &c : cases) {
    // The local struct supplies the TestBody that googletest requires and opens the protected
    // members, so that a plain TEST can run a fresh fixture for each row.
    struct Probe : LexerTest {
      void TestBody() override {}
      using LexerTest::kinds;
      using LexerTest::lex;
      using LexerTest::SetUp;
      using LexerTest::TearDown;
      using RunFixture::queued;
    } t;
    t.SetUp();
    const auto tokens = t.lex({c.source});
    EXPECT_EQ(Probe::kinds(tokens), c.kinds) << c.source;
    EXPECT_EQ(t.queued(), c.messages) << c.source;
    t.TearDown();
  }
}

TEST_F(LexerTest, StringValues) {
  const auto tokens = lex({" 'AB'X 'IT''S' \"Q\"\"\" 'FF'XN '1010'B '7'B3"});
  // Six literals and the LEX_EOF. The check comes before the indexing below, which would otherwise
  // read past the end.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0].string_value, "\xAB");
  EXPECT_EQ(tokens[0].value, 1);
  EXPECT_EQ(tokens[1].string_value, "IT'S");
  EXPECT_EQ(tokens[1].value, 4);
  // The text keeps the quotes and the doubled apostrophe as written, while the string value has
  // them resolved: 8 characters against 4.
  EXPECT_EQ(tokens[1].text, "'IT''S'");
  EXPECT_EQ(tokens[2].string_value, "Q\"");
  EXPECT_EQ(tokens[3].natural, 0xFFu);
  EXPECT_EQ(tokens[3].value, 4);
  // For bit strings the value counts bits and the bytes are filled from the left: 1010 becomes
  // 1010 0000, or A0, and the octal digit 7 becomes 111 and then 1110 0000, or E0.
  EXPECT_EQ(tokens[4].value, 4);
  EXPECT_EQ(tokens[4].string_value, "\xA0");
  EXPECT_EQ(tokens[5].value, 3);
  EXPECT_EQ(tokens[5].string_value, "\xE0");
  EXPECT_EQ(queued(), std::vector<int32_t>{3654});
}

TEST_F(LexerTest, KeywordsAndNames) {
  // Case is folded to upper in the text, and an abbreviation keeps its own spelling there: dcl
  // gives the text DCL but the same value as DECLARE.
  const auto tokens = lex({" dcl DECLARE Activate " + std::string(32, 'A') + " END"});
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].value, VOC_DECLARE);
  EXPECT_EQ(tokens[0].text, "DCL");
  EXPECT_EQ(tokens[1].value, VOC_DECLARE);
  EXPECT_EQ(tokens[1].text, "DECLARE");
  EXPECT_EQ(tokens[2].value, VOC_ACTIVATE);
  EXPECT_EQ(tokens[3].value, VOC_NONE_SUCH);
  EXPECT_EQ(tokens[3].text, std::string(32, 'A'));
  EXPECT_EQ(tokens[4].value, VOC_END);
  EXPECT_EQ(KEYWORD_LOOKUP(std::string(32, 'A').data(), 32), VOC_NONE_SUCH);
  EXPECT_EQ(KEYWORD_LOOKUP("PROC", 4), VOC_PROCEDURE);
  EXPECT_EQ(KEYWORD_LOOKUP("OTHER", 5), VOC_OTHERWISE);
  EXPECT_EQ(KEYWORD_LOOKUP("DIM", 3), VOC_DIM);
}

TEST_F(LexerTest, LongNamesAreShortened) {
  // Set before lex(), which lexes the whole source in one call.
  compiler.options().identifier_length = 4;
  const auto tokens = lex({" ABCDEFG"});
  // The first two and the last two characters are kept: ABCDEFG becomes AB and FG.
  EXPECT_EQ(tokens[0].text, "ABFG");
  EXPECT_EQ(queued(), std::vector<int32_t>{3546});
}

TEST_F(LexerTest, IdentifierSplitAcrossRecordsAndPositions) {
  // With the margin at 4, " ABC" and " 'XY" fill their records to the last column, so the name and
  // the string run on into the next record. The blank in column 1 does not count, or the string
  // would be "XY Z".
  compiler.options().right_margin = 4;
  const auto tokens = lex({" ABC", " DE ", " 'XY", " Z' "});
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].text, "ABCDE");
  // A token split over two records has the position of the record it starts in: 1 for the name and
  // 3 for the string.
  EXPECT_EQ(tokens[0].position, makePosition(0, 1));
  EXPECT_EQ(tokens[1].position, makePosition(0, 3));
  EXPECT_EQ(tokens[1].string_value, "XYZ");
  EXPECT_EQ(queued(), std::vector<int32_t>{3021});
}

// There is no double-byte conversion table: a pair is one invalid character.
TEST_F(LexerTest, DoubleBytePairIsAnInvalidCharacter) {
  uint8_t classes[256] = {};
  // Class 8 makes this byte the first of a pair. The 0x41 after it would be the letter A if read
  // alone, but it goes with the pair, so B is the first token.
  classes[0x8E] = 8;
  compiler.options().class_table = classes;
  const auto tokens = lex({" \x8E\x41 B"});
  EXPECT_EQ(kinds(tokens), (std::vector<int16_t>{LEX_IDENTIFIER, LEX_EOF}));
  EXPECT_EQ(tokens[0].text, "B");
  EXPECT_EQ(queued(), std::vector<int32_t>{3550});
}

TEST_F(LexerTest, NumberAttributes) {
  const auto tokens = lex({" 12 1.25 101B 1E5 1E5D"});
  EXPECT_EQ(tokens[0].arith.base, 1);
  EXPECT_EQ(tokens[0].arith.precision, 2);
  // The scale is held with 128 added: 12 has no fraction digits and gives 128, while 1.25 has two
  // and gives 130.
  EXPECT_EQ(tokens[0].arith.scale, 128);
  EXPECT_EQ(tokens[1].arith.precision, 3);
  EXPECT_EQ(tokens[1].arith.scale, 130);
  EXPECT_EQ(tokens[2].arith.base, 0);
  EXPECT_EQ(tokens[2].arith.precision, 3);
  EXPECT_EQ(tokens[3].arith.base, 2);
  EXPECT_EQ(tokens[3].arith.precision, 1);
  // The exponent letter D sets the precision to 16, whatever digits are written, where 1E5 has the
  // precision of its one digit.
  EXPECT_EQ(tokens[4].arith.precision, 16);
  EXPECT_EQ(tokens[4].arith.flags & LEX_LONG, LEX_LONG);
  EXPECT_EQ(queued(), std::vector<int32_t>{3651});
}

TEST_F(LexerTest, RingStartsAtEntryOneWhenAllIsConsumed) {
  compiler.setSource({" A B C"});
  start();
  started_ = true;
  READ_UNIT();
  run().unit->cursor = run().unit->first;
  EXPECT_EQ(ORXNLXB(), &run().ring[0]);
  EXPECT_EQ(ORXNLXB(), &run().ring[1]);
  EXPECT_EQ(run().ring_fill, 2);
  // The test plays the parser here by declaring A and B consumed, so C goes into entry 1 again and
  // the fill drops from 2 to 1.
  run().ring_current = 0;
  const LEX_TOKEN *third = ORXNLXB();
  EXPECT_EQ(third, &run().ring[0]);
  EXPECT_EQ(prefixed(third->text), "C");
  EXPECT_EQ(run().ring_fill, 1);
  // A full ring answers LEX_IN_ERROR in entry 1 and reads nothing.
  run().ring_fill = kRingEntries;
  const LEX_TOKEN *full = ORXNLXB();
  EXPECT_EQ(full, &run().ring[0]);
  EXPECT_EQ(full->kind, LEX_IN_ERROR);
  // The refused call has reset the ring by itself, so the next call reads on without any help from
  // the test. A, B and C are gone already, which leaves the end of the input.
  EXPECT_EQ(ORXNLXB()->kind, LEX_EOF);
}

// Oracle: the kind of a digit string and the 3921 limit against strtoll.
TEST_F(LexerTest, IntegerKindsAgreeWithStrtoll) {
  std::mt19937 random(71);
  std::vector<std::string> records;
  std::vector<std::string> numbers;
  for (int i = 0; i < 10000; ++i) {
    const int length = 1 + static_cast<int>(random() % 18);
    // The first digit is 1 to 9, so a number has no leading zeros. At most 18 digits stay below
    // the limit of long long, so strtoll cannot overflow.
    std::string digits(1, static_cast<char>('1' + random() % 9));
    while (static_cast<int>(digits.size()) < length)
      digits += static_cast<char>('0' + random() % 10);
    numbers.push_back(digits);
    records.push_back(" " + digits);
  }
  const auto tokens = lex(records);
  // One number per record gives one token each and the LEX_EOF, so token i belongs to number i.
  ASSERT_EQ(tokens.size(), numbers.size() + 1);
  int over = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const long long value = std::strtoll(numbers[i].c_str(), nullptr, 10);
    const int16_t expected = value <= 2147483647LL ? LEX_INTEGER : LEX_REAL;
    ASSERT_EQ(tokens[i].kind, expected) << numbers[i];
    // Digits past the fifteenth are dropped from the text, and such a number must give exactly one
    // 3921.
    ASSERT_EQ(tokens[i].text, numbers[i].substr(0, 15)) << numbers[i];
    over += numbers[i].size() > 15 ? 1 : 0;
  }
  const auto messages = queued();
  EXPECT_EQ(static_cast<int>(messages.size()), over);
  for (const int32_t number : messages)
    EXPECT_EQ(number, 3921);
}

} // namespace
} // namespace nmac::test
