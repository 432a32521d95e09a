// The procedure tokenizer over records read by the real driver.
#include "macro_driver.h"
#include "macro_procedure_tokens.h"
#include "macro_run.h"
#include "macro_storage.h"
#include "started_run.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// A token flattened to what the tests compare, so that a whole stream can be checked with one ==.
struct TokenRow {
  int code;
  int subcode;
  std::string text; // identifier or keyword, string or raw text
  int32_t value;
  bool operator==(const TokenRow &) const = default;
};

// Lets a failed comparison print the rows in readable form.
std::ostream &operator<<(std::ostream &out, const TokenRow &t) {
  return out << "{" << t.code << "," << t.subcode << ",'" << t.text << "'," << t.value << "}";
}

// Starts a real run over the given records and collects what ZAMKDTOK delivers up to the end of
// input. Messages reported on the way are kept in numbers_, so they belong to the latest tokens()
// call.
class ProcedureTokenizer : public pp::macro::test::StartedRun {
protected:
  // Options and source must be set before start(). The modes callback runs once the input has been
  // opened for reading and before the first token, so its settings hold for the whole stream.
  std::vector<TokenRow> tokens(std::vector<std::string> records, const std::string &options = "",
                               const std::function<void(PROCEDURE_TOKEN &)> &modes = {}) {
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(records));
    start();
    ZAMKREAD();
    ZAMKRDPT();
    PROCEDURE_TOKEN &t = state_.procedure_token;
    t.pending = -1;
    if (modes)
      modes(t);
    std::vector<TokenRow> out;
    // The limit stops a tokenizer that never reaches the end. Such a stream lacks the closing row
    // and fails its comparison.
    for (int n = 0; n < 200; ++n) {
      ZAMKDTOK();
      std::string text;
      // Strings and raw text lie in a table, words in the token itself. A keyword is told from a
      // symbol by a spelling that begins with a capital letter; symbols get an empty text.
      if (t.code == PK_STRING || t.code == PK_RAW_TEXT)
        text.assign(reinterpret_cast<const char *>(ZAMKUTR(t.string_table, 0)),
                    static_cast<size_t>(t.string_length));
      else if (t.code == PK_IDENTIFIER || t.code == PK_ERROR ||
               (t.index != 0 && std::isupper(static_cast<unsigned char>(
                                    pp::macro::procedureToken(t.index).spelling[0]))))
        text.assign(t.word, static_cast<size_t>(t.length));
      // Only numbers keep their value, so whatever that field holds for other tokens cannot upset
      // a comparison.
      out.push_back({t.code, t.subcode, text, t.code == PK_NUMBER ? t.value : 0});
      // The loop stands in for the parser here: clearing raw_taken after INCLUDE lets the next
      // call deliver the raw text, and the semicolon, code 20, ends raw mode.
      if (t.code == PK_INCLUDE)
        t.raw_taken = 0;
      if (t.code == 20)
        t.raw_mode = 0;
      if (t.code == PK_END_OF_INPUT)
        break;
    }
    numbers_ = reported();
    return out;
  }
  std::vector<int32_t> numbers_;
};

using Tokens = std::vector<TokenRow>;
const TokenRow kEnd{PK_END_OF_INPUT, 0, "", 0};

TEST_F(ProcedureTokenizer, NumbersWithTheirSuffixes) {
  // X marks hexadecimal, so 0FFX is 15 * 16 + 15 = 255. K multiplies by 1024, so 4K is 4096.
  EXPECT_EQ(tokens({" 0FFX 4K 12"}),
            (Tokens{{61, 0, "", 255}, {61, 0, "", 4096}, {61, 0, "", 12}, kEnd}));
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(ProcedureTokenizer, InvalidConstantsAreErrorTokens) {
  // Each bad constant stays one token with its full spelling and gives one message, and reading
  // goes on behind it.
  EXPECT_EQ(tokens({" 1A 101B"}), (Tokens{{63, 0, "1A", 0}, {63, 0, "101B", 0}, kEnd}));
  EXPECT_EQ(numbers_, (std::vector<int32_t>{9003, 9003}));
}

TEST_F(ProcedureTokenizer, InvalidConstantUnderFixedBinaryGives8612) {
  // The option alone changes the message from 9003 to 8612. The tokens are not looked at.
  tokens({" 1A"}, "FIXED(BIN)");
  EXPECT_EQ(numbers_, std::vector<int32_t>{8612});
}

TEST_F(ProcedureTokenizer, StringsDoubledMarksAndForms) {
  // A doubled mark stands for one, with either kind of quote. 'C1'X becomes the single byte C1,
  // but B after a double-quoted string is no suffix and comes out as an identifier.
  const Tokens t = tokens({" 'It''s' \"A\"\"B\" 'C1'X \"C1\"B"});
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], (TokenRow{62, 0, "It's", 0}));
  EXPECT_EQ(t[1], (TokenRow{62, 0, "A\"B", 0}));
  EXPECT_EQ(t[2], (TokenRow{62, 0, "\xC1", 0}));
  EXPECT_EQ(t[3], (TokenRow{62, 0, "C1", 0}));
  EXPECT_EQ(t[4], (TokenRow{60, 0, "B", 0}));
}

TEST_F(ProcedureTokenizer, ABlankEndsASymbol) {
  // "<=" is one symbol with code 4 and subcode 2, while "< =" gives 4 and then 23. Lower-case
  // names come back in capitals.
  EXPECT_EQ(tokens({" A<=B A< =B a||b"}), (Tokens{{60, 0, "A", 0},
                                                  {4, 2, "", 0},
                                                  {60, 0, "B", 0},
                                                  {60, 0, "A", 0},
                                                  {4, 0, "", 0},
                                                  {23, 0, "", 0},
                                                  {60, 0, "B", 0},
                                                  {60, 0, "A", 0},
                                                  {29, 0, "", 0},
                                                  {60, 0, "B", 0},
                                                  kEnd}));
}

TEST_F(ProcedureTokenizer, KeywordSpellingsCommentsAndStrayCharacters) {
  // A word cannot cross a record, so no word of a record reaches 101 letters.
  const Tokens t = tokens({" PROC act Procedure /* c", " */ " + std::string(60, 'W') + " @X"});
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], (TokenRow{15, 1, "PROC", 0}));
  EXPECT_EQ(t[1], (TokenRow{10, 1, "ACT", 0}));
  EXPECT_EQ(t[2], (TokenRow{15, 2, "PROCEDURE", 0}));
  EXPECT_EQ(t[3], (TokenRow{60, 0, std::string(60, 'W'), 0}));
  EXPECT_EQ(t[4], (TokenRow{60, 0, "X", 0}));
  EXPECT_EQ(numbers_, (std::vector<int32_t>{8611}));
}

TEST_F(ProcedureTokenizer, IncludeTakesItsRawText) {
  // The comment is cut out but the blanks on both sides stay, which makes two before B. Blanks
  // ahead of the semicolon are dropped. An INCLUDE with nothing before its semicolon gives no raw
  // text token.
  EXPECT_EQ(tokens({" INCLUDE A, /* c */ B  ; INCLUDE;"}), (Tokens{{35, 0, "INCLUDE", 0},
                                                                   {65, 0, "A,  B", 0},
                                                                   {20, 0, "", 0},
                                                                   {35, 0, "INCLUDE", 0},
                                                                   {20, 0, "", 0},
                                                                   kEnd}));
}

TEST_F(ProcedureTokenizer, MacroKeywordFirstWhenTheDefinitionReadIt) {
  // The MACRO token comes from the flag, not from the record, and precedes the parenthesis.
  const Tokens t = tokens({" (X)"}, "", [](PROCEDURE_TOKEN &m) { m.macro_first = 1; });
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], (TokenRow{15, 0, "MACRO", 0}));
  EXPECT_EQ(t[1], (TokenRow{19, 0, "", 0}));
}

TEST_F(ProcedureTokenizer, LineModeEndsEveryRecordAfterTheHeadersLine) {
  const Tokens t =
      tokens({" A", " B C", " D ||", " E"}, "", [](PROCEDURE_TOKEN &m) { m.line_mode = 1; });
  std::vector<int> codes;
  for (const TokenRow &k : t)
    codes.push_back(k.code);
  // Code 64 is the end of a line. None follows A, the header's line, and none follows "||", which
  // carries its line on into the next record; they come after C and E.
  EXPECT_EQ(codes, (std::vector<int>{60, 60, 60, 64, 60, 29, 60, 64, 1}));
}

TEST_F(ProcedureTokenizer, StringOrCommentAcrossALineEndInLineMode) {
  const Tokens t =
      tokens({" H", " 'OPEN", " /* OPEN", " X"}, "", [](PROCEDURE_TOKEN &m) { m.line_mode = 1; });
  std::vector<int> codes;
  for (const TokenRow &k : t)
    codes.push_back(k.code);
  // An open string or comment is dropped at the end of its record, leaving just the line end, code
  // 64, and one message. X is then read normally.
  EXPECT_EQ(codes, (std::vector<int>{60, 64, 64, 60, 64, 1}));
  EXPECT_EQ(numbers_, (std::vector<int32_t>{8757, 8739}));
}

TEST_F(ProcedureTokenizer, InputEndingInAStringGives9047) {
  // Outside line mode the string runs on past its record. When the input ends no string token is
  // delivered, only the end.
  EXPECT_EQ(tokens({" 'OPEN"}), (Tokens{kEnd}));
  EXPECT_EQ(numbers_, std::vector<int32_t>{9047});
}

} // namespace

namespace {

TEST_F(ProcedureTokenizer, IncludeRawTextKeepsOneBlank) {
  const Tokens t = tokens({" INCLUDE A, B;"});
  ASSERT_GE(t.size(), 2u);
  // The blank after the comma belongs to the text, while the one between INCLUDE and A does not.
  EXPECT_EQ(t[1], (TokenRow{65, 0, "A, B", 0}));
}

} // namespace
