// Walks, the loop check (with tsort as the judge), link fix-up, the
// dependency check and printing.
#include "orlop_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {
using orlop_test::EngineScope;
using orlop_test::golden;
using orlop_test::Selection;

// The callbacks are plain functions without state of their own, so they log here. The vector
// outlives each test, and a test has to clear it before the walk it wants to look at.
std::vector<std::string> visits;

// The prefix keeps an action apart from a file type of the same name, and the zero result lets the
// walk go on.
int recordAction(ORLOP_ACTION_TOKEN *x, ORLOP_ARG_RC *) {
  visits.push_back(std::string("A:") + x->pAction->pszActionTitle);
  return 0;
}
int recordFile(ORLOP_FILE_TOKEN *f, ORLOP_ARG_RC *) {
  visits.push_back(std::string("F:") + f->Mask);
  return 0;
}
// 42 just has to differ from 0 and from the codes the walk returns itself, such as 95 for a stop
// request, so that the test can tell where it came from.
int failOnLink(ORLOP_ACTION_TOKEN *x, ORLOP_ARG_RC *) {
  return std::string(x->pAction->pszActionTitle) == "Link" ? 42 : 0;
}

// The type o is both the target of Compile and the source of Link, yet it is visited once, between
// the two. Both sources of Compile come before it, in the order of its source list.
TEST(OrlopWalk, ProducersBeforeTheTokenAndConsumersAfter) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;h;", "o;");
  s.add("Link", "o;", "exe;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ARG_RC record{};
  visits.clear();
  ASSERT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, recordAction, recordFile, &record), 0);
  EXPECT_EQ(visits,
            (std::vector<std::string>{"F:c", "F:h", "A:Compile", "F:o", "A:Link", "F:exe"}));
  // A second walk starts afresh; a non-zero result ends it at once.
  visits.clear();
  // failOnLink logs nothing, so the actions are missing from the list. F:o shows that the walk got
  // past Compile, and the absence of F:exe shows that nothing is visited after the failing Link.
  EXPECT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, failOnLink, recordFile, &record), 42);
  EXPECT_EQ(visits, (std::vector<std::string>{"F:c", "F:h", "F:o"}));
}

TEST(OrlopWalk, StopRequestEndsTheWalk) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ARG_RC record{};
  // The request is set before the walk starts, so both calls must notice it on their own and
  // return 95.
  dezoviruGlobal.stopRequested = 1;
  EXPECT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, recordAction, nullptr, &record), 95);
  EXPECT_EQ(OrlopUtil_CheckLoops(s.head(), &record), 95);
  EXPECT_EQ(dezoviruGlobal.stopRequested, 1u); // cleared only at the end of a run
  // The flag is global and the walk leaves it set, so it has to be reset here or it would still be
  // set after this test.
  dezoviruGlobal.stopRequested = 0;
}

TEST(OrlopWalk, AnEntryWithoutTokenIsNamed) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  // Other shares no type with Compile, so growing the graph gives it no token but still succeeds.
  // The gap is reported later by the loop check, which points pvData at the action concerned.
  s.add("Other", "x;", "y;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ARG_RC record{};
  EXPECT_EQ(OrlopUtil_CheckLoops(s.head(), &record), 17402);
  EXPECT_EQ(record.pvData, s.entry(1)->pAction);
}

TEST(OrlopLoops, TwoActionCycleIsShownAndRefused) {
  EngineScope scope;
  Selection s;
  // A reads what B makes and B reads what A makes, so neither can come first.
  s.add("A", "f2;", "f1;");
  s.add("B", "f1;", "f2;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ARG_RC record{};
  // A value other than zero is put in beforehand, so that the check below proves the call resets
  // it.
  record.ulRC = 5;
  // The queued 0 refuses to go on, which turns the question into the result 17391.
  scope.frontEnd.answers = {0};
  EXPECT_EQ(OrlopUtil_CheckLoops(s.head(), &record), 17391);
  EXPECT_EQ(record.ulRC, 0u);
  // The connecting words come from the message strings, so the test does not depend on their
  // wording. They must be different and the first must not be empty, or the expected chain could
  // match a wrong one.
  const std::string made = scope.frontEnd.loadString(11043).str();
  const std::string reads = scope.frontEnd.loadString(11044).str();
  ASSERT_FALSE(made.empty());
  ASSERT_NE(made, reads);
  ASSERT_EQ(scope.frontEnd.questions.size(), 1u);
  // The chain starts and ends with B and names the type between each pair of actions: B, f2, A,
  // f1, B. The remaining two inserts are empty.
  EXPECT_EQ(scope.frontEnd.questions[0],
            "17391|B" + reads + "f2" + made + "A" + reads + "f1" + made + "B||");
}

TEST(OrlopLoops, GoingOnAsksOnceAndLaterWalksPassSilently) {
  EngineScope scope;
  Selection s;
  s.add("A", "f2;", "f1;");
  s.add("B", "f1;", "f2;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ARG_RC record{};
  // The answer 1 accepts the loop, so the same graph that was refused in the previous test now
  // passes with 0.
  scope.frontEnd.answers = {1};
  EXPECT_EQ(OrlopUtil_CheckLoops(s.head(), &record), 0);
  EXPECT_EQ(scope.frontEnd.questions.size(), 1u);
  visits.clear();
  EXPECT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, recordAction, nullptr, &record), 0);
  // The cycle is still there, but the walk visits each action once and ends. The unchanged
  // question count below shows that the consent is remembered.
  EXPECT_EQ(visits, (std::vector<std::string>{"A:A", "A:B"}));
  EXPECT_EQ(scope.frontEnd.questions.size(), 1u);
}

// The type graph of a selection: source type -> action -> target type.
bool tsortFindsALoop(const std::vector<std::array<std::string, 3>> &actions) {
  std::string name = (std::filesystem::temp_directory_path() / "orlop_tsort_XXXXXX").string();
  // mkstemp replaces the six X in place, so it needs the string's own writable buffer, and it
  // creates the file, which makes the name unique.
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  std::ofstream out(name);
  for (const auto &[title, sources, targets] : actions) {
    // Each output line is one edge, first name before second. The prefixes keep a type and an
    // action with the same name from becoming one node.
    for (const std::string &t : orlop_test::TypeOracle::split(sources.c_str()))
      out << "type_" << t << " act_" << title << "\n";
    for (const std::string &t : orlop_test::TypeOracle::split(targets.c_str()))
      out << "act_" << title << " type_" << t << "\n";
  }
  // Closing flushes the stream. Without it tsort could read an incomplete graph.
  out.close();
  const std::string command = std::string("tsort ") + name + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ::close(fd);
  std::remove(name.c_str());
  // tsort ends with a non-zero status when its input contains a loop.
  return status != 0;
}

TEST(OrlopLoops, LoopsAgreeWithTsort) {
  // The fixed seed makes every run check the same 80 graphs, so a reported round number can be
  // reproduced.
  std::mt19937 random(37);
  const char *types[] = {"a", "b", "c", "d", "e"};
  int loops = 0, checked = 0;
  for (int round = 0; round < 80; ++round) {
    std::vector<std::array<std::string, 3>> actions;
    // Gives two to four actions over five types, few enough that loops come up often.
    const int count = 2 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
      const unsigned src = random() % 5;
      // A target equal to the source would be a loop of one action in tsort's graph, so it moves
      // to the next type: source 4 and target 4 give target 0.
      unsigned tgt = random() % 5;
      if (tgt == src)
        tgt = (tgt + 1) % 5;
      std::string targets = std::string(types[tgt]) + ";";
      // About a third of the actions get a second target two types further on, for instance 4
      // gives 1. It is left out when it would be the source.
      if (random() % 3 == 0 && (tgt + 2) % 5 != src)
        targets += std::string(types[(tgt + 2) % 5]) + ";";
      actions.push_back({"x" + std::to_string(i), std::string(types[src]) + ";", targets});
    }
    EngineScope scope;
    Selection s;
    for (const auto &[title, sources, targets] : actions)
      s.add(title, sources, targets);
    ASSERT_EQ(scope.grow(s), 0);
    // Actions without a token make the check return 17402 instead of looking for loops, so such
    // rounds are skipped and not counted.
    bool connected = true;
    for (int i = 0; i < count; ++i)
      connected = connected && s.token(i) != nullptr;
    if (!connected)
      continue;
    ++checked;
    ORLOP_ARG_RC record{};
    // No answer is queued, so the comparison needs an unanswered question to end as a refusal.
    const bool engineLoop = OrlopUtil_CheckLoops(s.head(), &record) == 17391;
    loops += engineLoop ? 1 : 0;
    EXPECT_EQ(engineLoop, tsortFindsALoop(actions)) << "round " << round;
  }
  // These limits keep the test from passing on nothing: enough graphs must be connected, and there
  // must be some with and some without a loop.
  EXPECT_GE(checked, 20);
  EXPECT_GE(loops, 3);
  EXPECT_LT(loops, checked);
}

TEST(OrlopChecks, FixLinksMarksTheLinkingActionOnlyWhenFed) {
  for (bool fed : {true, false}) {
    EngineScope scope;
    Selection s;
    // Strip reads and makes the same type. With Compile in front there is a producer of o and
    // Strip is token 1; without it Strip is token 0 and must stay unmarked.
    if (fed)
      s.add("Compile", "c;", "o;");
    s.add("Strip", "o;", "o;");
    ASSERT_EQ(scope.grow(s), 0);
    ORLOP_ARG_RC record{};
    ASSERT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, nullptr, OrlopChk_FixLinks, &record), 0);
    EXPECT_EQ(s.token(fed ? 1 : 0)->fActiveLink, fed ? 1 : 0);
  }
}

// A detail over SOURCES naming DEPENDS as dependencies.
struct DetailData {
  // The source list points into these strings, and detail points into the two blocks. The object
  // must therefore stay where it is, because the lists in a copy would still refer to the first
  // one.
  std::vector<std::string> sources;
  std::vector<char> depends;
  std::vector<char> sourceBlock;
  ORLOP_DETAIL detail{};
  DetailData(ORLOP_ACTION_TOKEN *owner, std::vector<std::string> names,
             const std::vector<std::string> &dependNames)
      : sources(std::move(names)) {
    // The entries follow the header in the same allocation, so the block is sized for the header
    // plus one entry for each source.
    sourceBlock.resize(sizeof(LIST_OF_SOURCE) + sources.size() * sizeof(LIST_OF_SOURCE_ENTRY));
    auto *list = reinterpret_cast<LIST_OF_SOURCE *>(sourceBlock.data());
    list->count = list->validCount = static_cast<uint32_t>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
      list->entry[i] = {1, sources[i].c_str()};
    // The names are stored one after another, each with its closing zero byte. "*.C" and "z.h"
    // take 4 bytes each, which gives a buffer size of 8.
    std::string area;
    for (const std::string &d : dependNames)
      area.append(d).push_back('\0');
    depends.resize(9 + area.size());
    auto *dep = reinterpret_cast<LIST_OF_DEPEND *>(depends.data());
    dep->ulNumOfEntries = static_cast<IPH_ULONG>(dependNames.size());
    dep->ulBufferSize = static_cast<IPH_ULONG>(area.size());
    std::copy(area.begin(), area.end(), dep->cBuffer);
    detail.pstSourceList = list;
    detail.pstDependList = dep;
    detail.pActTok = owner;
  }
};

TEST(OrlopChecks, SourceNamedAsDependencyNeedsConsent) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ACTION_TOKEN *compile = s.token(0);
  DetailData older(compile, {"a.c"}, {"*.h"});
  // The pattern "*.C" must match sources ending in ".c", so case is ignored.
  DetailData newer(compile, {"x.c", "y.c"}, {"*.C", "z.h"});
  // The newer detail comes first in the list, which sets the order of the questions: x.c, y.c,
  // then a.c.
  newer.detail.pNext = &older.detail;
  compile->pDetail = &newer.detail;
  ORLOP_ARG_RC record{};
  record.ulRC = 3;
  // The first two questions are accepted and the third is refused. The refusal decides the result,
  // although consent was given before it.
  scope.frontEnd.answers = {1, 1, 0};
  EXPECT_EQ(OrlopChk_Action(compile, &record), 17385);
  EXPECT_EQ(record.ulRC, 0u);
  // a.c is asked about although its own detail names just *.h, so the dependencies of one detail
  // count against the sources of the other. The last insert lists the newest detail's sources in
  // each question, even for a.c.
  EXPECT_EQ(scope.frontEnd.questions,
            (std::vector<std::string>{"17385|x.c|Compile|x.c, y.c", "17385|y.c|Compile|x.c, y.c",
                                      "17385|a.c|Compile|x.c, y.c"}));
}

TEST(OrlopChecks, NoDependencyNoQuestion) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  // The names differ in their extension alone, which must not count as a match.
  DetailData only(s.token(0), {"a.c"}, {"a.h"});
  s.token(0)->pDetail = &only.detail;
  ORLOP_ARG_RC record{};
  EXPECT_EQ(OrlopChk_Action(s.token(0), &record), 0);
  EXPECT_TRUE(scope.frontEnd.questions.empty());
}

// Printed records contain addresses that differ from run to run. Each hexadecimal number is
// replaced by PTR, so the text can be compared with a fixed one.
std::string printed(ORLOP_PRINT_TYPE type, const void *record) {
  testing::internal::CaptureStdout();
  OrlopUtil_Print(type, record, "");
  std::string text = testing::internal::GetCapturedStdout();
  return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "PTR");
}

TEST(OrlopPrint, SmallGraphEqualsGolden) {
  EngineScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  s.add("Link", "o;", "exe;");
  ASSERT_EQ(scope.grow(s), 0);
  UI_FILENAME file{};
  std::snprintf(file.szFilePathName, sizeof file.szFilePathName, "c:\\work\\a.c");
  // The file name starts after "c:\work\", which is 8 characters long.
  file.ulFileNameOffset = 8;
  ORLOP_FILENAMES_LIST node{&file, nullptr, 1};
  ORLOP_FILE_TOKEN *c = s.token(0)->apSFileTok[0];
  // The list and its count are separate fields, so both have to be set to describe the one file.
  c->lFiles = &node;
  c->FilesNum = 1;
  const std::string text = printed(VPT_ORLOP_ACTIONS_LIST, s.head());
  EXPECT_EQ(text, golden("orlop_print_graph.txt")) << text;
}

TEST(OrlopPrint, NullAndUnknownRecords) {
  EXPECT_EQ(printed(VPT_ORLOP_DETAIL, nullptr), "VPT_ORLOP_DETAIL\n|  Data pointer is NULL.\n");
  // The address of a real variable is passed so that the unknown type is reported and not the null
  // pointer.
  int dummy = 0;
  EXPECT_EQ(printed(static_cast<ORLOP_PRINT_TYPE>(9), &dummy),
            "unknown\n|  Unknown Orlop Print Type received.\n");
  // The record starts zeroed, so the printed zeros for the offset and fInserted are known values.
  UI_FILES_LIST entry{};
  std::snprintf(entry.File.szFilePathName, sizeof entry.File.szFilePathName, "b.c");
  entry.fFileValidForAType = 1;
  EXPECT_EQ(printed(VPT_UI_FILES_LIST, &entry),
            "VPT_UI_FILES_LIST\n|  File.szFilePathName: b.c\n|  File.ulFileNameOffset: 0\n|  "
            "fInserted: 0\n|  fFileValidForAType: 1\n");
}

} // namespace
