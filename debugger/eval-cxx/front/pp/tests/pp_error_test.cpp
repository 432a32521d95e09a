// The preprocessor's error messages, their numbers and inserts.
#include "pp/pp_messages.h"

#include <gtest/gtest.h>

using namespace orx::pp;

namespace {

// Collects what a reporter sends. The reporter's callback captures this object, so the Sink must
// outlive it and must not be moved.
struct Sink {
  std::vector<PpDiagnostic> got;
  PpReporter reporter(int level = 2) {
    PpReporter r;
    r.sink = [this](const PpDiagnostic &d) { got.push_back(d); };
    r.fileName = [](uint32_t f) { return "file" + std::to_string(f); };
    r.languageLevel = level;
    return r;
  }
};

// One argument fills two inserts. A control character shows as ^ and the character 0x40 higher, so
// 0x07 is ^G; a byte with the high bit set shows as M- and the rest, so 0xc8 is M-H, from 0x48.
TEST(PpErrorTest, StrayCharacterShowsReadableFormAndHex) {
  struct Case {
    std::string byte;
    const char *readable;
    const char *hex;
  } cases[] = {
      {"\x07", "^G", "0x07"}, {"\xc8", "M-H", "0xc8"}, {"\x7f", "^?", "0x7f"}, {"@", "@", "0x40"}};
  for (const Case &c : cases) {
    Sink s;
    PpPosition pos{0, 3, 4, 1};
    ppError(s.reporter(), 37, &pos, {PpArg(c.byte)});
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_EQ(s.got[0].message, 3104);
    EXPECT_EQ(s.got[0].inserts[0], c.readable);
    EXPECT_EQ(s.got[0].inserts[1], c.hex);
  }
}

TEST(PpErrorTest, PairWithLineZeroReportsNothing) {
  Sink s;
  PpPosition pos{0, 3, 4, 0};
  ppError(s.reporter(), 76, &pos, {PpArg("m"), PpArg::pair(1, 0)});
  EXPECT_TRUE(s.got.empty());
  ppError(s.reporter(), 76, &pos, {PpArg("m"), PpArg::pair(1, 9)});
  ASSERT_EQ(s.got.size(), 1u);
  EXPECT_EQ(s.got[0].message, 3378);
  EXPECT_EQ(s.got[0].inserts[0], "m");
  EXPECT_EQ(s.got[0].inserts[1], "9");
  EXPECT_EQ(s.got[0].inserts[2], "file1");
}

TEST(PpErrorTest, RedefinitionNumberDependsOnLanguageLevel) {
  for (int level : {0, 1, 2}) {
    Sink s;
    PpPosition pos{};
    ppError(s.reporter(level), 78, &pos, {PpArg("M")});
    ASSERT_EQ(s.got.size(), 1u);
    EXPECT_EQ(s.got[0].message, level == 0 ? 3030 : 3522);
  }
}

TEST(PpErrorTest, TableRowsAndFixups) {
  Sink s;
  PpPosition pos{0, 1, 10, 3};
  ppError(s.reporter(), 14, &pos);
  // The number 3 is reported as 2, one less than the argument passed.
  ppError(s.reporter(), 53, &pos, {PpArg("x.h"), PpArg(3)});
  ppError(s.reporter(), 12, &pos, {PpArg("f"), PpArg("a")});
  ASSERT_EQ(s.got.size(), 3u);
  EXPECT_EQ(s.got[0].message, 3032);
  // No argument was passed for this message; the insert comes from its number.
  EXPECT_EQ(s.got[0].inserts[0], "else");
  EXPECT_EQ(s.got[0].column, 12u); // column + length - 1
  EXPECT_EQ(s.got[1].message, 3256);
  EXPECT_EQ(s.got[1].inserts[0], "x.h");
  EXPECT_EQ(s.got[1].inserts[1], "2");
  EXPECT_EQ(s.got[2].message, 3023);
  EXPECT_EQ(s.got[2].inserts[0], "a"); // the macro name goes to the hidden slot
  EXPECT_EQ(ppMessageEntry(0).mark, 3);
  EXPECT_EQ(ppMessageEntry(118).message, 3043);
}

} // namespace
