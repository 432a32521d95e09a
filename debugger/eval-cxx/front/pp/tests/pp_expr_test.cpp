// #if expressions: values, defined, syntax errors and nesting.
#include "../src/pp_expr.h"
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

// Evaluates EXPR in `#if` and answers the branch taken and the message numbers.
std::pair<bool, std::vector<int>> evalIf(const std::string &expr) {
  // Anything but a plain yes counts as false, including empty output.
  pptest::Run r = pptest::runText("#if " + expr + "\nyes\n#else\nno\n#endif\n");
  return {r.spelled() == "yes", r.numbers()};
}

// Plain and unsigned operands wrap at 32 bits, and LL operands use 64. Thus 2147483648 is unsigned
// and its negation is not below 0. Division by zero is reported only when evaluated, and yields
// the largest value of its type. The smallest value divided by -1 gives itself. A shift of 1 by 40
// keeps the high bit when the count is signed but gives 0 when it is 40u.
TEST(PpExprTest, ValuesAndMessages) {
  struct Case {
    const char *expr;
    bool value;
    std::vector<int> messages;
  } cases[] = {
      {"1 ? 2 : 1/0", true, {}},
      {"(1 ? 2 : 1/0) == 2", true, {}},
      {"0 && 1/0", false, {}},
      {"1 || 1/0", true, {}},
      {"-1 < 0u", false, {}},
      {"0x7fffffff + 1 < 0", true, {}},
      {"-2147483648 < 0", false, {}},
      {"1/0 == 0x7fffffff", true, {10}},
      {"1ul/0 == 0xffffffff", true, {10}},
      {"(-2147483647-1)/-1 == (-2147483647-1)", true, {}},
      {"(-2147483647-1)%-1 == 0", true, {}},
      {"(-9223372036854775807LL-1)/-1 == (-9223372036854775807LL-1)", true, {}},
      {"(-9223372036854775807LL-1)%-1 == 0", true, {}},
      {"(1LL << 40) == 1099511627776LL", true, {}},
      {"(1LL << 40u) == 0", false, {}},
      {"(1 << 40) == 1099511627776LL", true, {}},
      {"(1 << 40u) == 0", true, {}},
      {"(-8 >> 1) == -4", true, {}},
      {"(0xffffffff >> 28) == 15", true, {}},
      {"undefined_name == 0", true, {}},
      {"'\\377' == 255", true, {}},
      {"(2 || 0) + (3 && 4) == 2", true, {}},
      {"~0u == 4294967295", true, {}},
      {"!0 == 1 && !5 == 0", true, {}},
      {"(1, 2) == 2", true, {}},
  };
  for (const Case &c : cases) {
    auto r = evalIf(c.expr);
    EXPECT_EQ(r.first, c.value) << c.expr;
    EXPECT_EQ(r.second, c.messages) << c.expr;
  }
}

// The operand of defined is not macro-expanded: X has an empty body, so expanding it would leave
// defined without a name. A malformed operand makes the condition false and gives the one syntax
// message.
TEST(PpExprTest, DefinedForms) {
  pptest::Run r =
      pptest::runText("#define X\n#if defined X && defined(X) && !defined Y\nok\n#endif\n");
  EXPECT_EQ(r.spelled(), "ok");
  EXPECT_TRUE(r.diags.empty());
  pptest::Run bad = pptest::runText("#if defined 1\nyes\n#else\nno\n#endif\n");
  EXPECT_EQ(bad.spelled(), "no");
  ASSERT_EQ(bad.numbers(), std::vector<int>{39});
  EXPECT_EQ(bad.diags[0].message, 3186);
}

// Each faulty expression, even an empty one, gives a single message and a false condition, so the
// #else group is read.
TEST(PpExprTest, SyntaxErrorsAre39) {
  for (const char *expr : {"", "1 +", "(1", "1 ? 2", "1 2", "+"}) {
    auto r = evalIf(expr);
    EXPECT_FALSE(r.first) << expr;
    EXPECT_EQ(r.second, std::vector<int>{39}) << expr;
  }
}

std::string repeated(const std::string &piece, size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i)
    s += piece;
  return s;
}

// N nested parentheses, unary operators or conditionals around a true value.
std::string nested(const std::string &kind, size_t n) {
  if (kind == "paren")
    return repeated("(", n) + "1" + repeated(")", n);
  // An even number of ! keeps the value 1, and an odd n adds one minus sign, which leaves it
  // nonzero.
  if (kind == "not")
    return repeated("!!", n / 2) + repeated("-", n % 2) + "1";
  // Each conditional sits in the last operand of the one before it, so the nesting grows to the
  // right.
  if (kind == "cond")
    return repeated("0 ? 0 : ", n) + "1";
  // Each piece adds two levels but one negation, so the value is true when n / 2 is even, as for
  // 256 with its 128 negations.
  return repeated("(!", n / 2) + "1" + repeated(")", n / 2); // mixed
}

TEST(PpExprTest, NestingUpToTheLimitEvaluates) {
  for (const char *kind : {"paren", "not", "cond", "mixed"}) {
    auto r = evalIf(nested(kind, orx::pp::kPpExprNestingLimit));
    EXPECT_TRUE(r.first) << kind;
    EXPECT_TRUE(r.second.empty()) << kind;
  }
}

// Going one level too deep makes the condition false, and the number of further levels adds no
// messages. The mixed form starts at 258 because it grows by two levels at a time.
TEST(PpExprTest, NestingPastTheLimitIsReportedOnceAndEndsCleanly) {
  // The reported overflow came from 2,546 parentheses; 100,000 must end as cleanly.
  const std::pair<const char *, size_t> cases[] = {
      {"paren", 257}, {"paren", 2546}, {"paren", 100000}, {"not", 258},   {"not", 5000},
      {"cond", 257},  {"cond", 5000},  {"mixed", 258},    {"mixed", 5000}};
  for (const auto &[kind, n] : cases) {
    pptest::Run r = pptest::runText("#if " + nested(kind, n) + "\nyes\n#else\nno\n#endif\n");
    EXPECT_EQ(r.spelled(), "no") << kind << " " << n;
    ASSERT_EQ(r.numbers(), std::vector<int>{119}) << kind << " " << n;
    EXPECT_EQ(r.diags[0].message, 3640);
    EXPECT_EQ(r.diags[0].inserts[0], "#if");
    EXPECT_EQ(r.diags[0].inserts[1], "256");
  }
}

// #if 0 makes the #elif condition get evaluated. The first parenthesis is in column 7, after
// "#elif ", so the 257th is in column 263, and the message names #elif rather than #if.
TEST(PpExprTest, NestingLimitPointsAtTheFirstTokenPastIt) {
  pptest::Run r = pptest::runText("#if 0\n#elif " + nested("paren", 300) + "\n#endif\n");
  ASSERT_EQ(r.numbers(), std::vector<int>{119});
  EXPECT_EQ(r.diags[0].inserts[0], "#elif");
  EXPECT_EQ(r.diags[0].line, 2u);
  EXPECT_EQ(r.diags[0].column, 7u + orx::pp::kPpExprNestingLimit); // the 257th `(`
}

} // namespace
