/*
 * Tests the cache that gathers style letters per line and hands them to the editor in one write.
 * styleChar stores a letter in a line's slot, and a flush, or another line needing the slot,
 * writes the letters and derives the line's class word from them. That write also decides whether
 * the scan goes on past its limit line. The tests count the editor's calls and make some fail
 * through the tessel functions, so a test must flush before it reads styles or classes back.
 */
#include "parser_fixture.h"

using namespace fixture;

namespace {

// The class bits as they stand in a line's class word. They are spelled out here so that a changed
// value in the program fails the test; the bits below them are not the cache's to change.
constexpr uint32_t SPACE = 0x80000000u, COMMENT = 0x40000000u, CODE = 0x20000000u,
                   ERROR = 0x10000000u, FLOW = 0x08000000u, COMMENTONLY = 0x04000000u,
                   PROC = 0x02000000u, INCLUDE = 0x01000000u, PERCENT = 0x00800000u,
                   EXTENSION = 0x00400000u, EXEC = 0x00200000u;

// Columns count from 1, string positions from 0.
void setLetters(Session &s, int line, const std::string &letters, int mode = STYLE_SET) {
  for (size_t i = 0; i < letters.size(); ++i)
    styleChar(mode, s.inst(), s.handle(), s.line(line), static_cast<int>(i) + 1, letters[i]);
}

// A flush concerns the whole cache, so it names no line, column or letter.
void flush(Session &s) { styleChar(STYLE_FLUSH, s.inst(), s.handle(), nullptr, 0, 0); }

struct ClassCase {
  const char *letters;
  uint32_t word;
};

class LineClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(LineClasses, FromLetters) {
  Session s({"0123456789"});
  // Keeps the tested line far below the limit, so that the scan-stop rule plays no part.
  s.inst().scanLimitLine = 2000000000;
  // The old word holds foreign low bits, which must survive, and CODE, which must be replaced:
  // "___" has to give SPACE with 0x00012345 and no CODE left.
  tessel::setLineClass(s.line(1), 0x00012345u | CODE);
  setLetters(s, 1, GetParam().letters);
  flush(s);
  EXPECT_EQ(s.styles(1), GetParam().letters);
  EXPECT_EQ(s.classWord(1), GetParam().word | 0x00012345u) << GetParam().letters;
}

// A comment letter counts differently by its company: blanks and C give COMMENTONLY, while K_C
// gives CODE and COMMENT together. Letters without a class of their own, as in "?BLRX!", leave the
// line as SPACE.
INSTANTIATE_TEST_SUITE_P(
    Table, LineClasses,
    ::testing::Values(ClassCase{"___", SPACE}, ClassCase{"__C", COMMENTONLY},
                      ClassCase{"CCC", COMMENTONLY}, ClassCase{"K_C", CODE | COMMENT},
                      ClassCase{"ANS", CODE}, ClassCase{"E", ERROR}, ClassCase{"F", FLOW},
                      ClassCase{"G", EXTENSION}, ClassCase{"I", INCLUDE | PERCENT},
                      ClassCase{"P", PROC | FLOW}, ClassCase{"U_", PROC | FLOW},
                      ClassCase{"Q", PERCENT}, ClassCase{"T", EXEC}, ClassCase{"?BLRX!", SPACE},
                      ClassCase{"?", SPACE}));

TEST(StyleCache, LettersReadOnceAndWrittenOnce) {
  Session s({"0123456789"});
  tessel::clearLog();
  setLetters(s, 1, "KKKKKKKKKK");
  EXPECT_EQ(tessel::callCount("EditQueryStyle"), 1);
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 0);
  flush(s);
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 1);
  EXPECT_EQ(tessel::callCount("EditSetClass"), 1);
}

TEST(StyleCache, FiveLinesUseFiveSlots) {
  Session s({"aaa", "bbb", "ccc", "ddd", "eee", "fff"});
  tessel::clearLog();
  // Going column by column changes the line on every call. With fewer than five slots, lines would
  // push each other out and be queried again.
  for (int col = 1; col <= 3; ++col)
    for (int line = 1; line <= 5; ++line)
      styleChar(STYLE_SET, s.inst(), s.handle(), s.line(line), col, 'A');
  EXPECT_EQ(tessel::callCount("EditQueryStyle"), 5);
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 0);
  styleChar(STYLE_SET, s.inst(), s.handle(), s.line(6), 1, 'A');
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 1) << "line 6 takes line 1's slot";
  flush(s);
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 6);
  for (int line = 1; line <= 5; ++line)
    EXPECT_EQ(s.styles(line), "AAA");
}

// With margins 5 and 20, a wrapped column outside them moves to the neighbouring line. substr
// counts from 0, so column 17 is read at 16.
TEST(StyleCache, WrapLeftOfTheMarginGoesToThePreviousLine) {
  Session s({std::string(30, 'x'), std::string(30, 'y')});
  s.inst().leftMargin = 5;
  s.inst().rightMargin = 20;
  styleChar(STYLE_SET_WRAP, s.inst(), s.handle(), s.line(2), 3, 'K');
  styleChar(STYLE_SET_WRAP, s.inst(), s.handle(), s.line(1), 22, 'N');
  flush(s);
  EXPECT_EQ(s.styles(1).substr(16, 1), "K") << "column 20 - (5 - 3 + 1) = 17";
  EXPECT_EQ(s.styles(2).substr(5, 1), "N") << "column 22 - 20 - 1 + 5 = 6";
}

TEST(StyleCache, NothingStoredOutsideTheSlot) {
  Session s({std::string(3000, 'x'), std::string(3000, 'y')});
  s.inst().leftMargin = 10;
  s.inst().rightMargin = 32000;
  styleChar(STYLE_SET_WRAP, s.inst(), s.handle(), s.line(2), 3, 'K');
  styleChar(STYLE_SET, s.inst(), s.handle(), s.line(2), 2500, 'K');
  // Column 2499 is the last one a slot holds; the letter for 2500 just before it must leave no
  // trace.
  styleChar(STYLE_SET, s.inst(), s.handle(), s.line(2), 2499, 'A');
  flush(s);
  EXPECT_EQ(s.styles(1), "");
  EXPECT_EQ(s.styles(2).size(), 2499u);
  EXPECT_EQ(s.styles(2).back(), 'A');
}

TEST(StyleCache, EditorFailuresAreReportedAndWorkGoesOn) {
  Session s({"aaa", "bbb"});
  tessel::setFailing("EditQueryStyle", true);
  tessel::setFailing("EditSetStyle", true);
  tessel::setFailing("EditSetClass", true);
  tessel::clearLog();
  setLetters(s, 1, "KKK");
  setLetters(s, 2, "AAA");
  flush(s);
  EXPECT_TRUE(messageReported(47));
  EXPECT_TRUE(messageReported(48));
  EXPECT_TRUE(messageReported(46));
  // Two calls mean that the failure on the first line did not keep the second from being tried.
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 2);
  EXPECT_EQ(tessel::callCount("EditSetClass"), 2);
}

TEST(StyleCache, SpanContinuesOnTheNextLineAtTheLeftMargin) {
  Session s({"  abc", "  defg"});
  s.inst().leftMargin = 2;
  styleSpan(s.inst(), s.handle(), s.line(1), 4, 'L', "abcdef", s.line(2));
  flush(s);
  EXPECT_EQ(s.styles(1), "   LL");
  EXPECT_EQ(s.styles(2), " LLLL");
}

// A span ends on its token's last line: margins with no room (the right one left of the left
// one) put its letters on no line below, and the lines after are never looked at.
TEST(StyleCache, SpanStopsAtItsLastLine) {
  std::vector<std::string> lines = {"*PROCESS X('abc", "de');"};
  lines.resize(1000, " Y = 1;");
  Session s(lines);
  s.inst().leftMargin = 2;
  s.inst().rightMargin = 0;
  tessel::clearLog();
  styleSpan(s.inst(), s.handle(), s.line(1), 12, 'K', "'abcde'", s.line(2));
  flush(s);
  EXPECT_EQ(s.styles(3), "");
  EXPECT_EQ(s.styles(1000), "");
  // The document has 1000 lines, so a walk in search of room would show up as hundreds of text
  // queries.
  EXPECT_LE(tessel::callCount("EditQueryText"), 4);
  // A token on one line is styled where it stands, whatever the instance's margins.
  styleSpan(s.inst(), s.handle(), s.line(1), 2, 'Q', "PROCESS", nullptr);
  flush(s);
  EXPECT_EQ(s.styles(1), " QQQQQQQ");
  EXPECT_EQ(s.styles(2), "");
  EXPECT_EQ(s.styles(3), "");
}

TEST(StyleCache, UnchangedCodeLinePastTheLimitStopsTheScan) {
  Session s({"a", "b", "c"});
  tessel::setLineStyles(s.line(3), "K");
  // The stop needs a line whose text is unchanged, so the marks from filling the document are
  // removed first.
  tessel::clearChanged(s.handle());
  s.inst().scanLimitLine = 2;
  s.inst().scanContinues = 1;
  setLetters(s, 1, "K");
  flush(s);
  EXPECT_EQ(s.inst().scanContinues, 1);
  setLetters(s, 3, "K");
  flush(s);
  EXPECT_EQ(s.inst().scanContinues, 0);
}

TEST(StyleCache, ChangedLinePastTheLimitMovesIt) {
  Session s({"a", "b", "c", "d"});
  tessel::clearChanged(s.handle());
  tessel::editLine(s.handle(), 3, "c");
  tessel::setLineStyles(s.line(4), "K");
  s.inst().scanLimitLine = 2;
  s.inst().scanContinues = 1;
  setLetters(s, 3, "A");
  flush(s);
  EXPECT_EQ(s.inst().scanLimitLine, 4) << "changed text: limit n + 1";
  setLetters(s, 4, "A");
  flush(s);
  EXPECT_EQ(s.inst().scanLimitLine, 4);
  EXPECT_EQ(s.inst().scanContinues, 1);
}

} // namespace
