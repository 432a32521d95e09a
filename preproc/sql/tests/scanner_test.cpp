// The token scanner over a text: token kinds, the combined operators, strings and comments,
// the stored length of long tokens and blanks as tokens.
#include "sqlpp_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sqlpp::test {
namespace {

// The tokens of TEXT as (kind, text) pairs, read as the option string is.
std::vector<std::pair<int, std::string>> tokens(const std::string &text, bool blank_mode = false) {
  // The scanner gets a bare control block with an option block and no test compiler behind it.
  // Both are locals and must outlive the state that points to them.
  PP_OPTION_BLOCK options{};
  PP_CONTROL_BLOCK control{};
  control.option_block = &options;
  auto s = std::make_unique<SQLPP_STATE>();
  s->control = &control;
  s->option_text = text;
  // This flag makes the scanner treat the text as the option string, which is a single record.
  s->flags |= RUN_OPTION_SCANNING;
  // Both pointers refer to the state's own copy of the text, so they are set after the assignment,
  // and option_text must not change while scanning.
  s->record_start = s->cursor = s->option_text.data();
  // The length is a 16-bit number, so a test text must not exceed 32,767 characters.
  s->record_length = static_cast<int16_t>(s->option_text.size());
  s->blank_mode = blank_mode;
  std::vector<std::pair<int, std::string>> out;
  // The end token stops the loop and is not part of the result. Each text is copied into a string
  // of its own because the next call reuses s->token.
  for (nextToken(*s); s->token.kind != TK_END; nextToken(*s))
    out.emplace_back(s->token.kind, std::string(s->token.view()));
  return out;
}

using Tokens = std::vector<std::pair<int, std::string>>;

TEST(Scanner, WordsWithDigitsOrUnderscoresAreMixed) {
  // A single underscore is already a mixed word, even without a letter.
  EXPECT_EQ(tokens("ABC A1 A_B _"), (Tokens{{TK_IDENT, "ABC"},
                                            {TK_IDENT_MIXED, "A1"},
                                            {TK_IDENT_MIXED, "A_B"},
                                            {TK_IDENT_MIXED, "_"}}));
}

TEST(Scanner, ComparisonsAreOneToken) {
  // The pairs are joined without blanks around them, and "=>" is accepted as well as ">=". The
  // last comparison shows that an operator followed by a digit stays a single character.
  EXPECT_EQ(tokens("A>=1 B<=2 C=>3 D<4"), (Tokens{{TK_IDENT, "A"},
                                                  {TK_OPERATOR, ">="},
                                                  {TK_NUMBER, "1"},
                                                  {TK_IDENT, "B"},
                                                  {TK_OPERATOR, "<="},
                                                  {TK_NUMBER, "2"},
                                                  {TK_IDENT, "C"},
                                                  {TK_OPERATOR, "=>"},
                                                  {TK_NUMBER, "3"},
                                                  {TK_IDENT, "D"},
                                                  {TK_OPERATOR, "<"},
                                                  {TK_NUMBER, "4"}}));
}

TEST(Scanner, DoubleMinusInAStringIsNoComment) {
  // A string is not one token: its quotes and contents come singly, and between the quotes each
  // minus stands alone. Outside them "--" takes the rest of the text, blanks included, as one
  // comment token.
  EXPECT_EQ(tokens("'A--B' -- rest"), (Tokens{{TK_QUOTE, "'"},
                                              {TK_IDENT, "A"},
                                              {TK_MINUS, "-"},
                                              {TK_MINUS, "-"},
                                              {TK_IDENT, "B"},
                                              {TK_QUOTE, "'"},
                                              {TK_LINE_COMMENT, "-- rest"}}));
}

TEST(Scanner, LongWordKeepsSixtyThreeCharacters) {
  // Of the 70 characters 63 are stored. That X is the second and last token shows that the other
  // seven were read and dropped, and did not come back as another word.
  const auto t = tokens(std::string(70, 'W') + " X");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].second, std::string(63, 'W'));
  EXPECT_EQ(t[1], (std::pair<int, std::string>{TK_IDENT, "X"}));
}

TEST(Scanner, BlanksAreOneTokenInBlankMode) {
  // In blank mode the token keeps all three blanks, so the original spacing can be rebuilt from
  // the tokens. Without it blanks only separate tokens.
  EXPECT_EQ(tokens("A   B", true), (Tokens{{TK_IDENT, "A"}, {TK_BLANKS, "   "}, {TK_IDENT, "B"}}));
  EXPECT_EQ(tokens("A   B"), (Tokens{{TK_IDENT, "A"}, {TK_IDENT, "B"}}));
}

} // namespace
} // namespace sqlpp::test
