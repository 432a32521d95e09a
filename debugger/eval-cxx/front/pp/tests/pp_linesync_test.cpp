// Include line records, named includes and line-synchronisation snapshots.
#include "pp/pp_input.h"

#include "pp_input_fixture.h"
#include "pp_test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace orx::pp;

struct LineSync : pptest::InputFixture {
  std::string dir = pptest::tempDir();

  void start(bool lineSync) {
    PpOptions o;
    o.useIncludeEnv = false;
    o.lineSync = lineSync;
    startWith(o);
  }
  std::string file(const std::string &name, const std::string &text) {
    std::string path = dir + "/" + name;
    pptest::writeFile(path, text);
    return path;
  }
};

TEST_F(LineSync, IncludeLineInfoGivesTheLineMinusTwoAndItsOffsetPlusOne) {
  start(false);
  file("h1.h", "x\n#include \"h3.h\"\n");
  file("h2.h", "z\n");
  file("h3.h", "y\n");
  file("h4.h", "w\n");
  std::string main = file("main.c", "a\r\n"                 // line 1, offset 0
                                    "/* x */\r\n"           // line 2, offset 3
                                    "#include \"h1.h\"\r\n" // line 3, offset 12
                                    "b\n"                   // line 4, offset 29
                                    "  #include \"h2.h\"\n" // line 5, offset 31
                                    "#line 100\n"           // line 6, offset 49
                                    "#include \"h4.h\"\n"); // line 100, offset 59
  ASSERT_TRUE(ppStartInputFile(main.c_str()));
  EXPECT_EQ(spelled(), "a x y b z w");
  EXPECT_TRUE(diags.empty());
  struct Case {
    uint32_t index;
    const char *name;
    std::array<int32_t, 2> info;
    uint32_t includeFile;
  } cases[] = {
      {0, "main.c", {-1, 1}, 0}, // the primary source has no including line
      {1, "h1.h", {1, 13}, 0},   {2, "h3.h", {0, 3}, 1},
      {3, "h2.h", {3, 32}, 0},   {4, "h4.h", {98, 60}, 0},
  };
  for (const Case &c : cases) {
    std::optional<std::array<int32_t, 2>> got = ppIncludeLineInfo(c.index);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.info) << c.name;
    PpFileInfo info;
    ASSERT_EQ(ppFileInfo(c.index, info, 2), 0);
    EXPECT_NE(info.name.find(c.name), std::string::npos) << info.name;
    EXPECT_EQ(info.includeFile, c.includeFile) << c.name;
    EXPECT_EQ(info.lineInfo[0], c.info[0]) << c.name;
    EXPECT_EQ(info.lineInfo[1], c.info[1]) << c.name;
  }
  EXPECT_FALSE(ppIncludeLineInfo(5).has_value());
}

TEST_F(LineSync, PositionsCarryFileOffsetsWhenSynchronised) {
  for (bool sync : {false, true}) {
    start(sync);
    std::string main = file("pos.c", "ab\r\n\tcd ef\r\n");
    ASSERT_TRUE(ppStartInputFile(main.c_str()));
    EXPECT_EQ(ppGetToken().text, "ab");
    EXPECT_EQ(ppGetToken().text, "cd");
    PpSourcePosition p;
    ppCurrentPosition(p);
    EXPECT_EQ(p.line, 2u);
    EXPECT_EQ(p.column, 11u); // the tab counts to column 9
    // Line 2 starts at offset 4; the blank after `cd` is at offset 7, given as 8.
    EXPECT_EQ(p.offset, sync ? 8u : 11u) << sync;
    // Inserted text has no file offsets.
    ppInsertText("q r");
    EXPECT_EQ(ppGetToken().text, "q");
    ppCurrentPosition(p);
    EXPECT_EQ(p.offset, p.column) << sync;
  }
}

TEST_F(LineSync, SnapshotIsTakenOncePerRecord) {
  start(true);
  file("inc.h", "x y\n");
  std::string main = file("snap.c", "a b\nc d\n");
  ASSERT_TRUE(ppStartInputFile(main.c_str()));
  EXPECT_FALSE(ppLineSyncHead().taken);
  EXPECT_EQ(ppGetToken().text, "a");
  EXPECT_EQ(ppGetToken().text, "b");
  EXPECT_EQ(ppGetToken().text, "c");
  ppSnapshotPosition();
  PpLineSyncRecord head = ppLineSyncHead();
  EXPECT_TRUE(head.taken);
  EXPECT_EQ(head.file, 0u);
  EXPECT_EQ(head.line, 2u);
  EXPECT_EQ(head.offset, 5u); // behind `c` on the line starting at 4
  // Not pending any more: a later snapshot changes nothing.
  EXPECT_EQ(ppGetToken().text, "d");
  ppSnapshotPosition();
  EXPECT_EQ(ppLineSyncHead().offset, 5u);

  PpPosition at{0, 2, 1, 0};
  EXPECT_EQ(ppIncludeNamedFile("inc.h", at, 0), 1);
  ASSERT_EQ(ppLineSyncClosed().size(), 1u);
  const PpLineSyncRecord &closed = ppLineSyncClosed()[0];
  EXPECT_EQ(closed.line, 2u);
  EXPECT_EQ(closed.offset, 5u);
  EXPECT_EQ(closed.endFile, 1u); // closed at the start of the included file
  EXPECT_EQ(closed.endLine, 1u);
  EXPECT_EQ(closed.endOffset, 1u);
  EXPECT_FALSE(ppLineSyncHead().taken);
  ppSnapshotPosition();
  EXPECT_TRUE(ppLineSyncHead().taken);
  EXPECT_EQ(ppLineSyncHead().file, 1u);
  EXPECT_EQ(ppLineSyncHead().offset, 0u);
  EXPECT_EQ(spelled(), "x y");
}

// A second input starts with no file read: a header the first input read is known by none of the
// second's files (here its own first include, a header with another guard, took the first's
// place in the file table).
TEST_F(LineSync, ASecondInputKnowsNoFileOfTheFirst) {
  start(false);
  file("g.h", "#ifndef G\n#define G\ng\n#endif\n");
  file("o.h", "#ifndef O\n#define O\no\n#endif\n");
  const std::string first = file("first.c", "#include \"g.h\"\n");
  const std::string second =
      file("second.c", "#undef G\n#include \"o.h\"\n#include \"g.h\"\nafter\n");
  ASSERT_TRUE(ppStartInputFile(first.c_str()));
  EXPECT_EQ(spelled(), "g");
  ASSERT_TRUE(ppStartInputFile(second.c_str()));
  EXPECT_EQ(spelled(), "o g after");
  EXPECT_TRUE(diags.empty());
}

TEST_F(LineSync, SnapshotNeedsSynchronisation) {
  start(false);
  std::string main = file("nosync.c", "a\n");
  ASSERT_TRUE(ppStartInputFile(main.c_str()));
  ppSnapshotPosition();
  EXPECT_FALSE(ppLineSyncHead().taken);
}

TEST_F(LineSync, NamedIncludeIsReadBeforeTheRestOfTheInput) {
  start(false);
  file("inc.h", "x\ny\n");
  std::string main = file("named.c", "a\nb c\n");
  ASSERT_TRUE(ppStartInputFile(main.c_str()));
  EXPECT_EQ(ppGetToken().text, "a");
  EXPECT_EQ(ppGetToken().text, "b");
  PpPosition at{0, 9, 4, 0};
  const int index = ppIncludeNamedFile("inc.h", at, 0);
  EXPECT_EQ(index, 1);
  PpFileInfo info;
  ASSERT_EQ(ppFileInfo(1, info, 0), 0);
  EXPECT_EQ(info.includeLine, 2u); // included where the input stood
  EXPECT_EQ(info.includeFile, 0u);
  PpTok x = ppGetToken();
  EXPECT_EQ(x.text, "x");
  EXPECT_EQ(x.file, 1u);
  EXPECT_EQ(x.line, 1u);
  EXPECT_EQ(spelled(), "y c");
  EXPECT_TRUE(diags.empty());
}

TEST_F(LineSync, NamedIncludeThatCannotBeOpenedReports55) {
  struct Case {
    const char *name;
    unsigned flags;
  } cases[] = {
      {"missing.h", 0}, {"there.h", 1}, // `<there.h>` does not search the source's directory
  };
  for (const Case &c : cases) {
    start(false);
    diags.clear();
    file("there.h", "t\n");
    std::string main = file("fail.c", "a\n");
    ASSERT_TRUE(ppStartInputFile(main.c_str()));
    EXPECT_EQ(ppGetToken().text, "a");
    PpPosition at{0, 7, 3, 0};
    EXPECT_EQ(ppIncludeNamedFile(c.name, at, c.flags), -1) << c.name;
    ASSERT_EQ(diags.size(), 1u) << c.name;
    EXPECT_EQ(diags[0].ppNumber, 55);
    EXPECT_EQ(diags[0].message, 3008);
    EXPECT_EQ(diags[0].line, 7u);
    EXPECT_EQ(diags[0].column, 3u);
    EXPECT_EQ(diags[0].inserts[0], c.name);
    PpFileInfo info;
    EXPECT_EQ(ppFileInfo(1, info, 0), -1) << c.name; // no record left behind
    EXPECT_EQ(spelled(), "");
  }
  // With the file's folder searched for `<...>` names it opens.
  start(false);
  PpOptions o = ppGetOptions();
  o.includeDirs.push_back(dir);
  ppSetOptions(o);
  std::string main = file("found.c", "a\n");
  ASSERT_TRUE(ppStartInputFile(main.c_str()));
  EXPECT_EQ(ppIncludeNamedFile("there.h", PpPosition{}, 1), 1);
  EXPECT_EQ(spelled(), "t a");
}

} // namespace
