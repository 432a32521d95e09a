// The table-driven set-up services: record lists, token hooks, the look-ahead and accessors.
#include "../src/pp_services.h"
#include "pp/pp_input.h"

#include "pp_input_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orx::pp;

// Checks the services that take arrays of records, then those that act on the token stream: hooks,
// the look-ahead, skipping and constant expressions. Names travel as a length without the closing
// null plus a pointer to the text, and a list ends at its first record without a name, hence the
// `{}` closing each array. Macro and assertion lists are read as text in an input level of their
// own, so their errors arrive as ordinary messages. The other checks compare tokens, message
// numbers and counts.
PpCountedName name(const char *text) { return {static_cast<uint32_t>(std::strlen(text)), text}; }

// Assertions are switched on here because several tests ask for them in #if lines.
struct TableServices : pptest::InputFixture {
  void SetUp() override {
    PpOptions o;
    o.assertions = true;
    startWith(o);
  }
};

TEST_F(TableServices, AssertionRecordsAreReadAsPredicateLines) {
  // The number before each value is its length: 3 for "x86", 5 for "linux".
  const PpAssertionRecord records[] = {
      {name("machine"), 3, "x86", 0}, {name("system"), 5, "linux", 0}, {}};
  ppAssertPredefinedList(records);
  EXPECT_TRUE(diags.empty());
  ppStartInput("t.c", "#if #machine(x86) && #system(linux) && !#machine(ppc)\nyes\n#endif\n");
  EXPECT_EQ(spelled(), "yes");
}

TEST_F(TableServices, AnAssertionWithoutAValueIsTheBareName) {
  // "machine" alone asserts nothing: the assert directive wants an answer (message 16),
  // reported in the text level of the list.
  const PpAssertionRecord records[] = {{name("machine"), 0, "", 0}, {}};
  ppAssertPredefinedList(records);
  ASSERT_EQ(numbers(), std::vector<int>{16});
  EXPECT_EQ(diags[0].fileName, "<Predefined Assertion Text>");
  EXPECT_EQ(diags[0].inserts[0], "machine");
  // The single form, and its withdrawal.
  ppAssertPredefined(true, "cpu", "i386");
  // A predicate can hold several answers at once, so withdrawing i386 leaves i486 asserted.
  ppAssertPredefined(true, "cpu", "i486");
  ppAssertPredefined(false, "cpu", "i386");
  ppStartInput("t.c", "#if #cpu(i486) && !#cpu(i386)\nyes\n#endif\n");
  EXPECT_EQ(spelled(), "yes");
}

TEST_F(TableServices, MacroRecordsDefineWithTheirKind) {
  // The number after the value is the macro's kind. EMPTY has length 0 and still becomes a macro,
  // one that expands to nothing.
  const PpMacroRecord records[] = {{name("EMPTY"), 0, "", 0, 0},
                                   {name("TWO"), 5, "1 + 1", 2, 0},
                                   {name("F"), 5, "(x) x", 0, 0},
                                   {}};
  ppDefinePredefinedList(records);
  EXPECT_TRUE(diags.empty());
  EXPECT_TRUE(ppIsDefined("EMPTY"));
  ppStartInput("t.c", "a EMPTY b TWO F(c)\n");
  // The value follows a blank: F is an object-like macro.
  EXPECT_EQ(spelled(), "a b 1 + 1 ( x ) x ( c )");
  // Kind 2 marks a predefined macro: undefining it reports 102.
  ppUndefine("TWO");
  ppUndefine("EMPTY");
  EXPECT_EQ(numbers(), std::vector<int>{102});
  EXPECT_NE(ppMacroData(name("F")), nullptr);
  EXPECT_EQ(ppMacroData(name("EMPTY")), nullptr); // no longer a macro
  EXPECT_EQ(ppMacroData(name("never")), nullptr);
}

TEST_F(TableServices, AListWhoseFirstRecordHasNoNameChangesNothing) {
  ppStartInput("t.c", "x\n");
  // Entering a text level adds a file index, so an unchanged index proves that the list was left
  // before any text was read.
  const uint32_t last = ppLastFileIndex();
  const PpMacroRecord macros[] = {{}, {name("LATER"), 1, "1", 0, 0}, {}};
  ppDefinePredefinedList(macros);
  const PpAssertionRecord assertions[] = {{}, {name("machine"), 3, "x86", 0}, {}};
  ppAssertPredefinedList(assertions);
  EXPECT_EQ(ppLastFileIndex(), last); // no text level was entered
  EXPECT_FALSE(ppIsDefined("LATER"));
  // A list that does enter its level leaves it again.
  const PpMacroRecord one[] = {{name("ONE"), 1, "1", 0, 0}, {}};
  ppDefinePredefinedList(one);
  // The index stays one higher after the level has ended, while reading goes on with the main
  // text's x.
  EXPECT_EQ(ppLastFileIndex(), last + 1);
  EXPECT_EQ(spelled(), "x");
  EXPECT_TRUE(diags.empty());
}

// Kind 2 reserves a name without defining it. The #define is reported with 101 but still takes
// effect, so RESERVED gives 1.
TEST_F(TableServices, MacroKindAndKeywordLists) {
  const PpMacroKindRecord kinds[] = {{name("RESERVED"), 2, 0}, {name("OTHER"), 2, 0}, {}};
  ppSetMacroKindList(kinds);
  ppSetMacroKindList(kinds); // counted once
  EXPECT_EQ(ppOptionMacroCount(), 2u);
  const PpKeywordRecord keywords[] = {{name("__kw"), 71, 0}, {}};
  ppAddKeywordList(keywords);
  ppStartInput("t.c", "#define RESERVED 1\nRESERVED\n");
  EXPECT_EQ(spelled(), "1");
  ppUndefine("RESERVED");
  // Defined and taken away again while reserved: each is said.
  EXPECT_EQ(numbers(), (std::vector<int>{101, 102}));
}

// A front-end keyword defined as a macro is said when its switch is on.
TEST_F(TableServices, AKeywordDefinedAsAMacroIsSaid) {
  PpOptions o;
  o.messageAllowed = [](int n) { return n == 72; };
  // Starts again with these options in place of those from SetUp. The filter lets just 72 through,
  // and `other` is no keyword, so one message is expected.
  startWith(o);
  const PpKeywordRecord keywords[] = {{name("__kw"), 71, 0}, {}};
  ppAddKeywordList(keywords);
  ppStartInput("t.c", "#define __kw 1\n#define other 2\n__kw other\n");
  EXPECT_EQ(spelled(), "1 2");
  EXPECT_EQ(numbers(), std::vector<int>{72});
}

// Holds the token that renameIdents returns by pointer, which must outlive the call. There is one
// slot, so the next renamed token overwrites it.
PpTok replacement;
// A null result removes the token from the stream.
PpTok *dropNumbers(PpTok *) { return nullptr; }
// Handing back the argument leaves the token as it is; another pointer puts that token in its
// place.
PpTok *renameIdents(PpTok *t) {
  if (t->text != "a")
    return t;
  replacement = *t;
  replacement.text = "z";
  return &replacement;
}

// Setting kind 40 makes the table 41 entries long, with 0 to 39 empty. The Number and Ident kinds
// lie inside it, so it grows no further. Of "a 1 b 2 a" the numbers are dropped and each a becomes
// z.
TEST_F(TableServices, TokenHooksGrowTheTableAndActOnTheirKind) {
  ppSetTokenHook(40, dropNumbers);
  ASSERT_EQ(ppTokenHookCount(), 41u);
  for (int k = 0; k < 40; ++k)
    EXPECT_EQ(ppTokenHook(k), nullptr) << k;
  EXPECT_EQ(ppTokenHook(40), dropNumbers);
  ppSetTokenHook(static_cast<int>(PpTokKind::Number), dropNumbers);
  ppSetTokenHook(static_cast<int>(PpTokKind::Ident), renameIdents);
  EXPECT_EQ(ppTokenHookCount(), 41u);
  ppStartInput("t.c", "a 1 b 2 a\n");
  EXPECT_EQ(spelled(), "z b z");
  ppResetState();
  EXPECT_EQ(ppTokenHookCount(), 0u);
}

TEST_F(TableServices, PeekGivesTheTokenBackUnlessItIsKind222) {
  ppStartInput("t.c", "x y\n");
  PpTok t;
  ppPeekToken(t);
  EXPECT_EQ(t.text, "x");
  EXPECT_EQ(ppGetToken().text, "x");
  PpTok special;
  special.kind = static_cast<PpTokKind>(222);
  special.text = "@";
  // Pushed back ahead of y, so the next peek meets it. A peek that returned it to the input would
  // make the last check read "@" instead of y.
  ppUngetTokens(&special, 1);
  ppPeekToken(t);
  EXPECT_EQ(static_cast<int>(t.kind), 222);
  EXPECT_EQ(ppGetToken().text, "y"); // the kind-222 token was consumed
}

// A returned group is the innermost one still open, and null means none is. In "#if 1, x, #endif,
// z" the x is dropped inside the group, so the group is returned and z comes next. In the #ifdef
// case the group has closed before w is dropped, so the answer is null.
TEST_F(TableServices, SkipInactiveTokensDropsTheNextActiveTokenAndAnswersTheOpenGroup) {
  struct Case {
    const char *text;
    bool group; // a group is open after the dropped token
    bool elseSeen;
    const char *next;
  };
  const Case cases[] = {
      {"a b\n", false, false, "b"},
      // Blank lines and the skipped branch are passed over; the first active token goes.
      {"\n\n#if 0\nskipped\n#else\n\n  x y\n#endif\n", true, true, "y"},
      {"#if 1\nx\n#endif\nz\n", true, false, "z"},
      {"#ifdef NOTHING\nq\n#endif\nw v\n", false, false, "v"},
      {"", false, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh start for each case, which also discards the group that an earlier case left open;
    // otherwise it could be answered here or reported.
    ppStartInput("t.c", c.text);
    const PpGroup *top = ppSkipInactiveTokens();
    ASSERT_EQ(top != nullptr, c.group);
    if (top) {
      EXPECT_TRUE(top->taken);
      EXPECT_EQ(top->elseSeen, c.elseSeen);
    }
    EXPECT_EQ(ppGetToken().text, c.next);
  }
  EXPECT_TRUE(diags.empty());
}

// Each call reads as far as the expression goes and leaves the token that ended it: N * 2 + 1 is 9
// and stops at the parenthesis.
TEST_F(TableServices, ConstantExpressionsFromTheInput) {
  ppStartInput("t.c", "#define N 4\nN * 2 + 1 ) rest\n-1\n0xffffffffu\n( oops\n");
  int type = 0;
  uint32_t value[2] = {0, 0};
  ASSERT_TRUE(ppReadConstantExpression(type, value));
  EXPECT_EQ(type, 11);
  EXPECT_EQ(value[0], 9u);
  EXPECT_EQ(ppGetToken().text, ")"); // the rest is read again
  EXPECT_EQ(ppGetToken().text, "rest");
  ASSERT_TRUE(ppReadConstantExpression(type, value));
  EXPECT_EQ(static_cast<int32_t>(value[0]), -1);
  ASSERT_TRUE(ppReadConstantExpression(type, value));
  // The low word is 0xffffffff here and for the -1 before, so it takes the type to tell the two
  // apart.
  EXPECT_EQ(type, 12);
  EXPECT_EQ(value[0], 0xffffffffu);
  // The open parenthesis is never closed, so the call answers false.
  EXPECT_FALSE(ppReadConstantExpression(type, value));
}

TEST_F(TableServices, FilePathsAndLevelGroups) {
  ppStartInput("t.c", "x\n");
  const uint32_t count = ppLastFileIndex() + 1;
  // Indexes run from 0 to the last one, so the count itself is the first index without a path.
  EXPECT_EQ(ppFilePath(count), nullptr);
  const PpCountedName *path = ppFilePath(0);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path->text, path->length), "t.c");
  const uint32_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  ppSetLevelGroup1(a);
  ppSetLevelGroup2(b);
  uint32_t g1[3], g2[3];
  // Different numbers in the two groups would show them swapped or overwritten.
  ppLevelGroups(g1, g2);
  EXPECT_EQ(std::vector<uint32_t>(g1, g1 + 3), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint32_t>(g2, g2 + 3), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(ppAnswerZero(), 0);
  EXPECT_EQ(ppAnswerZeroToo(), 0);
}

} // namespace
