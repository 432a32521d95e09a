/*
 * Checks how source lines become tokens and style letters. Most tests go through lex, which builds
 * a Session, applies the options, reads all tokens and returns them with the letters of each line;
 * the others call tokenize or lexer themselves where they need the call log, the cursor or single
 * steps. In the letters S stands on operators, L on strings, C on comments, an underscore on
 * blanks, E on refused characters and a question mark on columns outside the margins.
 */
#include "parser_fixture.h"

#include <cstring>

using namespace fixture;

namespace {

// The tokens of all lines in one list, as kind and text, and one string of letters for each line.
struct Lexed {
  std::vector<std::pair<int, std::string>> tokens;
  std::vector<std::string> styles;
};

Lexed lex(const std::vector<std::string> &lines, const std::string &options = "",
          const char *notChars = "", const char *orChars = "") {
  Session s(lines, testVocabulary(), options);
  // The options take effect only through a command. This has to come before the characters are
  // copied in, because a parse empties the OR characters first.
  if (!options.empty())
    s.command("ALL");
  std::strcpy(s.inst().notChars, notChars);
  std::strcpy(s.inst().orChars, orChars);
  // ALL may have styled the lines already; emptying them leaves only the letters that the reading
  // below sets.
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n)
    tessel::setLineStyles(s.line(n), "");
  TokenArray t = tokenize(s);
  Lexed out;
  // The last element marks the end of the text and is left out. A token without text, such as an
  // operator, gets an empty string.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    out.tokens.emplace_back(t[i].kind, t[i].text ? *t[i].text : "");
  // Names and numbers are left to the scanner: blank here.
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    std::string st = s.styles(n);
    // Lines are filled up to their full length and never cut, so an expected string has one letter
    // for each column, with blanks under names and numbers.
    st.resize(std::max(st.size(), lines[static_cast<size_t>(n - 1)].size()), ' ');
    out.styles.push_back(st);
  }
  return out;
}

using Tokens = std::vector<std::pair<int, std::string>>;

// One line of text, the NOT and OR characters in force, and the tokens and letters expected from
// them.
struct LexCase {
  const char *text;
  const char *notChars;
  const char *orChars;
  Tokens tokens;
  const char *styles;
};

class LexerTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTable, KindsTextsAndLetters) {
  const LexCase &c = GetParam();
  Lexed l = lex({c.text}, "", c.notChars, c.orChars);
  EXPECT_EQ(l.tokens, c.tokens) << c.text;
  EXPECT_EQ(l.styles.at(0), c.styles) << c.text;
}

// The longest operator wins: "||=" is one token, but "||-" is "||" followed by a minus. Without an
// OR character a single bar is refused and gives no token, while "||" is known in any case; with
// "!" as OR character, "!!" gives the same kind 262 as "||". A suffix belongs to its string, so
// '1'B4 is one token, and names are turned to upper case while strings and numbers keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Tokens, LexerTable,
    ::testing::Values(
        LexCase{"^=", "^", "", {{273, ""}}, "SS"}, LexCase{"||=", "", "", {{296, ""}}, "SSS"},
        LexCase{"||-", "", "", {{262, ""}, {'-', ""}}, "SSS"},
        LexCase{"'ABC'B", "", "", {{280, "'ABC'B"}}, "LLLLLL"},
        LexCase{"'0F'XN", "", "", {{259, "'0F'XN"}}, "LLLLLL"},
        LexCase{"'AB'X", "", "", {{279, "'AB'X"}}, "LLLLL"},
        LexCase{"'1'B4 '1'bx", "", "", {{280, "'1'B4"}, {280, "'1'bx"}}, "LLLLL_LLLLL"},
        LexCase{"'A'GX 'A'M 'A'Z \"q\"",
                "",
                "",
                {{279, "'A'GX"}, {279, "'A'M"}, {279, "'A'Z"}, {279, "\"q\""}},
                "LLLLL_LLLL_LLLL_LLL"},
        LexCase{"'it''s'", "", "", {{279, "'it''s'"}}, "LLLLLLL"},
        LexCase{"16K 16k 2M", "", "", {{282, "16K"}, {282, "16k"}, {282, "2M"}}, "   _   _  "},
        LexCase{"1.5E+3 .5 1_000 3E-2BI",
                "",
                "",
                {{259, "1.5E+3"}, {259, ".5"}, {259, "1_000"}, {259, "3E-2BI"}},
                "      _  _     _      "},
        LexCase{"abc_d x1", "", "", {{284, "ABC_D"}, {284, "X1"}}, "     _  "},
        LexCase{"a|b", "", "", {{284, "A"}, {284, "B"}}, " E "},
        LexCase{"a|b", "", "|", {{284, "A"}, {124, ""}, {284, "B"}}, " S "},
        LexCase{"a!b", "", "!", {{284, "A"}, {124, ""}, {284, "B"}}, " S "},
        LexCase{"a||b", "", "", {{284, "A"}, {262, ""}, {284, "B"}}, " SS "},
        LexCase{"a!!b", "", "!", {{284, "A"}, {262, ""}, {284, "B"}}, " SS "},
        LexCase{"^a", "^", "", {{274, ""}, {284, "A"}}, "S "},
        LexCase{"% ?", "", "", {{'%', ""}, {'?', ""}}, "Q_R"},
        LexCase{"a /* c */ b", "", "", {{284, "A"}, {284, "B"}}, " _CCCCCCC_ "},
        LexCase{"@ # a", "", "", {{284, "A"}}, "E_E_ "},
        LexCase{"(:x:)", "", "", {{288, ""}, {284, "X"}, {289, ""}}, "SS SS"}));

// Every row of the operator table, in its order.
struct OpCase {
  const char *text;
  Tokens tokens;
};

class OperatorTable : public ::testing::TestWithParam<OpCase> {};

TEST_P(OperatorTable, Rows) {
  // The NOT sign is set but no OR character, so the rows with bars show that these operators do
  // not depend on the option.
  Lexed l = lex({GetParam().text}, "", "^", "");
  EXPECT_EQ(l.tokens, GetParam().tokens) << GetParam().text;
  // No row has blanks, so each column must carry the letter for operators.
  EXPECT_EQ(l.styles.at(0), std::string(std::strlen(GetParam().text), 'S')) << GetParam().text;
}

// A plain character has its own code as kind, other operators have numbers above 255. Reading goes
// from the left, so "-=>" is "-=" and ">" and never a minus with "=>".
INSTANTIATE_TEST_SUITE_P(Rows, OperatorTable,
                         ::testing::Values(OpCase{"||=", {{296, ""}}}, OpCase{"**=", {{297, ""}}},
                                           OpCase{"**", {{265, ""}}}, OpCase{"->", {{277, ""}}},
                                           OpCase{"||", {{262, ""}}}, OpCase{"^>", {{272, ""}}},
                                           OpCase{"<=", {{272, ""}}}, OpCase{"^<", {{267, ""}}},
                                           OpCase{">=", {{267, ""}}}, OpCase{"^=", {{273, ""}}},
                                           OpCase{"=>", {{287, ""}}}, OpCase{"(:", {{288, ""}}},
                                           OpCase{":)", {{289, ""}}}, OpCase{"+=", {{290, ""}}},
                                           OpCase{"-=", {{291, ""}}}, OpCase{"*=", {{292, ""}}},
                                           OpCase{"/=", {{293, ""}}}, OpCase{"|=", {{294, ""}}},
                                           OpCase{"&=", {{295, ""}}},
                                           // Row order: "**" before "*=", "->" before "-=".
                                           OpCase{"**==", {{297, ""}, {'=', ""}}},
                                           OpCase{"-=>", {{291, ""}, {'>', ""}}},
                                           OpCase{"=>=", {{287, ""}, {'=', ""}}},
                                           OpCase{"()=+-*/<>;&.,:",
                                                  {{'(', ""},
                                                   {')', ""},
                                                   {'=', ""},
                                                   {'+', ""},
                                                   {'-', ""},
                                                   {'*', ""},
                                                   {'/', ""},
                                                   {'<', ""},
                                                   {'>', ""},
                                                   {';', ""},
                                                   {'&', ""},
                                                   {'.', ""},
                                                   {',', ""},
                                                   {':', ""}}}));

// The width does not follow from the kind being above 255: 295 takes two columns, 296 takes three
// and the NOT sign takes one.
TEST(Lexer, OperatorWidths) {
  EXPECT_EQ(operatorWidth(296), 3);
  EXPECT_EQ(operatorWidth(297), 3);
  EXPECT_EQ(operatorWidth(265), 2);
  EXPECT_EQ(operatorWidth(295), 2);
  EXPECT_EQ(operatorWidth(';'), 1);
  EXPECT_EQ(operatorWidth(TOK_NOT), 1);
}

TEST(Lexer, CommentOverTwoLinesIsAllComment) {
  Lexed l = lex({"a /* one", "two */ b"});
  EXPECT_EQ(l.tokens, (Tokens{{284, "A"}, {284, "B"}}));
  EXPECT_EQ(l.styles[0], " _CCCCCC");
  EXPECT_EQ(l.styles[1], "CCCCCC_ ");
}

TEST(Lexer, StringContinuesOnTheNextLine) {
  Lexed l = lex({"'ab", "cd'"});
  // The parts are joined with nothing between them, neither a blank nor a line break.
  EXPECT_EQ(l.tokens, (Tokens{{279, "'abcd'"}}));
  EXPECT_EQ(l.styles[0], "LLL");
  EXPECT_EQ(l.styles[1], "LLL");
}

TEST(Lexer, LongStringRestartsWithMessage45) {
  Session s({"x = '" + std::string(300, 'a') + "';"});
  tessel::clearLog();
  TokenArray t = tokenize(s);
  // The string of 300 letters passes the limit of 255, which is the first insert of the message.
  EXPECT_EQ(logged("LoadMessage(45"), std::vector<std::string>{"LoadMessage(45, 255, 1)"});
  // The token behind the equals sign is what was read after the restart: a shorter piece that
  // still ends with the closing quote.
  int str = find(t, "=") + 1;
  ASSERT_EQ(t[str].kind, TOK_STRING);
  EXPECT_LT(t[str].text->size(), 255u);
  EXPECT_EQ(t[str].text->back(), '\'');
}

TEST(Lexer, LongNameKeepsAtMost255) {
  Lexed l = lex({std::string(300, 'a')});
  ASSERT_EQ(l.tokens.size(), 1u);
  // The name is cut without a second token for the other 45 letters.
  EXPECT_EQ(l.tokens[0].second, std::string(255, 'A'));
}

TEST(Lexer, ProcessLineIsReadInColumnsOneTo72) {
  // The line is 83 columns long: 11 for the statement, 70 blanks and two letters. The last 11
  // columns lie beyond 72, so ZZ gives no token, and the margins of 3 and 10 do not cut the word
  // PROCESS.
  std::string process = "*PROCESS X;" + std::string(70, ' ') + "ZZ";
  Lexed l = lex({process, "  a;"}, "margins(3,10)");
  // The star in front becomes kind 281 without text, and PROCESS follows as a name of its own.
  EXPECT_EQ(l.tokens.front(), (std::pair<int, std::string>{281, ""}));
  EXPECT_EQ(l.tokens[1], (std::pair<int, std::string>{284, "PROCESS"}));
  EXPECT_EQ(l.tokens[2], (std::pair<int, std::string>{284, "X"}));
  EXPECT_EQ(l.styles[0].substr(0, 1), "Q");
  EXPECT_EQ(l.styles[0].substr(72), "???????????") << "beyond column 72";
  EXPECT_EQ(l.styles[1], "?? S") << "other lines keep the margins";
}

TEST(Lexer, ProcessNeedsAWordEnd) {
  Lexed l = lex({"%  process a", "*PROCESSX"});
  // Blanks between the percent sign and the word are allowed. On the second line the word goes on
  // after PROCESS, so the star stays an operator and the whole word is a name.
  EXPECT_EQ(l.tokens[0].first, 281);
  EXPECT_EQ(l.tokens[3].first, '*');
  EXPECT_EQ(l.tokens[4].second, "PROCESSX");
}

TEST(Lexer, CcColumnLetters) {
  Lexed l = lex({" a", "+a", "-a", "0a", "1a", "xa"}, "margins(2,72,1)");
  // A blank, plus, minus, 0 or 1 is accepted in the control column and marked like a column
  // outside the margins; the x is refused. The name behind it is read in all six lines.
  std::vector<std::string> expected = {"? ", "? ", "? ", "? ", "? ", "E "};
  EXPECT_EQ(l.styles, expected);
  EXPECT_EQ(l.tokens.size(), 6u);
}

TEST(Lexer, ColumnsOutsideTheMarginsAreQuestionMarks) {
  Lexed l = lex({"xxa bcyy"}, "margins(3,6)");
  // Only columns 3 to 6 are read, so the name ends at the margin and is BC, not BCYY.
  EXPECT_EQ(l.tokens, (Tokens{{284, "A"}, {284, "BC"}}));
  EXPECT_EQ(l.styles[0], "?? _  ??");
}

TEST(Lexer, ShowLinesAreSkipped) {
  Session s({"a", "b"});
  tessel::insertShowLine(s.handle(), 1, "c d");
  TokenArray t = tokenize(s);
  // Two names and the end element; the inserted line adds nothing.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(*t[0].text, "A");
  EXPECT_EQ(*t[1].text, "B");
}

TEST(Lexer, TokensAtTheCursor) {
  Session s({"abc = de;"});
  // Column 8 is the second letter of "de", so a token counts as being at the cursor for its later
  // columns too, not just its first.
  tessel::setCursor(s.handle(), 1, 8);
  TokenArray t = tokenize(s);
  EXPECT_EQ(t[find(t, "DE")].atCursor, 1);
  EXPECT_EQ(t[find(t, "ABC")].atCursor, 0);
}

TEST(Lexer, RestOfLineStylesCommentAndEndsTheRead) {
  Session s({"a b c d", "e"});
  LexToken tok;
  tok.line = nullptr;
  lexer(LEX_START, s.inst(), s.handle(), tok);
  lexer(LEX_NEXT, s.inst(), s.handle(), tok);
  EXPECT_EQ(lexer(LEX_REST_OF_LINE, s.inst(), s.handle(), tok), 1001);
  EXPECT_EQ(lexer(LEX_NEXT, s.inst(), s.handle(), tok), TOK_END);
  // A new start with a line and a column set reads on from that place.
  tok.line = s.line(2);
  tok.column = 1;
  lexer(LEX_START, s.inst(), s.handle(), tok);
  EXPECT_EQ(lexer(LEX_NEXT, s.inst(), s.handle(), tok), TOK_NAME);
  EXPECT_STREQ(tok.text, "E");
  // Pending letters have to be written out before the styles of the line are looked at.
  styleChar(STYLE_FLUSH, s.inst(), s.handle(), nullptr, 0, 0);
  EXPECT_EQ(s.styles(1).substr(2), "CCCCC");
}

} // namespace
