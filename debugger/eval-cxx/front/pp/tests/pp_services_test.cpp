// The preprocessor's services: macros defined, undefined and counted, inserted text.
#include "../src/pp_impl.h"
#include "pp/pp_input.h"

#include "pp_input_fixture.h"
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orx::pp;

// Calls the preprocessor's free functions, which share one state, and compares the tokens,
// messages and counts that result. SetUp restarts that state with default options, and then a test
// usually starts an input and calls a service before or between token reads. The order matters: a
// macro kind set before ppStartInput counts as an option macro and one set after it does not, and
// ppStartInput alone keeps macros while ppTerminate drops them. The last test builds its own
// Preprocessor instead, to look at the buffers inside.
struct Services : pptest::InputFixture {
  void SetUp() override { startWith({}); }
  static std::string drained() {
    std::string s;
    ppDrainInput([&](std::string_view v) { s += v; });
    return s;
  }
};

TEST_F(Services, UndefiningDefinedReports35AndChangesNothing) {
  ppStartInput("t.c", "#if defined(X) || !defined X\nyes\n#endif\n__LINE__\n");
  ppUndefine("defined");
  ppUndefine("__LINE__");
  ppUndefine("no_such_name");
  ASSERT_EQ(diags.size(), 2u);
  EXPECT_EQ(diags[0].ppNumber, 35);
  EXPECT_EQ(diags[0].message, 3217);
  EXPECT_EQ(diags[0].line, 0u);
  EXPECT_EQ(diags[0].inserts[0], "defined");
  EXPECT_EQ(diags[1].inserts[0], "__LINE__");
  EXPECT_EQ(spelled(), "yes 4");
}

// Unlike 35, message 102 does not stop the removal: P is gone afterwards and is read as a plain
// name. Q, defined with kind 0, goes without a message.
TEST_F(Services, PredefinedMacroUndefinedWith102) {
  ppDefinePredefined("P", "1 + 2", 2);
  ppDefinePredefined("Q", "1", 0);
  ppStartInput("t.c", "P Q\n");
  ppUndefine("Q");
  EXPECT_TRUE(diags.empty());
  ppUndefine("P");
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].ppNumber, 102);
  EXPECT_FALSE(ppIsDefined("P"));
  EXPECT_EQ(spelled(), "P Q");
}

TEST_F(Services, MacroKindSetDuringOptionsIsCountedOnce) {
  ppDefinePredefined("M", "1", 0);
  ppSetMacroKind("M", 2);
  ppSetMacroKind("M", 2);
  EXPECT_EQ(ppOptionMacroCount(), 1u);
  ppUndefine("M"); // predefined now: 102, and one option macro fewer
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].ppNumber, 102);
  EXPECT_EQ(ppOptionMacroCount(), 0u);
  ppStartInput("t.c", "M N\n");
  ppSetMacroKind("N", 2); // after the start: not counted
  EXPECT_EQ(ppOptionMacroCount(), 0u);
  EXPECT_EQ(spelled(), "M N");
}

TEST_F(Services, InsertedTextStartsAtTheCurrentPosition) {
  ppStartInput("t.c", "\n\n\n\n\n\n\n\n\n\n\nabcd rest\n");
  PpTok first = ppGetToken();
  ASSERT_EQ(first.text, "abcd");
  PpSourcePosition p;
  ppCurrentPosition(p);
  EXPECT_EQ(p.line, 12u);
  EXPECT_EQ(p.column, 5u);
  ppInsertText("x  yy\nz");
  std::vector<PpTok> toks;
  for (PpTok t = ppGetToken(); t.kind != PpTokKind::End; t = ppGetToken())
    toks.push_back(t);
  ASSERT_EQ(toks.size(), 4u);
  EXPECT_EQ(toks[0].text, "x");
  EXPECT_EQ(toks[0].line, 12u);
  EXPECT_EQ(toks[0].column, 5u);
  EXPECT_EQ(toks[1].column, 8u);
  EXPECT_EQ(toks[2].line, 13u);
  EXPECT_EQ(toks[3].text, "rest");
  EXPECT_EQ(toks[3].line, 12u);
}

TEST_F(Services, InsertionWithoutInputHasPositionZero) {
  ppInsertText("a");
  PpTok t = ppGetToken();
  EXPECT_EQ(t.text, "a");
  EXPECT_EQ(t.file, 0u);
}

// Insertions stack, so the later "E + 1" is read first and the line feed then separates it from
// "tail". E is expanded, so inserted text goes through macro replacement too.
TEST_F(Services, TwoInsertionsReadNewestFirst) {
  ppDefinePredefined("E", "expr", 0);
  ppStartInput("t.c", "tail\n");
  ppInsertText("\n");
  ppInsertText("E + 1");
  EXPECT_EQ(spelled(), "expr + 1 tail");
}

TEST_F(Services, UngotTokensComeBackInOrder) {
  ppStartInput("t.c", "A B C D\n");
  // A braced list is evaluated left to right, so the array holds A, B, C in reading order, the
  // order in which ppUngetTokens has to give them back.
  PpTok got[3] = {ppGetToken(), ppGetToken(), ppGetToken()};
  ppUngetTokens(got, 3);
  EXPECT_EQ(spelled(), "A B C D");
}

TEST_F(Services, CollectedTextKeepsBlanksAndStopsAfterTheClosingToken) {
  ppDefinePredefined("M", "no", 0);
  ppStartInput("t.c", "\n  f( M ,b)\nc) d\n");
  PpTok record;
  ppCollectTokenText(record, ")");
  EXPECT_EQ(record.text, "f( M ,b)");
  EXPECT_EQ(record.line, 2u);
  EXPECT_EQ(record.column, 3u);
  EXPECT_EQ(spelled(), "c ) d");
}

TEST_F(Services, ConditionalTopResetLeavesAnActiveBranch) {
  ppStartInput("t.c", "#if 0\nhidden\n#else\nshown\n#endif\n");
  EXPECT_EQ(ppGetToken().text, "shown");
  ppResetConditionalTop();
  EXPECT_EQ(spelled(), "");
  ASSERT_EQ(diags.size(), 1u); // the #endif has no group now
  EXPECT_EQ(diags[0].line, 5u);
}

TEST_F(Services, LaterStartsKeepTheMacrosButNotTheInput) {
  ppStartInput("a.c", "#define M 1\nleft over\n");
  EXPECT_EQ(ppGetToken().text, "left");
  ppStartInput("b.c", "M\n");
  EXPECT_EQ(spelled(), "1");
  PpFileInfo info;
  ASSERT_EQ(ppFileInfo(0, info, 1), 0);
  EXPECT_EQ(info.name, "b.c");
  EXPECT_EQ(ppFileInfo(1, info, 0), -1);
}

TEST_F(Services, UnreadableStartFileReports27) {
  EXPECT_FALSE(ppStartInputFile((pptest::tempDir() + "/no/such.c").c_str()));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].ppNumber, 27);
  EXPECT_EQ(spelled(), "");
}

TEST_F(Services, ThousandCyclesGiveIdenticalOutput) {
  std::string path = pptest::tempDir() + "/cycle.c";
  pptest::writeFile(path, "#define F(a, b) a ## b + #a\n#define G(a) a + "
                          "1\n#if G(2) > 2\nF(x, y) __LINE__\n#endif\n");
  ASSERT_TRUE(ppStartInputFile(path.c_str()));
  const std::string first = drained();
  ppTerminate();
  ASSERT_EQ(first, "xy + \"x\" 4\n");
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(ppStartInputFile(path.c_str()));
    ASSERT_EQ(drained(), first) << i;
    ppTerminate();
  }
}

// a.c leaves X defined and an #if open, so either one surviving ppTerminate would show in b.c's
// output or messages.
TEST_F(Services, FileBAfterFileAIsAsAFreshRun) {
  std::string a = pptest::tempDir() + "/a.c";
  std::string b = pptest::tempDir() + "/b.c";
  pptest::writeFile(a, "#define X 1\n#if 1\nX __FILE__\n");
  pptest::writeFile(b, "X __FILE__ __LINE__\n#ifdef X\ndefined\n#endif\n");
  ASSERT_TRUE(ppStartInputFile(b.c_str()));
  const std::string fresh = drained();
  ppTerminate();
  ASSERT_TRUE(ppStartInputFile(a.c_str()));
  drained();
  ppTerminate();
  // Drops what a.c itself reported, so that the last check sees messages from b.c alone.
  diags.clear();
  ASSERT_TRUE(ppStartInputFile(b.c_str()));
  EXPECT_EQ(drained(), fresh);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(fresh, "X \"" + b + "\" 1\n");
}

// Each expression the evaluator feeds (a line feed, then the text) starts at line 1, also once the
// input before it was read to its end: line 0 marks what the front end made.
TEST_F(Services, EveryFedTextStartsAtLineOne) {
  // The null entry skips ppStartInput, so the same rounds also run with no input started after
  // ppTerminate.
  for (const char *start : {static_cast<const char *>(""), static_cast<const char *>(nullptr)}) {
    ppTerminate();
    if (start)
      ppStartInput(nullptr, start);
    for (int round = 0; round < 3; ++round) {
      ppPrimeTokenizer();
      ppInsertText("\n");
      ppInsertText("a  b\nc");
      std::vector<PpTok> toks;
      for (PpTok t = ppGetToken(); t.kind != PpTokKind::End; t = ppGetToken())
        toks.push_back(t);
      ASSERT_EQ(toks.size(), 3u) << round;
      EXPECT_EQ(toks[0].line, 1u) << round;
      EXPECT_EQ(toks[0].column, 1u) << round;
      EXPECT_EQ(toks[1].line, 1u) << round;
      EXPECT_EQ(toks[1].column, 4u) << round;
      EXPECT_EQ(toks[2].line, 2u) << round;
      EXPECT_EQ(toks[2].file, 0u) << round;
    }
  }
}

} // namespace

namespace {

TEST(PpLevelBuffers, RepeatedIncludesReuseTheirBuffers) {
  std::string dir = pptest::tempDir();
  pptest::writeFile(dir + "/h.h", "h\n");
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "#include \"h.h\"\n";
  orx::pp::PpOptions o;
  o.includeDirs.push_back(dir);
  orx::pp::Preprocessor pp(o, nullptr);
  pp.startText(text, "t.c");
  orx::pp::PpTok t = pp.getToken();
  ASSERT_EQ(t.text, "h");
  // Counted with the first header already open, so its buffers are included and the other 199
  // inclusions must add no block.
  uint32_t blocks = pp.impl().storage.count();
  int n = 1;
  for (t = pp.getToken(); t.kind != orx::pp::PpTokKind::End; t = pp.getToken())
    ++n;
  EXPECT_EQ(n, 200);
  EXPECT_EQ(pp.impl().storage.count(), blocks); // every level took a buffer given back
  // The header's two (its chunk and what was read ahead of it) and the ended main text's.
  EXPECT_EQ(pp.impl().buffers.freeCount(), 3u);
}

} // namespace
