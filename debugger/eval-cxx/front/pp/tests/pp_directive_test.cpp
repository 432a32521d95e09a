// Preprocessor directives: #line, file directives, macro definitions and calls.
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

// One input, the spellings of its tokens joined by blanks, and the preprocessor's message numbers
// in the order they are reported.
struct Case {
  const char *source;
  const char *tokens;
  std::vector<int> messages;
};

// The whole list of numbers is compared, so an extra, missing or reordered message fails as well
// as a wrong token.
void check(const Case &c, orx::pp::PpOptions options = {}) {
  pptest::Run r = pptest::runText(c.source, options);
  EXPECT_EQ(r.spelled(), c.tokens) << c.source;
  EXPECT_EQ(r.numbers(), c.messages) << c.source;
}

// A message does not by itself mean that the directive is ignored. 50000 is reported with 69 and
// still takes effect, whereas 0, 12a and 99999999999 leave the count alone, so __LINE__ on the
// second line stays 2. The operand is macro-expanded first, as N shows.
TEST(PpDirectiveTest, LineDirective) {
  Case cases[] = {
      {"#line 50000\n__LINE__\n", "50000", {69}},
      {"#line 0\n__LINE__\n", "2", {68}},
      {"#line 12a\n__LINE__\n", "2", {64}},
      {"#line 99999999999\n__LINE__\n", "2", {69}},
      {"#line 100\n__LINE__\n", "100", {}},
      {"#define N 7\n#line N\n__LINE__\n", "7", {}},
      {"#line 5 \"x.c\"\n__FILE__ __LINE__\n", "\"x.c\" 5", {}},
      {"#line 5 \"x.c\" extra\n__LINE__\n", "5", {23}},
  };
  for (const Case &c : cases)
    check(c);
  // The number out of range is the message's insert.
  for (const char *number : {"0", "50000"}) {
    pptest::Run r = pptest::runText(std::string("#line ") + number + "\n");
    ASSERT_EQ(r.diags.size(), 1u) << number;
    // Numbers 68 and 69 share one user message, so the insert alone tells the two cases apart
    // here.
    EXPECT_EQ(r.diags[0].message, 3142);
    EXPECT_EQ(r.diags[0].inserts[0], number);
  }
}

// A second #else is reported but does not switch groups: after #if 1 both later groups stay
// skipped, and after #if 0 both are read, giving b c. A lone # is a valid empty directive and says
// nothing.
TEST(PpDirectiveTest, DispatcherAndFileDirectives) {
  Case cases[] = {
      {"#foo\nx\n", "x", {111}},
      {"# 33\nx\n", "x", {111}},
      {"#\nx\n", "x", {}},
      {"#include \"\"\nx\n", "x", {36}},
      {"#include \"  \"\nx\n", "x", {36}},
      {"#include \"no-such-file.h\"\nx\n", "x", {55}},
      {"#ifdef\nread\n#endif\n", "read", {22}},
      {"#if 1\na\n#else\nb\n#else\nc\n#endif\n", "a", {14}},
      {"#if 0\na\n#else\nb\n#else\nc\n#endif\n", "b c", {14}},
      {"#if 0\na\n", "", {21}},
      {"#endif\nx\n", "x", {18}},
      {"#else\nx\n", "x", {14}},
      {"#elif 1\nx\n", "x", {13}},
      {"#if 1\n#endif junk\nx\n", "x", {23}},
  };
  for (const Case &c : cases)
    check(c);
  pptest::Run r = pptest::runText("#error  a  b\n");
  ASSERT_EQ(r.numbers(), std::vector<int>{103});
  EXPECT_EQ(r.diags[0].message, 3086);
  // Blanks before the text go, but those inside it stay, unlike the # operator, which reduces them
  // to one.
  EXPECT_EQ(r.diags[0].inserts[0], "a  b");
  pptest::Run e = pptest::runText("#if 1\na\n#else\nb\n#else\nc\n#endif\n");
  ASSERT_EQ(e.diags.size(), 1u);
  EXPECT_EQ(e.diags[0].message, 3032);
  // The insert names the directive that was out of place.
  EXPECT_EQ(e.diags[0].inserts[0], "else");
}

// Extra arguments are dropped with 24 and missing ones are empty with 107. A refused parameter
// list, such as a duplicate name or an ellipsis, leaves the macro undefined, so the later call
// comes out as plain text. A paste that makes no valid token keeps both operands without a
// message, as in P(/,/). A comment between two names joins them in a macro body but separates them
// in ordinary text.
TEST(PpDirectiveTest, MacroDefinitionsAndCalls) {
  Case cases[] = {
      {"#define S(a) #a\nS(a   b)\n", "\"a b\"", {}},
      {"#define F(x) x\nF + 1\n", "F + 1", {}},
      {"#define F(x) x\nF(1, 2)\n", "1", {24}},
      {"#define F(x, y) x y\nF(1, 2, 3, 4)\n", "1 2", {24}},
      {"#define F(x, y) x y\nF(1)\n", "1", {107}},
      {"#define f(a,a) a\nf(1,2)\n", "f ( 1 , 2 )", {12, 76}},
      // Each duplicate once, against the first: not against every earlier duplicate.
      {"#define f(a,b,a,a) a\nf(1,2)\n", "f ( 1 , 2 )", {12, 76, 12, 76}},
      {"#define M ## x\nM\n", "x", {38}},
      {"#define M x ##\nM\n", "x", {38}},
      {"#define P(a,b) a ## b\nP(+,=) P(/,/)\n", "+= / /", {}},
      {"#define SELF SELF + 1\nSELF\n", "SELF + 1", {}},
      {"#define V(...) x\nV(1)\n", "V ( 1 )", {45}},
      {"#define V(a, ...) x\nV(1)\n", "V ( 1 )", {45}},
      {"#define G(a,) x\nG(1)\n", "G ( 1 )", {70}},
      {"#define G(a\nG(1)\n", "G ( 1 )", {58}},
      {"#define\n", "", {22}},
      {"#define 3 x\n", "", {22}},
      {"#define defined 1\n", "", {34}},
      {"#define __LINE__ 1\n", "", {34}},
      {"#undef __FILE__\n", "", {35}},
      {"#define A 1\n#define A 1\nA\n", "1", {}},
      {"#define A 1\n#define A 2\nA\n", "2", {78, 76}},
      {"#define CAT(a,b) a/**/b\nCAT(x,y)\n", "xy", {}},
      {"#define T(a,b) a /**/ b\nT(x,y)\n", "x y", {}},
      {"a/**/b\n", "a b", {}},
  };
  for (const Case &c : cases)
    check(c);
}

// The messages of #define and #undef that their switches turn on, with every switch on; `#` in a
// function-like macro must name a parameter, else it is reported and goes.
TEST(PpDirectiveTest, DefineAndUndefMessagesOfTheirSwitches) {
  orx::pp::PpOptions on;
  // Lets through every message that asks for permission, so the repeated definition that is silent
  // by default now gives 75 and 76. The # in the object-like macro O stays an ordinary token and
  // is not reported.
  on.messageAllowed = [](int) { return true; };
  Case cases[] = {
      {"#define A 1\n#define A 1\nA\n", "1", {75, 76}},
      {"#undef A\n", "", {112}},
      {"#define A 1\n#undef A\nA\n", "A", {110}},
      {"#define F(a) # b a\nF(1)\n", "b 1", {106}},
      {"#define F(a) a #\nF(1)\n", "1", {106}},
      {"#define S(a) #a\nS(x)\n", "\"x\"", {}},
      {"#define O # b\nO\n", "# b", {}},
  };
  for (const Case &c : cases)
    check(c, on);
  // Without the switches only 106 is said.
  check({"#define A 1\n#define A 1\n#undef A\n#undef A\n#define F(a) # b a\n", "", {106}});
  pptest::Run r = pptest::runText("#define F(a) # b a\n", on);
  ASSERT_EQ(r.diags.size(), 1u);
  EXPECT_EQ(r.diags[0].message, 3188);
}

// Level 0 changes which definition wins: A gives 1 here but 2 under the default options. The
// numbers 78 and 76 are the same in both cases.
TEST(PpDirectiveTest, AnsiLevelKeepsTheOldBody) {
  orx::pp::PpOptions ansi;
  ansi.languageLevel = 0;
  pptest::Run r = pptest::runText("#define A 1\n#define A 2\nA\n", ansi);
  EXPECT_EQ(r.spelled(), "1");
  ASSERT_EQ(r.numbers(), (std::vector<int>{78, 76}));
  EXPECT_EQ(r.diags[0].message, 3030);
}

// A query with an answer, #m(x86), tests that answer, while plain #m holds if m has one. Asserting
// the same answer twice is silent.
TEST(PpDirectiveTest, Assertions) {
  orx::pp::PpOptions o;
  o.assertions = true;
  check({"#assert m(x86)\n#assert m(x86)\n#if #m(x86) && #m && !#m(arm)\nyes\n#endif\n", "yes", {}},
        o);
  check({"#assert m(x86)\n#unassert m(x86)\n#if #m(x86)\nyes\n#endif\n", "", {}}, o);
  check({"#assert 1\n", "", {22}}, o);
  // With the default options #assert is not a known directive and gets the same 111 as #foo.
  check({"#assert m(x86)\n", "", {111}});
}

TEST(PpDirectiveTest, LineOfACallSpanningLines) {
  pptest::Run r = pptest::runText("\n\n\n\n\n\n#define F(a) a __LINE__\nF(\n\n)\n");
  EXPECT_EQ(r.spelled(), "10");
  pptest::Run s = pptest::runText("#define F(a) a\n\n\n\n\n\nF(\n__LINE__\n)\n");
  EXPECT_EQ(s.spelled(), "9");
}

// __STDC__ is not predefined here and passes through as an ordinary identifier.
TEST(PpDirectiveTest, NoStdcAndBuiltinsProtected) {
  pptest::Run r = pptest::runText("__STDC__ __LINE__\n");
  EXPECT_EQ(r.spelled(), "__STDC__ 1");
}

TEST(PpDirectiveTest, UndefineOfDefinedIsRefused) {
  // Declared before the preprocessor because the callback holds a reference to it.
  std::vector<orx::pp::PpDiagnostic> diags;
  orx::pp::Preprocessor pp({}, [&](const orx::pp::PpDiagnostic &d) { diags.push_back(d); });
  pp.startText("defined\n", "t.c");
  // The direct call refuses a protected name with the same number, 35, as the #undef directive
  // does.
  pp.undefineMacro("defined");
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].ppNumber, 35);
  EXPECT_EQ(diags[0].message, 3217);
}

} // namespace
