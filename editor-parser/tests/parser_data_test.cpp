/*
 * Checks how the data file is read into the keyword, help topic and indent tables, how the lookups
 * use them, and how the AIDLG command writes changed indents back. Each test passes its file text
 * to a Session, whose init loads it, and then looks at the tables, the logged messages or the file
 * on disk. A line holds one or more names, a help topic, a group, an indent, a second value and
 * levels, and it must end with a line break.
 */
#include "parser_fixture.h"

#include <algorithm>
#include <random>

using namespace fixture;

namespace {

// An instance whose data file is `text`, loaded at init.
struct Loaded {
  explicit Loaded(const std::string &text) : s({"X;"}, DataFile().line(text)) {}
  Session s;
  LS_INSTANCE &inst() { return s.inst(); }
};

TEST(ParserData, OneLineMakesKeywordAndIndentEntries) {
  Loaded l("DO, END * FLO 0 3 KUB,KUB2\n");
  EXPECT_EQ(l.s.initResult(), 0);
  auto &kw = l.inst().keywordTable;
  // Both names on the line get an entry of their own with the same values.
  ASSERT_EQ(kw.size(), 2u);
  EXPECT_EQ(kw[0].name, "DO");
  EXPECT_EQ(kw[1].name, "END");
  for (auto &e : kw) {
    EXPECT_EQ(e.group, KG_FLO);
    // KUB is the highest bit and KUB2 the next one.
    EXPECT_EQ(e.levels, 0xC0000000u);
  }
  // A star as topic makes no entry at all.
  EXPECT_TRUE(l.inst().helpTopicTable.empty());
  ASSERT_EQ(l.inst().indentTable.size(), 2u);
  for (auto &e : l.inst().indentTable) {
    EXPECT_EQ(e.indent, 0);
    EXPECT_EQ(e.second, 3);
  }
}

TEST(ParserData, LevelStarGivesMaskZeroAndOtherLevel) {
  Loaded l("Thread HelpTop T2 * * *\n");
  ASSERT_EQ(l.inst().keywordTable.size(), 1u);
  EXPECT_EQ(l.inst().keywordTable[0].name, "THREAD");
  EXPECT_EQ(l.inst().keywordTable[0].group, KG_T2);
  // A star as level gives no bits, so the word matches none of the levels switched on below.
  // keywordClass then returns its second choice, and its third when the group differs.
  EXPECT_EQ(l.inst().keywordTable[0].levels, 0u);
  l.inst().languageLevels = 0xE0000000u;
  EXPECT_EQ(keywordClass(l.inst(), "THREAD", KG_T2, 1, 2, 3), 2);
  EXPECT_EQ(keywordClass(l.inst(), "THREAD", KG_T1, 1, 2, 3), 3);
  EXPECT_STREQ(helpTopic(l.inst(), "THREAD"), "HelpTop");
  EXPECT_TRUE(l.inst().indentTable.empty());
}

// A file text, the message it must give, and the rest of the logged call from behind the message
// number.
struct BadFile {
  const char *text;
  int message;
  const char *inserts;
};

class ParserDataErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(ParserDataErrors, StopTheLoad) {
  Loaded l(GetParam().text);
  EXPECT_EQ(l.s.initResult(), 1);
  std::string expected = "LoadMessage(" + std::to_string(GetParam().message) + GetParam().inserts;
  // One message alone shows that the load ends at the first bad line.
  EXPECT_EQ(logged("LoadMessage(").size(), 1u);
  EXPECT_EQ(logged("LoadMessage(").at(0), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParserDataErrors,
                         ::testing::Values(BadFile{"DO * FLO 0 3 FOO\n", 17, ", 1)"},
                                           BadFile{"A * T0 * * *\nDO * FLO 0 3\n", 17, ", 2)"},
                                           BadFile{"DO * FLO 0 3 KUB junk\n", 17, ", 1)"},
                                           BadFile{"DO * FLO 99999999999 3 KUB\n", 17, ", 1)"},
                                           BadFile{"DO * XYZ 0 3 KUB\n", 16, ", 1)"},
                                           BadFile{"* c\n\nDO * FLO 0 3 KUB\n", 16, ", 2)"},
                                           BadFile{"   \n", 16, ", 1)"},
                                           BadFile{"DO * FLO 0 3 KUB\nEND * FLO 0 3 KUB", 18,
                                                   ", 2, 2500)"}));

TEST(ParserData, RemarksAndCommentsChangeNothing) {
  Loaded a("DO * FLO 0 3 KUB\n");
  Loaded b("* comment\nDO * FLO 0 3 KUB ; remark\n");
  EXPECT_EQ(b.s.initResult(), 0);
  ASSERT_EQ(b.inst().keywordTable.size(), 1u);
  EXPECT_EQ(b.inst().keywordTable[0].levels, a.inst().keywordTable[0].levels);
  EXPECT_EQ(b.inst().indentTable[0].indent, a.inst().indentTable[0].indent);
}

// The group is part of the key: HANDLE has one entry for each group, and the levels of one do not
// show in the other.
TEST(ParserData, OneNameInTwoGroups) {
  Loaded l("HANDLE * ATQ * * KUB\nHANDLE * TYF * * OS\n");
  EXPECT_EQ(isKeyword(l.inst(), "HANDLE", KG_ATQ), 1);
  EXPECT_EQ(isKeyword(l.inst(), "HANDLE", KG_TYF), 1);
  EXPECT_EQ(isKeyword(l.inst(), "HANDLE", KG_T0), 0);
  EXPECT_EQ(isKeywordAtLevel(l.inst(), "HANDLE", KG_ATQ, LEVEL_KUB), 1);
  EXPECT_EQ(isKeywordAtLevel(l.inst(), "HANDLE", KG_TYF, LEVEL_KUB), 0);
  EXPECT_EQ(isKeywordAtLevel(l.inst(), "HANDLE", KG_TYF, LEVEL_OS), 1);
}

TEST(ParserData, LongHelpTopicIsCutTo19) {
  Loaded l("DO ABCDEFGHIJKLMNOPQRSTUVWXYZ FLO 0 3 KUB\n");
  EXPECT_EQ(l.s.initResult(), 0);
  // Of the 26 letters 19 are kept, and the cut does not make the load fail.
  EXPECT_STREQ(helpTopic(l.inst(), "DO"), "ABCDEFGHIJKLMNOPQRS");
}

TEST(ParserData, TablesHoldAtMost1100Entries) {
  std::string text;
  // One line more than the tables hold; W1099 takes the last place and W1100 is dropped.
  for (int i = 0; i < 1101; ++i)
    text += "W" + std::to_string(i) + " T" + std::to_string(i) + " T0 1 2 KUB\n";
  Loaded l(text);
  EXPECT_EQ(l.inst().keywordTable.size(), 1100u);
  EXPECT_EQ(l.inst().helpTopicTable.size(), 1100u);
  EXPECT_EQ(l.inst().indentTable.size(), 1100u);
  EXPECT_EQ(isKeyword(l.inst(), "W1099", KG_T0), 1);
  EXPECT_EQ(isKeyword(l.inst(), "W1100", KG_T0), 0);
}

TEST(ParserData, LookupsFindEveryEntryOfAShuffledFile) {
  std::vector<std::string> lines;
  const char *groups[] = {"ATU", "ATQ", "FLO", "BIF", "TYF", "CON", "SOP", "OPT",
                          "OPS", "ENV", "T0",  "T1",  "T2",  "PPS", "EXEC"};
  const int groupNumbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
  for (int i = 0; i < 600; ++i)
    lines.push_back("k" + std::to_string(i * 7919 % 1000) + " h" + std::to_string(i) + " " +
                    groups[i % 15] + " " + std::to_string(i) + " * KUB\n");
  // A fixed seed gives the same order in each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::shuffle(lines.begin(), lines.end(), rng);
  std::string text;
  for (auto &l : lines)
    text += l;
  Loaded l(text);
  ASSERT_EQ(l.s.initResult(), 0);
  for (int i = 0; i < 600; ++i) {
    // The file has the names in lower case, while the lookups take them in upper case.
    std::string name = "K" + std::to_string(i * 7919 % 1000);
    EXPECT_EQ(isKeyword(l.inst(), name.c_str(), groupNumbers[i % 15]), 1) << name;
    EXPECT_STREQ(helpTopic(l.inst(), name.c_str()), ("h" + std::to_string(i)).c_str());
    ASSERT_NE(indentEntry(l.inst(), name), nullptr);
    EXPECT_EQ(indentEntry(l.inst(), name)->indent, i);
  }
}

TEST(ParserData, AidlgRewritesTheIndentField) {
  std::string text = "* remark line\nDo , END  *  FLO   3   0   KUB ; keep\nIF * T0 * 2 KUB\n"
                     "ELSE * T0 1 1 KUB\n";
  Session s({"X;"}, DataFile().line(text));
  // The script answers the dialog with new values for DO and IF. Only the digits of the DO line
  // change, and its blanks, remark and second name stay; IF has a star in that field, so its 9 is
  // not written.
  tessel::setAutoIndentScript(0x00030001u, {{"DO", 5}, {"IF", 9}});
  EXPECT_EQ(s.command("AIDLG"), 0);
  EXPECT_EQ(readFile(s.dir().file("qzkpprs.dat")),
            "* remark line\nDo , END  *  FLO   5   0   KUB ; keep\nIF * T0 * 2 KUB\n"
            "ELSE * T0 1 1 KUB\n");
  // Counting the entries of the folder shows that no work file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.dir().path()),
                          std::filesystem::directory_iterator{}),
            1)
      << "only the data file is left";
  EXPECT_EQ(indentEntry(s.inst(), "DO")->indent, 5) << "the table changes in place";
}

TEST(ParserData, AidlgWritesNothingUnlessConfirmed) {
  std::string text = "DO * FLO 3 0 KUB\n";
  // A file is written only if the low half of the answer is 1 and the high half is 3 or 4; each of
  // these four breaks one of the two conditions.
  for (uint32_t answer : {0x00030000u, 0x00020001u, 0x00050001u, 0x00040002u}) {
    Session s({"X;"}, DataFile().line(text));
    tessel::setAutoIndentScript(answer, {{"DO", 5}});
    tessel::clearLog();
    EXPECT_EQ(s.command("AIDLG"), 0);
    // Without a confirmation the data file is not even searched for.
    EXPECT_TRUE(logged("EditSearchPath").empty());
    EXPECT_EQ(readFile(s.dir().file("qzkpprs.dat")), text);
  }
  Session s({"X;"}, DataFile().line(text));
  tessel::setAutoIndentScript(0x00040001u, {{"DO", 7}});
  EXPECT_EQ(s.command("AIDLG"), 0);
  EXPECT_EQ(readFile(s.dir().file("qzkpprs.dat")), "DO * FLO 7 0 KUB\n");
}

TEST(ParserData, AidlgLeavesTheFileWhenTheNewOneCannotBeMade) {
  std::string text = "DO * FLO 3 0 KUB\n";
  Session s({"X;"}, DataFile().line(text));
  // A folder takes the name of the new file, and the folder inside keeps it from being removed as
  // an empty one. The literal is split because "d" is a hex digit and would otherwise be read as
  // part of the escape.
  std::filesystem::create_directory(s.dir().file("qzkpprs.\x9B"
                                                 "dt"));
  std::filesystem::create_directory(s.dir().file("qzkpprs.\x9B"
                                                 "dt/x"));
  tessel::setAutoIndentScript(0x00030001u, {{"DO", 5}});
  tessel::clearLog();
  EXPECT_EQ(s.command("AIDLG"), 1);
  EXPECT_TRUE(messageReported(51));
  // The old file must still have its full text after the failure.
  EXPECT_EQ(readFile(s.dir().file("qzkpprs.dat")), text);
}

} // namespace
