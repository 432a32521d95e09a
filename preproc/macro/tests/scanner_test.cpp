// The open-code statement lexer on statements read from the source through the real driver.
#include "macro_dictionary.h"
#include "macro_parse_tables.h"
#include "macro_procedures.h"
#include "macro_scanner.h"
#include "macro_storage.h"
#include "macro_values.h"
#include "started_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// A copy of what one ZAMKELEX call left in the scanner's token. The copy is needed because the
// next call writes its result into the same state_.scanner.token.
struct Token {
  int code;
  std::string text; // name or number text, string contents, raw text
  int32_t value;
  int variant;
};

// Feeds records to ZAMKELEX and gathers the tokens up to end of input. After a normal scan lex()
// leaves the run bound, so a test can still look at state_.scanner; TearDown then ends the run and
// checks that its storage went back.
class StatementLexer : public pp::macro::test::StartedRun {
protected:
  // Lexes RECORDS as one % statement stream until end of input.
  std::vector<Token> lex(std::vector<std::string> records, const std::string &options = "") {
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(records));
    start();
    ZAMKREAD();
    ZAMKRDPT();
    std::vector<Token> out;
    OPEN_CODE_SCANNER &s = state_.scanner;
    try {
      // The bound of 100 keeps a lexer that never reports end of input from hanging the test. The
      // list then lacks its last token and the comparison fails.
      for (int n = 0; n < 100; ++n) {
        // Set again before every call, so that text behind a semicolon still comes as tokens. Left
        // to itself the lexer goes back to open text there and copies it to the output, as the
        // OpenText tests show.
        s.in_statement = 1;
        ZAMKELEX(0);
        const OPEN_CODE_TOKEN &t = s.token;
        std::string text(t.text, static_cast<size_t>(t.length));
        // Strings and raw text have their own pointer and length, so the text taken from t.text is
        // replaced for these two codes. A string token without a pointer is read as an empty
        // string.
        if (t.code == TK_STRING)
          text.assign(t.string_text ? t.string_text : "", static_cast<size_t>(t.string_length));
        if (t.code == TK_RAW_TEXT)
          text.assign(t.raw_text, static_cast<size_t>(t.raw_length));
        out.push_back({t.code, text, t.value, t.variant});
        if (t.code == TK_END_OF_INPUT)
          break;
      }
      // Inside the try because reported() calls ZAMKERPT, which works on the bound run.
      numbers_ = reported();
    } catch (const pp::macro::RunEnded &ended) {
      ended_ = ended.message();
      // A run that ended by exception is closed here and unbound. finish() in TearDown then
      // returns at once, so neither the normal end nor its check for held blocks is applied to
      // this run. The numbers are read straight from the compiler's messages, without another
      // ZAMKERPT.
      pp::macro::endAbruptly(true);
      binding_.reset();
      for (const auto &m : compiler_.messages())
        numbers_.push_back(m.number);
    }
    return out;
  }
  // True if the number is among the messages, whatever else was issued. Tests that allow no other
  // message compare numbers_ as a whole instead.
  bool issued(int32_t number) const {
    return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end();
  }

  std::vector<int32_t> numbers_;
  // The message number carried by RunEnded; it stays 0 when the scan came to its end without that
  // exception.
  int32_t ended_ = 0;
};

std::vector<int> codes(const std::vector<Token> &tokens) {
  std::vector<int> out;
  for (const Token &t : tokens)
    out.push_back(t.code);
  return out;
}

// One constant, the options it is lexed under and what must come out. The value is compared for
// TK_NUMBER alone, so the 0 in the TK_INVALID rows is a filler.
struct NumberCase {
  const char *text;
  const char *options;
  int code;
  int32_t value;
  int32_t message; // 0: none
};

class Numbers : public StatementLexer, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Numbers, ConstantsConvertOrAreFlagged) {
  const NumberCase &c = GetParam();
  // The blank in front fills column 1, which lies outside the margins 2 to 72; without it the
  // first digit would be lost.
  const auto tokens = lex({std::string(" ") + c.text}, c.options);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].code, c.code);
  if (c.code == TK_NUMBER) {
    EXPECT_EQ(tokens[0].value, c.value);
  }
  EXPECT_EQ(tokens[1].code, TK_END_OF_INPUT);
  if (c.message) {
    // Comparing the whole list also proves that the message comes once and alone.
    EXPECT_EQ(numbers_, std::vector<int32_t>{c.message});
  } else {
    EXPECT_TRUE(numbers_.empty());
  }
}

// Suffix X reads the digits as hexadecimal, 1FX = 1 * 16 + 15 = 31, and K multiplies by 1024, 4K =
// 4096. The limits depend on the option: under FIXED(DEC) 99999 is the last value taken, and
// 100000 is still a number token but with value 0 and message 9003. Under FIXED(BIN) 2147483647,
// the largest int32_t, passes and one more gives TK_INVALID.
INSTANTIATE_TEST_SUITE_P(
    Lexer, Numbers,
    ::testing::Values(NumberCase{"007", "", TK_NUMBER, 7, 0}, NumberCase{"0", "", TK_NUMBER, 0, 0},
                      NumberCase{"1FX", "", TK_NUMBER, 31, 0},
                      NumberCase{"4K", "", TK_NUMBER, 4096, 0},
                      NumberCase{"12AB", "", TK_INVALID, 0, 8338},
                      NumberCase{"2KX", "", TK_INVALID, 0, 8338},
                      NumberCase{"3Q", "", TK_INVALID, 0, 8338},
                      NumberCase{"99999", "FIXED(DEC)", TK_NUMBER, 99999, 0},
                      NumberCase{"100000", "FIXED(DEC)", TK_NUMBER, 0, 9003},
                      NumberCase{"2147483647", "FIXED(BIN)", TK_NUMBER, 2147483647, 0},
                      NumberCase{"2147483648", "FIXED(BIN)", TK_INVALID, 0, 8612}),
    [](const ::testing::TestParamInfo<NumberCase> &info) {
      // GoogleTest takes letters, digits and underscores in these names, so "99999" with
      // "FIXED(DEC)" becomes 99999_FIXED_DEC_. The names must differ from each other; here the
      // constants' texts already do.
      std::string name = std::string(info.param.text) + "_" + info.param.options;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

TEST_F(StatementLexer, DoubledApostropheIsOneAndHexSuffixConverts) {
  const auto tokens = lex({" 'IT''S' 'C1'X \"A\"\"B\""});
  // The closing 1 in this and the other code lists is TK_END_OF_INPUT, the token on which lex()
  // stops.
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_STRING, TK_STRING, TK_STRING, 1}));
  EXPECT_EQ(tokens[0].text, "IT'S");
  EXPECT_EQ(tokens[1].text, "\xC1");
  EXPECT_EQ(tokens[2].text, "A\"B");
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(StatementLexer, StringRunsOverRecordsAndASemicolonInItIsFlagged) {
  // The semicolon does not end the string: it stays in the text and costs message 8009. Only the
  // first two characters and the last one are compared, so the test does not settle what lies
  // between them.
  const auto tokens = lex({" 'A;", " B' X"});
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_STRING, TK_IDENTIFIER, 1}));
  // The records join directly: margins 2 to 72 keep the second record's leading blank out.
  EXPECT_EQ(tokens[0].text.substr(0, 2), "A;");
  EXPECT_EQ(tokens[0].text.back(), 'B');
  EXPECT_EQ(numbers_, std::vector<int32_t>{8009});
}

TEST_F(StatementLexer, PercentElseNeedsTheWholeWord) {
  // In %ELSEX and %ELS the percent sign comes as a token of its own, 23, followed by a name. "%
  // else" shows that blanks after the sign and lower case still make the single TK_PERCENT_ELSE.
  const auto tokens = lex({" %ELSEX % else; %ELS"});
  ASSERT_EQ(codes(tokens),
            (std::vector<int>{23, TK_IDENTIFIER, TK_PERCENT_ELSE, 15, 23, TK_IDENTIFIER, 1}));
  EXPECT_EQ(tokens[1].text, "ELSEX");
  EXPECT_EQ(tokens[5].text, "ELS");
}

TEST_F(StatementLexer, KeywordsAndSymbolsCarryCodeAndVariant) {
  const auto tokens = lex({" %DECLARE A CHAR; X <= -1 || Y ^= Z // 2 :: : , (*)&|^"});
  std::vector<std::pair<int, int>> got;
  for (const Token &t : tokens)
    got.emplace_back(t.code, t.variant);
  // Related symbols share a code and differ in the variant: <= is {4, 2} and ^= is {4, 4}. The
  // longer symbol wins where two fit: || is one 24 while | is 20, and :: is one 21 while : is 17.
  // The minus is a token apart from its number, {2, 1} and then {51, 0}.
  const std::vector<std::pair<int, int>> want = {
      {23, 0}, {5, 1},  {50, 0}, {8, 0},  {15, 0}, {50, 0}, {4, 2},  {2, 1},  {51, 0},
      {24, 0}, {50, 0}, {4, 4},  {50, 0}, {3, 1},  {51, 0}, {21, 0}, {17, 0}, {16, 0},
      {14, 0}, {25, 0}, {13, 0}, {19, 0}, {20, 0}, {22, 0}, {1, 0}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(state_.scanner.token.sign_variant, 1); // the last adding operator was a minus
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(StatementLexer, NamesOfHundredCharactersAndLonger) {
  // Margins 2 to 72: the records join directly, so names run on across them.
  const std::string hundred(100, 'N');
  const auto tokens =
      lex({" " + std::string(71, 'N'), " " + std::string(29, 'N') + " " + std::string(41, 'N'),
           " " + std::string(60, 'N')});
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER, 1}));
  EXPECT_EQ(tokens[0].text, hundred);
  EXPECT_EQ(tokens[1].text, hundred); // cut from 101 characters
  // One message for two names: exactly 100 characters pass without it.
  EXPECT_EQ(numbers_, std::vector<int32_t>{8614});
}

TEST_F(StatementLexer, CommentIsABlankBetweenTokens) {
  // A and B have nothing but the comment between them and must not join to AB. The second comment
  // goes on into the next record, and scanning resumes behind its end.
  const auto tokens = lex({" A/* x */B /* over", " records */ C"});
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER, 1}));
  EXPECT_EQ(tokens[2].text, "C");
}

TEST_F(StatementLexer, UnknownCharacterIsSkippedWith8611) {
  // No token stands for the character, and the scan goes on with B. The test further down gives
  // the same character a meaning through the class table.
  const auto tokens = lex({" A ! B"});
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER, 1}));
  EXPECT_EQ(numbers_, std::vector<int32_t>{8611});
}

TEST_F(StatementLexer, IncludeTakesRawTextUpToTheSemicolon) {
  // The lexer turns to raw text by itself after the token 38; no parser takes part here. Blanks
  // inside the text are kept, those before LIB and before the semicolon are dropped, and the
  // semicolon comes as its own token.
  const auto tokens = lex({" %INCLUDE LIB ( MEM )  ; X"});
  ASSERT_EQ(codes(tokens), (std::vector<int>{23, 38, TK_RAW_TEXT, 15, TK_IDENTIFIER, 1}));
  EXPECT_EQ(tokens[2].text, "LIB ( MEM )");
}

TEST_F(StatementLexer, CompilersOrAndNotCharactersReadAsBarAndCaret) {
  uint8_t classes[256] = {};
  // Class 1 makes a character read as the bar and class 2 as the caret. Pairs work as well: !!
  // gives 24 as || does, and ~= gives code 4 with variant 4 as ^= does.
  classes[static_cast<uint8_t>('!')] = 1;
  classes[static_cast<uint8_t>('~')] = 2;
  compiler_.options().class_table = classes;
  const auto tokens = lex({" A ! B !! C ~= D ~ E"});
  ASSERT_EQ(codes(tokens), (std::vector<int>{50, 20, 50, 24, 50, 4, 50, 22, 50, 1}));
  EXPECT_EQ(tokens[5].variant, 4);
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(StatementLexer, ScanLimitStopsInsideTheRecord) {
  compiler_.setSource({" ABC DEF GHI"});
  start();
  ZAMKREAD();
  ZAMKRDPT();
  OPEN_CODE_SCANNER &s = state_.scanner;
  s.in_statement = 1;
  // The argument limits how many characters the call may use up; the 0 passed elsewhere sets no
  // limit. The three calls take 4 + 3 + 1 = 8 characters, "ABC DEF ".
  ZAMKELEX(4); // " ABC" from the cursor at column 2: "ABC" and its blank
  EXPECT_EQ(s.token.code, TK_IDENTIFIER);
  EXPECT_EQ(std::string(s.token.text, 3), "ABC");
  EXPECT_EQ(s.consumed, 4);
  ZAMKELEX(3); // "DEF" and then the limit
  EXPECT_EQ(std::string(s.token.text, static_cast<size_t>(s.token.length)), "DEF");
  ZAMKELEX(1); // a blank only
  // With a limit, this code means that the allowance is used up without a token. GHI is still
  // unread in the record.
  EXPECT_EQ(s.token.code, TK_END_OF_INPUT);
}

TEST_F(StatementLexer, InputEndingInAStringGives9047) {
  const auto tokens = lex({" 'OPEN"});
  // The unclosed string is still delivered as a token before the end of input.
  ASSERT_EQ(codes(tokens), (std::vector<int>{TK_STRING, 1}));
  EXPECT_TRUE(issued(9047));
}

TEST_F(StatementLexer, InputEndingInACommentGives9311AndEndsTheRun) {
  // Unlike the open string, this ends the run by RunEnded, so lex() goes through its catch block
  // and the numbers come from there. The returned tokens are of no interest.
  lex({" A /* open"});
  EXPECT_TRUE(issued(9311));
  EXPECT_NE(ended_, 0);
}

} // namespace

namespace {

// Whole sources through ZAMKELEX: open text goes to the output, statements come as tokens.
class OpenText : public pp::macro::test::StartedRun {
protected:
  std::vector<int> scan(std::vector<std::string> records, const std::string &options = "",
                        const std::function<void()> &prepare = {}) {
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(records));
    start();
    // Runs between the start and the first read: variables need the run's storage to exist, and
    // they must be declared before the first text is scanned.
    if (prepare)
      prepare();
    ZAMKREAD();
    ZAMKRDPT();
    std::vector<int> out;
    for (int n = 0; n < 100; ++n) {
      // in_statement is left alone here, so the lexer itself changes between open text and
      // statements. Open text gives no tokens; it shows up in written().
      ZAMKELEX(0);
      out.push_back(state_.scanner.token.code);
      if (state_.scanner.token.code == TK_END_OF_INPUT)
        break;
    }
    // Must come before finish(), which unbinds the run that the report works on. The second
    // finish(), in TearDown, then finds no binding and does nothing.
    numbers_ = reported();
    finish();
    return out;
  }
  // Output records, trailing blanks dropped, with their lines.
  std::vector<std::pair<int32_t, std::string>> written() const {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const auto &o : compiler_.outputs()) {
      std::string text = o.text;
      // For a record of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // text is erased and the record stays in the list as an empty string.
      text.erase(text.find_last_not_of(' ') + 1);
      out.emplace_back(o.line, text);
    }
    return out;
  }
  std::vector<int32_t> numbers_;
};

using Lines = std::vector<std::pair<int32_t, std::string>>;

TEST_F(OpenText, RecordOfOnlyAStatementMakesNoOutputRecord) {
  EXPECT_EQ(scan({" A = B;", " %X;", "   %Y; %Z;", " C;"}),
            (std::vector<int>{23, 50, 15, 23, 50, 15, 23, 50, 15, 1}));
  // The two records of statements leave no blank records behind, and C keeps its own line number 4
  // instead of moving up to 2.
  EXPECT_EQ(written(), (Lines{{1, " A = B;"}, {4, " C;"}}));
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(OpenText, TextAroundAStatementKeepsItsColumns) {
  EXPECT_EQ(scan({" AB %X; CD"}), (std::vector<int>{23, 50, 15, 1}));
  // The statement's three characters become blanks, 1 + 3 + 1 = 5 between AB and CD, so CD stays
  // in column 9.
  EXPECT_EQ(written(), (Lines{{1, " AB     CD"}}));
}

TEST_F(OpenText, DoublePercentStartsNothingAndPrintsNothing) {
  EXPECT_EQ(scan({" A %%B", " %%X"}), (std::vector<int>{1}));
  // Here the text closes up: both percent signs vanish without blanks in their place, unlike a
  // statement.
  EXPECT_EQ(written(), (Lines{{1, " A B"}, {2, " X"}}));
}

TEST_F(OpenText, PercentInStringsAndCommentsIsText) {
  EXPECT_EQ(scan({" S = 'A%B' /* %C */ \"%D\";"}), (std::vector<int>{1}));
  EXPECT_EQ(written(), (Lines{{1, " S = 'A%B' /* %C */ \"%D\";"}}));
}

TEST_F(OpenText, StatementOverRecordsThenText) {
  // DCL gives the same code 5 as DECLARE. The semicolon in the second record ends the statement,
  // and Y is open text again.
  EXPECT_EQ(scan({" %DCL", " X;", " Y"}), (std::vector<int>{23, 5, 50, 15, 1}));
  EXPECT_EQ(written(), (Lines{{3, " Y"}}));
}

TEST_F(OpenText, InputEndingInAStringGives9047) {
  scan({" S = 'OPEN"});
  EXPECT_EQ(numbers_, std::vector<int32_t>{9047});
  // The text is written as it was read, with no closing quote added.
  EXPECT_EQ(written(), (Lines{{1, " S = 'OPEN"}}));
}

} // namespace

namespace {

using pp::macro::load;
using pp::macro::store;

// Active variables in open text: declared in the open code's dictionary with their values.
class Replacement : public OpenText {
protected:
  // Enters NAME in the dictionary whose table number the pass table holds. ZAMKUDIC leaves the
  // entry's place in the request, and the entry's DE_LOCATION is returned. The value itself starts
  // 2 bytes behind that location, so callers add 2.
  int32_t declare(const std::string &name, uint8_t kind, uint8_t attributes = 0) {
    DICT_REQUEST r{};
    r.table = load<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY));
    r.attributes[0] = kind;
    r.attributes[1] = attributes;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    return load<int32_t>(ZAMKUTR(r.table, r.entry + DE_LOCATION));
  }
  void character(const std::string &name, const std::string &value, uint8_t attributes = 0) {
    const int32_t at = declare(name, DK_CHARACTER, attributes);
    // The characters are handed over by address and not from a variable. An empty value goes the
    // same way with length 0.
    MOVE_REQUEST move{};
    move.options = MO_ADDRESS;
    move.source_address = reinterpret_cast<const uint8_t *>(value.data());
    move.source_length = static_cast<int32_t>(value.size());
    move.target = at + 2;
    ZAMKUCTV(&move);
  }
  void fixed(const std::string &name, int32_t value) {
    const int32_t at = declare(name, DK_FIXED);
    // A fixed value needs no conversion or length, so it is written directly into the activation
    // storage.
    store<int32_t>(ZAMKUTR(state_.activation_storage, at + 2), value);
  }
  // All output text in one string, each record's columns 2 to 72.
  std::string joined() const {
    // A long value is cut at column 72 and goes on in column 2 of the next record; taking these
    // columns puts the pieces back together. Trailing blanks are kept.
    std::string out;
    for (const auto &o : compiler_.outputs())
      out += o.text.substr(1, 71);
    return out;
  }
};

TEST_F(Replacement, FixedValueTakesEightColumnsUnderFixedDecimal) {
  scan({" X = N; Y = M;"}, "", [&] {
    fixed("N", 42);
    fixed("M", -7);
  });
  // Each value is set right in eight columns: six blanks and 42, or six blanks and -7. The seventh
  // blank is the one behind the equals sign in the source.
  EXPECT_EQ(written(), (Lines{{1, " X =       42; Y =       -7;"}}));
  EXPECT_TRUE(numbers_.empty());
}

class BareDigits : public Replacement, public ::testing::WithParamInterface<const char *> {};

TEST_P(BareDigits, FixedValueIsBareDigitsOutsideTheNormalFixedDecimalMode) {
  // The lower case n finds the variable declared as N.
  scan({" X = n; Y = M;"}, GetParam(), [&] {
    fixed("N", 42);
    fixed("M", -7);
  });
  EXPECT_EQ(written(), (Lines{{1, " X = 42; Y = -7;"}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, BareDigits, ::testing::Values("FIXED(BIN)", "DFT(KTW)"));

TEST_F(Replacement, CharacterValueIsRescannedUnlessNoRescan) {
  scan({" A; R; S; E[E]"}, "", [&] {
    character("A", "B");
    character("B", "C");
    character("R", "B", 0x20); // SCAN: active, no rescan
    character("S", "B", 0x10); // NOSCAN: inactive
    character("E", "");
  });
  // A becomes B and, on rescan, C. R also becomes B but stops there. S has a value but is
  // inactive, so its name remains. E is replaced by nothing, which leaves the brackets side by
  // side.
  EXPECT_EQ(written(), (Lines{{1, " C; B; S; []"}}));
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(Replacement, NothingInsideStringsOrCommentsIsReplaced) {
  scan({" 'A' \"A\" /* A */ A 'A"}, "", [&] { character("A", "Q"); });
  // Only the third A stands free and becomes Q. The last one follows an unclosed apostrophe and
  // therefore counts as string text to the end of input.
  EXPECT_EQ(written(), (Lines{{1, " 'A' \"A\" /* A */ Q 'A"}}));
  EXPECT_EQ(numbers_, std::vector<int32_t>{9047});
}

TEST_F(Replacement, PercentInAValueIsText) {
  scan({" A %X;"}, "", [&] { character("A", "B%C"); });
  // The percent sign from the value is printed and starts no statement, while the one in the
  // source does: %X; is blanked and trimmed as trailing blanks.
  EXPECT_EQ(written(), (Lines{{1, " B%C"}}));
}

TEST_F(Replacement, ValueNamingItselfStopsAfter4096Replacements) {
  scan({" X A Y"}, "", [&] { character("A", "A"); });
  // At the limit the name is written as plain text, and the scan goes on with the rest of the
  // record.
  EXPECT_EQ(written(), (Lines{{1, " X A Y"}}));
  EXPECT_EQ(numbers_, std::vector<int32_t>{9044});
}

TEST_F(Replacement, ChainOfReplacementsEndsWithItsPendingText) {
  // A gives "A B": every rescan of A pushes again before B is reached; at the limit the text and
  // the pending " B" of each level are written out.
  scan({" A"}, "", [&] { character("A", "A."); });
  const std::string text = joined();
  EXPECT_EQ(numbers_, std::vector<int32_t>{9044});
  EXPECT_EQ(text.substr(0, 3), "A..");
  // Each replacement of A leaves one more full stop pending behind it, so the count of full stops
  // is the count of replacements made. None may be lost when the scan gives up.
  EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 4097);
}

TEST_F(Replacement, LongValueUsesTheOverflowTable) {
  std::string value;
  for (int i = 0; i < 150; ++i)
    value += "B ";
  // The value has 150 * 2 = 300 characters, and each B in it is replaced in turn while the rest of
  // the value waits.
  scan({" A"}, "", [&] {
    character("A", value);
    character("B", "C");
  });
  const std::string text = joined();
  EXPECT_EQ(std::count(text.begin(), text.end(), 'C'), 150);
  EXPECT_EQ(text.find('B'), std::string::npos);
  // No overflow table is left once the long value has been read to its end.
  EXPECT_EQ(state_.scanner.rescan_overflow, 0);
}

TEST_F(Replacement, ValueOverPendingTextKeepsTheOrderOfBoth) {
  // B's rest stays pending while A's value goes on top of it, across the end of the fixed part
  // into the overflow table.
  std::string value, rest;
  // Every number is different, so a lost, repeated or swapped piece shows up in the comparison. As
  // numbers they are not names and are never replaced themselves.
  for (int i = 0; i < 60; ++i)
    value += std::to_string(1000 + i) + ",";
  for (int i = 0; i < 40; ++i)
    rest += std::to_string(2000 + i) + ",";
  scan({" B"}, "", [&] {
    character("A", value);
    // When A is replaced, ";" and 40 * 5 = 200 characters of B are still pending. The 60 * 5 = 300
    // characters of A's value go on top and must be read first.
    character("B", "A;" + rest);
  });
  const std::string expected = value + ";" + rest;
  const std::string text = joined();
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.find_first_not_of(' ', expected.size()), std::string::npos);
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(Replacement, UnclosedStringInAValueGetsItsQuote) {
  scan({" A B"}, "", [&] {
    character("A", "'X");
    character("B", "Y");
  });
  // The quote is added where the value ends, so the open string does not swallow the source behind
  // it: B is still seen as a name and becomes Y.
  EXPECT_EQ(written(), (Lines{{1, " 'X' Y"}}));
  EXPECT_EQ(numbers_, std::vector<int32_t>{8759});
}

TEST_F(Replacement, NamesRunOnAcrossRecordsAndOverHundredAreNeverReplaced) {
  // Margins 2 to 72: a name at the end of a record goes on in the next one.
  const std::string hundred(100, 'N');
  // The first name has 71 + 29 = 100 characters and matches the variable. The second has 71 + 30 =
  // 101 and must not match by its first hundred; it is printed in full, where a statement's name
  // would be cut. FIXED(BIN) makes the value a bare 5.
  scan({" " + std::string(71, 'N'), " " + std::string(29, 'N') + " X", " " + std::string(71, 'N'),
        " " + std::string(30, 'N') + " X"},
       "FIXED(BIN)", [&] { fixed(hundred, 5); });
  // Each output record has the line its first character comes from.
  EXPECT_EQ(written(), (Lines{{1, " 5 X"},
                              {3, " " + std::string(71, 'N')},
                              {4, " " + std::string(30, 'N') + " X"}}));
}

TEST_F(Replacement, OpenTextUnitEndsTheScanOnItsFirstCharacter) {
  compiler_.setSource({" %X;  Y = 1;"});
  start();
  ZAMKREAD();
  ZAMKRDPT();
  std::vector<int> tokens;
  for (int n = 0; n < 3; ++n) {
    ZAMKELEX(0);
    tokens.push_back(state_.scanner.token.code);
  }
  // With this set, the scan reports TK_OPEN_TEXT at the first text character instead of copying
  // the text out. The two blanks behind the semicolon do not count as that character, and the
  // cursor stays on Y.
  state_.scanner.open_text_unit = 1;
  ZAMKELEX(0);
  tokens.push_back(state_.scanner.token.code);
  EXPECT_EQ(tokens, (std::vector<int>{23, 50, 15, TK_OPEN_TEXT}));
  EXPECT_EQ(state_.driver.current[state_.driver.cursor], 'Y');
  // Clearing it lets the same text be read again from Y on and written, so Y keeps its column 7.
  state_.scanner.open_text_unit = 0;
  ZAMKELEX(0);
  EXPECT_EQ(state_.scanner.token.code, TK_END_OF_INPUT);
  finish();
  EXPECT_EQ(written(), (Lines{{1, "      Y = 1;"}}));
}

} // namespace

namespace {

// No source is set, because the lexer is never reached: 41 tokens are pushed and 41 are read.
class PushBack : public pp::macro::test::StartedRun {};

// Tokens pushed back are read last in first out, before the lexer, across the queue's growth;
// the emptied queue gives its table back.
TEST_F(PushBack, TokensComeBackLastInFirstOut) {
  start();
  for (int16_t k = 1; k <= 40; ++k)
    pp::macro::pushParserToken(k, static_cast<int16_t>(k * 2));
  EXPECT_GE(state_.parser.pushback_room, 40);
  std::vector<int16_t> codes;
  // Reads 40 down to 3 and leaves 2 and 1 in the queue.
  for (int k = 0; k < 38; ++k) {
    int16_t code = 0, variant = 0;
    pp::macro::nextParserToken(code, variant);
    EXPECT_EQ(variant, code * 2);
    codes.push_back(code);
  }
  pp::macro::pushParserToken(99, 7); // pushed while two remain: read before them
  for (int k = 0; k < 3; ++k) {
    int16_t code = 0, variant = 0;
    pp::macro::nextParserToken(code, variant);
    codes.push_back(code);
  }
  std::vector<int16_t> expected;
  for (int16_t k = 40; k >= 3; --k)
    expected.push_back(k);
  expected.insert(expected.end(), {99, 2, 1});
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(state_.parser.pushback_count, 0);
  EXPECT_EQ(state_.parser.pushback_table, 0);
  // nextParserToken also keeps the scanner's tokens up to date: the last one read becomes token
  // and the one before it previous.
  EXPECT_EQ(state_.scanner.token.code, 1);
  EXPECT_EQ(state_.scanner.previous.code, 2);
}

} // namespace
