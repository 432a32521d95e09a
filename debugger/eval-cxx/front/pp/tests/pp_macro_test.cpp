// Nested macro arguments: the nesting limit, and arguments moved instead of copied.
#include "pp/pp_storage.h"
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

// F(F(...F(1)...)) with N calls.
std::string nestedCalls(size_t n) {
  std::string s;
  s.reserve(3 * n + 1);
  for (size_t i = 0; i < n; ++i)
    s += "F(";
  s += "1";
  s.append(n, ')');
  return s;
}

// The calls' tokens spelled with single blanks.
std::string spelledCalls(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s += "F ( ";
  s += "1";
  for (size_t i = 0; i < n; ++i)
    s += " )";
  return s;
}

const char *const kIdentity = "#define F(x) x\n";
constexpr size_t kLimit = 64; // arguments nested inside each other

TEST(PpMacroTest, ArgumentsNestedUpToTheLimitExpand) {
  pptest::Run r = pptest::runText(kIdentity + nestedCalls(kLimit) + "\n");
  EXPECT_EQ(r.spelled(), "1");
  EXPECT_TRUE(r.diags.empty());
}

TEST(PpMacroTest, ArgumentsNestedPastTheLimitAreReportedOnceAndKeptAsWritten) {
  // 600 overflowed the stack and 2,000 took seconds and a gigabyte; memory now follows the
  // input, so a deep nesting ends as quickly as a long line.
  for (size_t n : {kLimit + 1, size_t{600}, size_t{2000}, size_t{20000}}) {
    pptest::Run r = pptest::runText(kIdentity + nestedCalls(n) + "\nF(F(2))\n");
    ASSERT_EQ(r.numbers(), std::vector<int>{119}) << n;
    EXPECT_EQ(r.diags[0].message, 3640);
    EXPECT_EQ(r.diags[0].inserts[0], "F");
    EXPECT_EQ(r.diags[0].inserts[1], std::to_string(kLimit));
    EXPECT_EQ(r.diags[0].line, 2u);
    EXPECT_EQ(r.diags[0].column, 2 * kLimit + 1) << n; // the call that would go past the limit
    // The outermost call's argument stays as written; the next line expands again.
    EXPECT_EQ(r.spelled(), spelledCalls(n - 1) + " 2") << n;
  }
}

// Calls left open inside each other: every level reports its open call until the limit.
TEST(PpMacroTest, OpenCallsNestedPastTheLimitEndCleanly) {
  std::string text = "#define t(a) a\n";
  for (int i = 0; i < 3000; ++i)
    text += "t(1 +";
  pptest::Run r = pptest::runText(text + "\n");
  std::vector<int> expected(kLimit + 1, 57);
  expected.push_back(119);
  EXPECT_EQ(r.numbers(), expected);
  ASSERT_GE(r.toks.size(), 3u);
  EXPECT_EQ(r.spelled().substr(0, 10), "1 + t ( 1 ");
}

// A replacement that would hold billions of tokens stops the preprocessor as exhausted storage
// does, instead of growing until the system refuses memory.
TEST(PpMacroTest, OversizedReplacementStopsAsExhaustedStorage) {
  std::string text = "#define M(a)";
  for (int i = 0; i < 3000; ++i)
    text += " a";
  text += "\nok\nM(M(M(1)))\n";
  std::vector<orx::pp::PpDiagnostic> diags;
  std::vector<std::string> spelled;
  orx::pp::PpOptions options;
  options.lineDirectives = false;
  orx::pp::Preprocessor pp(options, [&](const orx::pp::PpDiagnostic &d) { diags.push_back(d); });
  pp.startText(text, "t.c");
  try {
    for (orx::pp::PpTok t = pp.getToken(); t.kind != orx::pp::PpTokKind::End; t = pp.getToken())
      spelled.push_back(t.text);
    ADD_FAILURE() << "no stop";
  } catch (const orx::pp::PpFatalStop &stop) {
    EXPECT_EQ(stop.code, 79);
  }
  EXPECT_EQ(spelled, std::vector<std::string>{"ok"});
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].ppNumber, 79);
}

// 10,001 calls in one `#if` line took seconds: the rest of the line was copied again and again.
TEST(PpMacroTest, ManyCallsInOneListExpandInOnePass) {
  std::string text = "#define A 1\n#define B(x) ((x) * 2)\n#if";
  for (int i = 0; i < 40000; ++i)
    text += " A && B(2) == 4 &&";
  pptest::Run r = pptest::runText(text + " 1\nyes\n#else\nno\n#endif\n");
  EXPECT_EQ(r.spelled(), "yes");
  EXPECT_TRUE(r.diags.empty());
}

TEST(PpMacroTest, OtherArgumentsOfTheCallStillExpand) {
  pptest::Run r = pptest::runText(std::string(kIdentity) + "#define X 5\n#define G(a, b) b a b\n" +
                                  "G(" + nestedCalls(300) + ", X)\n");
  ASSERT_EQ(r.numbers(), std::vector<int>{119});
  EXPECT_EQ(r.spelled(), "5 " + spelledCalls(300) + " 5");
}

TEST(PpMacroTest, LimitInAnIfExpressionEndsCleanly) {
  pptest::Run r = pptest::runText(kIdentity + std::string("#if ") + nestedCalls(300) +
                                  "\nyes\n#else\nno\n#endif\n");
  EXPECT_EQ(r.spelled(), "no");
  ASSERT_FALSE(r.diags.empty());
  EXPECT_EQ(r.diags[0].ppNumber, 119);
}

TEST(PpMacroTest, ArgumentsUsedSeveralWaysKeepTheirTokens) {
  struct Case {
    const char *text;
    const char *spelled;
  } cases[] = {
      {"#define D(x) x x\nD(F(1))", "1 1"},
      {"#define D(x) x + x + x\nD(F(F(7)))", "7 + 7 + 7"},
      {"#define S(x) #x x\nS(F(1))", "\"F(1)\" 1"},
      {"#define S(x) x #x\nS(F(1))", "1 \"F(1)\""},
      {"#define A 1\n#define P(x) x x ## y\nP(A)", "1 Ay"},
      {"#define A 1\n#define P(x) x ## y x\nP(A)", "Ay 1"},
      {"#define T(a, b, c) c b a\nT(F(1), F((2, 3)), F(4))", "4 ( 2 , 3 ) 1"},
      {"#define E(a, b) a b\nF(E(F(1), ))", "1"},
      {"#define U(x) 0\nU(F(F(1)))", "0"},
      {"F(F(F)(1))", "F ( 1 )"},
  };
  for (const Case &c : cases) {
    pptest::Run r = pptest::runText(kIdentity + std::string(c.text) + "\n");
    EXPECT_EQ(r.spelled(), c.spelled) << c.text;
    EXPECT_TRUE(r.diags.empty()) << c.text;
  }
}

TEST(PpMacroTest, CallsReadFromAListReportAsBefore) {
  struct Case {
    const char *text;
    std::vector<int> messages;
  } cases[] = {
      {"#define G(a) a\nF(G(1, 2))", {24}}, {"#define G(a, b) a b\nF(G(1))", {107}},
      {"#define G() 0\nF(G(1))", {24}},     {"#define G(a) a\n#define H G(\nF(H 1)", {57}},
      {"#define G(a) a\nF(G(1", {57, 57}},  {"#define G(a, b) a\nF(G(1, 2", {57, 57}},
  };
  for (const Case &c : cases) {
    pptest::Run r = pptest::runText(kIdentity + std::string(c.text) + "\n");
    EXPECT_EQ(r.numbers(), c.messages) << c.text;
  }
}

} // namespace
