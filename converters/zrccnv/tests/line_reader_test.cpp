/*
 * Feeds scripts held in memory to the line reader and checks which lines come out and which line
 * number each one carries. Reading drops comments and blank lines but still counts them, so
 * numbers may jump between neighbouring results. A peek fetches the next line without touching
 * currentLine, and the following read hands out that same line.
 */
#include "converter_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zrccnv {
namespace {

struct Reader {
  explicit Reader(std::string text) {
    state.input = std::move(text);
    state.output = &out;
    state.messages = &err;
  }
  // The loop ends at the end of the text and also on an error, so a test that cares has to look at
  // readFailed afterwards.
  std::vector<std::pair<int, std::string>> all() {
    std::vector<std::pair<int, std::string>> lines;
    while (readLogicalLine(state))
      lines.emplace_back(state.lineCount, state.currentLine);
    return lines;
  }
  ConverterState state;
  std::ostringstream out;
  std::ostringstream err;
};

using Lines = std::vector<std::pair<int, std::string>>;

TEST(LineReader, BlockCommentEndingMidLineLeavesTheRestAsNextLine) {
  Reader r("A /* one\ntwo\nthree */ B\nC\n");
  // The comment's lines are read while the first line is taken.
  EXPECT_EQ(r.all(), (Lines{{3, "A "}, {3, " B"}, {4, "C"}}));
  EXPECT_FALSE(r.state.readFailed);
}

TEST(LineReader, CommentsAndBlankLinesAreSkippedButCounted) {
  Reader r("// only\n   \n\t\nX // tail\nY /* in */ Z\n// x /* not a block\nW\n");
  EXPECT_EQ(r.all(), (Lines{{4, "X "}, {5, "Y  Z"}, {7, "W"}}));
}

TEST(LineReader, LastLineWithoutLineEndAndLongLines) {
  std::string longLine(2000, 'x');
  Reader r("A\r\n" + longLine + "\r\nlast");
  EXPECT_EQ(r.all(), (Lines{{1, "A"}, {2, longLine}, {3, "last"}}));
}

TEST(LineReader, CommentOpenAtEndOfFileIsAnError) {
  Reader r("A\n/* never\nclosed\n");
  EXPECT_EQ(r.all(), (Lines{{1, "A"}}));
  EXPECT_TRUE(r.state.readFailed);
  EXPECT_EQ(r.err.str(), "Error:  (4) EOF encounter in comment.\n");
}

TEST(LineReader, PeekedLineIsReturnedByTheNextRead) {
  Reader r("first\n\nsecond\nthird\n");
  ASSERT_TRUE(readLogicalLine(r.state));
  std::string peeked;
  ASSERT_TRUE(peekLogicalLine(r.state, peeked));
  EXPECT_EQ(peeked, "second");
  EXPECT_EQ(r.state.currentLine, "first");
  ASSERT_TRUE(readLogicalLine(r.state));
  EXPECT_EQ(r.state.currentLine, "second");
  ASSERT_TRUE(readLogicalLine(r.state));
  EXPECT_EQ(r.state.currentLine, "third");
  EXPECT_FALSE(peekLogicalLine(r.state, peeked));
  EXPECT_EQ(r.state.currentLine, "third");
}

TEST(LineReader, SecondPeekDropsTheFirstPeekedLine) {
  Reader r("a\nb\nc\n");
  ASSERT_TRUE(readLogicalLine(r.state));
  std::string peeked;
  ASSERT_TRUE(peekLogicalLine(r.state, peeked));
  // Only one peeked line is kept, so this call reads on and "b" is lost. Code that needs each line
  // has to read between two peeks.
  ASSERT_TRUE(peekLogicalLine(r.state, peeked));
  EXPECT_EQ(peeked, "c");
  ASSERT_TRUE(readLogicalLine(r.state));
  EXPECT_EQ(r.state.currentLine, "c");
}

TEST(LineReader, PeekTakesALineLeftByABlockCommentFirst) {
  Reader r("a /* x\n y */ b\nc\n");
  ASSERT_TRUE(readLogicalLine(r.state));
  EXPECT_EQ(r.state.currentLine, "a ");
  std::string peeked;
  ASSERT_TRUE(peekLogicalLine(r.state, peeked));
  EXPECT_EQ(peeked, " b");
  ASSERT_TRUE(readLogicalLine(r.state));
  EXPECT_EQ(r.state.currentLine, " b");
}

} // namespace
} // namespace zrccnv
