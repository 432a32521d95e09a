// The source listing: lines of the main and included files, long lines, pages.
#include "driver/fe_listing.h"

#include "../front/tests/fakes/fe_defined_types.h"
#include "../front/tests/fakes/fe_test_tables.h"
#include "../src/fe_listing_format.h"
#include "driver/fe_driver.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"
#include "outfile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using orx::fe::FeDiagnosticSettings;
using orx::fe::feDiagnosticSettings;

std::string listingTmp(const std::string &name) {
  return std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + name;
}

// Binary mode keeps form feeds and line ends as written. A file that can't be opened gives an
// empty string.
std::string listingContents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getline drops the newline, and a newline at the very end adds no empty line: "a\nb\n" gives two
// elements.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// Captions short enough to read in the expectations.
const std::map<int, std::string> kCaptions = {
    {3018, "HDR %1$s page %3$d\n"},
    {3020, "S1"},
    {3021, "S2"},
    {3099, "S3"},
    {3100, "S4"},
    {3022, "%d:%ld%s"},
    {3059, "%ld%s"},
    {3130, "%s%s%s\n"},
    {3023, "M"},
    {3024, "INC\n"},
    {3097, "NUM NAME\n"},
    {3086, "END INC\n"},
    {3025, "XREF"},
    {3108, "X1"},
    {3109, "X2"},
    {3087, "END XREF"},
    {3026, "D"},
    {3027, "R"},
    {3028, "M"},
    {3114, "%s"},
    {3119, "Q"},
    {3030, " in"},
    {3061, "SUM\n"},
    {3064, "counts %d %d %d %d %d %d\n"},
    {3088, "C\n"},
    {3082, "MSG\n"},
    {3065, "END SUM\n"},
};

// The test's captions, with EXTRA's texts in place of or beside them.
void useCaptionsWith(std::map<int, std::string> extra) {
  // The function outlives this call, so it owns EXTRA by move. EXTRA is searched first, and a
  // number found in neither map has an empty caption.
  orx::fe::feSetMessageTextSource([extra = std::move(extra)](int n) {
    auto it = extra.find(n);
    if (it != extra.end())
      return it->second;
    auto c = kCaptions.find(n);
    return c == kCaptions.end() ? std::string() : c->second;
  });
}

// A listing on a temporary file with listingActive set, the test's captions
// and a sink that keeps the reports.
class FeListingTest : public ::testing::Test {
protected:
  // Builds the surroundings a listing writes in, all of it process-wide: driver, captions, sink,
  // message counts, file table and settings. The listing itself gets just a path here; its file is
  // opened by the first write, which lets tests check that nothing was created.
  void SetUp() override {
    driver_ = feCreateDriver();
    orx::fe::feSetMessageTextSource([](int n) {
      auto it = kCaptions.find(n);
      return it == kCaptions.end() ? std::string() : it->second;
    });
    // The sink stores only the message numbers. It holds this fixture's address, so TearDown has
    // to put the previous one back.
    previousSink_ = orx::fe::feSetDiagnosticSink(
        [this](const orx::fe::FeDiagnostic &d) { reports.push_back(d.number); });
    orx::fe::feDiagnosticServices().messageText = [](int n, const char *, const char *,
                                                     const char *, bool) {
      return "text of " + std::to_string(n);
    };
    // The summary prints these counts, so reports made by earlier tests must not show in them.
    orx::fe::feResetMessageCounts();
    orx::fe::feFileTableReset();
    orx::fe::feFileTableStart("main.c");
    // Gives main.c the index 0; files entered by the tests follow from 1.
    orx::fe::feFileIndex("main.c", true);
    feListingSettings() = FeListingSettings{};
    FeListingSettings &s = feListingSettings();
    s.listSource = true;
    // High enough that no page fills up by itself; tests about page breaks lower it.
    s.linesPerPage = 1000;
    s.compileTime = 86400;
    // Tells the listing which line is being read. Tests move readingLine to make a diagnostic
    // belong to a line that isn't listed yet.
    s.readingPosition = [this](uint32_t &file, uint32_t &line) {
      file = readingFile;
      line = readingLine;
    };
    // Each test writes a file named after itself, so that no test reads another's output.
    path = listingTmp(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                      ".lst");
    listing = std::make_unique<FeListing>();
    listing->path = path;
    // listingFile only points at the listing; the unique_ptr owns it.
    listingFile = listing.get();
    listingActive = true;
  }
  void TearDown() override {
    // The listing goes first because its destructor still writes pending text, and for that it
    // needs the settings and the file table that are reset below.
    listing.reset();
    listingActive = false;
    listingFile = nullptr;
    feListingSettings() = FeListingSettings{};
    feDiagnosticSettings() = FeDiagnosticSettings{};
    orx::fe::feDiagnosticServices() = orx::fe::FeDiagnosticServices{};
    orx::fe::feSetDiagnosticSink(previousSink_);
    orx::fe::feResetMessageCounts();
    orx::fe::feFileTableReset();
    driver_.reset();
  }
  // Everything written so far: in the output's temporary, which may have no name, until the
  // listing closes.
  std::string written() {
    // Text still held in the stream's buffer would be missing from the file that is read back
    // next.
    std::fflush(listing->stream);
    return listingContents(listing->output
                               ? "/proc/self/fd/" + std::to_string(listing->output->fd())
                               : path);
  }
  // TEXT is passed on with its length and with its line end still on it; the listing removes that
  // itself.
  void source(const std::string &text, uint32_t file, uint32_t line) {
    listingWriteSource(text.data(), text.size(), file, line);
  }

  std::string path;
  std::unique_ptr<FeListing> listing;
  std::vector<int> reports;
  uint32_t readingFile = 0;
  uint32_t readingLine = 0;

private:
  std::unique_ptr<FeDriver> driver_;
  orx::fe::FeDiagnosticSink previousSink_;
};

// What the first source line brings along: a form feed with the page header, then the four
// headings of the source section. These are five lines, so the first source line is at index 5 of
// linesOf.
const char *const kStart = "\fHDR main.c page 1\nS1\nS2\nS3\nS4\n";

TEST_F(FeListingTest, WithTheListingOffNothingIsWritten) {
  listingActive = false;
  // The settings that would send diagnostics to the listing are on, so it is listingActive alone
  // that keeps it silent.
  feDiagnosticSettings().listingOpen = true;
  feDiagnosticSettings().messagesToListing = true;
  listingStart();
  source("int x;\n", 0, 1);
  orx::fe::feReport(3017, 0, 1, 2);
  listingAddPending("p", -1);
  listingMarkerLine("m", 3);
  listingNoteMessage(3017, 0, 1);
  // Two included files and, below, a referenced identifier give the include table and the cross
  // reference something to write, so an empty result can't come from a lack of data.
  orx::fe::feFileIndex("a.h", true);
  orx::fe::feFileIndex("b.h", true);
  listingIncludeTable();
  FeListingIdent ident;
  ident.name = "x";
  ident.referenced = true;
  ident.references.push_back({0, 1, 1});
  feListingSettings().xrefCommandLine = 2;
  listingCrossReference(&ident);
  listingSummary();
  listingNewPage();
  feListingWrite("text\n");
  feListingWriteAt("^", 2);
  feListingWriteAtMode2("text", -1);
  feListingWriteFileSection();
  feListingWriteXref();
  EXPECT_EQ(feListingMode(0, 1), 0);
  EXPECT_EQ(listingPlaceMessage(0, 1), 0);
  // Not only the file stays untouched: nothing may be queued or noted either, or it would appear
  // once the listing was turned on.
  EXPECT_TRUE(listing->pending.empty());
  EXPECT_TRUE(listing->messages.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(listing->isOpen);
}

TEST_F(FeListingTest, SourceLinesOfTheMainFileAndOfIncludedFiles) {
  source("int x;\r\n", 0, 7);
  // Line numbers are printed modulo 100000, so 100005 appears as 5. A line of an included file
  // carries its file index in front, "2:5", while lines of file 0 have the line number alone.
  source("int y;", 2, 100005);
  // The alternative marker puts a plus sign on both sides of the text in place of the bar.
  listing->altMarker = true;
  source("int z;\n", 0, 8);
  EXPECT_EQ(written(), std::string(kStart) + "7|int x;|\n2:5|int y;|\n8+int z;+\n");
  EXPECT_EQ(listing->section, 3020u);
  EXPECT_TRUE(feListingSettings().listingStarted);
}

TEST_F(FeListingTest, ALongSourceLineIsWrittenInPiecesOf96) {
  std::string text;
  // The letters repeat every 26 characters and 96 isn't a multiple of 26, so the second piece
  // begins with 's' and can't be mistaken for the first.
  for (int i = 0; i < 200; ++i)
    text += static_cast<char>('a' + i % 26);
  source(text + "\n", 0, 1);
  std::vector<std::string> lines = linesOf(written());
  // Five lines of page start and three pieces: 200 characters make 96 + 96 + 8. Each piece repeats
  // the line number, and a backslash before the closing bar marks one that goes on.
  ASSERT_EQ(lines.size(), 8u);
  const std::string prefix = "1|";
  EXPECT_EQ(lines[5], prefix + text.substr(0, 96) + "\\|");
  EXPECT_EQ(lines[6], prefix + text.substr(96, 96) + "\\|");
  EXPECT_EQ(lines[7], prefix + text.substr(192) + "|");
  EXPECT_EQ(text.substr(192).size(), 8u);
}

TEST_F(FeListingTest, ANewlineAtThePageLimitIsFollowedByThePageHeader) {
  // The header counts as a line of its page. The first page holds 1, 2 and 3; the next holds its
  // header, 4 and 5; the last has its header and 6, which leaves lineCount at 2. The count carries
  // over from one writeText call to the next.
  feListingSettings().linesPerPage = 3;
  listing->writeText("1\n2\n3\n4\n");
  listing->writeText("5\n6\n");
  EXPECT_EQ(written(), "1\n2\n3\n\fHDR main.c page 1\n4\n5\n\fHDR main.c page 2\n6\n");
  EXPECT_EQ(feListingSettings().pageNumber, 2u);
  EXPECT_EQ(listing->lineCount, 2u);
}

TEST_F(FeListingTest, TheHeaderNamesTheTitleAndRepeatsTheSectionHeadings) {
  FeListingSettings &s = feListingSettings();
  s.listTitle = "My title";
  // The subtitle is broken at 89 characters, so 100 give a line of 89 and one of 11.
  s.listSubtitle = std::string(100, 's');
  // The captions have no text 3101, so the heading of this section comes out as the empty line at
  // the end.
  listing->section = 3101;
  listingNewPage();
  EXPECT_EQ(written(), "\fHDR My title page 1\n" + std::string(89, 's') + "\n" +
                           std::string(11, 's') + "\n\n");
}

TEST_F(FeListingTest, ADiagnosticStandsUnderItsLineWithTheMarkerAtItsColumn) {
  feDiagnosticSettings().listingOpen = true;
  feDiagnosticSettings().messagesToListing = true;
  source("int x = y;\n", 0, 1);
  // Columns are counted from 0 here and from 1 in the message: column 8 puts eight fill characters
  // before the caret and prints as "1:9".
  orx::fe::feReport(3017, 0, 1, 8); // a line listed already: at once
  readingLine = 2;
  orx::fe::feReport(3004, 0, 2, 0); // the line being read: after it
  EXPECT_EQ(listing->pending.size(), 2u);
  source("int z;\n", 0, 2);
  orx::fe::feReport(3004, 0, 40, 1); // neither: not in the listing's lines
  EXPECT_EQ(written(), std::string(kStart) + "1|int x = y;|\n" + "M========^\n" +
                           "main.c(1:9) : (W) text of 3017\n" + "2|int z;|\n" + "M^\n" +
                           "main.c(2:1) : (E) text of 3004\n");
  ASSERT_EQ(listing->messages.size(), 2u);
  // The messages are kept in order of number, so 3004 stands before 3017 although 3017 was
  // reported first.
  EXPECT_EQ(listing->messages[0].number, 3004);
  ASSERT_EQ(listing->messages[0].positions.size(), 2u);
  EXPECT_EQ(listing->messages[0].positions[1].line, 40u);
  EXPECT_EQ(reports, (std::vector<int>{3017, 3004, 3004}));
}

TEST_F(FeListingTest, PlacesAreTheLastThreeListedLinesAndTheLineBeingRead) {
  for (uint32_t line = 1; line <= 4; ++line)
    source("x\n", 0, line);
  readingLine = 5;
  struct Case {
    uint32_t file, line;
    int place;
  } cases[] = {{0, 4, 1}, {0, 3, 1}, {0, 2, 1}, {0, 1, 0}, {0, 5, 2}, {1, 4, 0}, {0, 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(listingPlaceMessage(c.file, c.line), c.place) << c.line;
    EXPECT_EQ(feListingMode(c.file, c.line), c.place) << c.line;
  }
}

TEST_F(FeListingTest, OneDiagnosticAtOnePlaceKeepsOnePosition) {
  listingNoteMessage(3152, 2, 9);
  listingNoteMessage(3017, 1, 5);
  listingNoteMessage(3017, 0, 7);
  // The same number at the same place a second time adds nothing. The positions end up sorted by
  // file and then by line, 0:7, 1:2, 1:5, whatever order they came in.
  listingNoteMessage(3017, 1, 5);
  listingNoteMessage(3017, 1, 2);
  ASSERT_EQ(listing->messages.size(), 2u);
  EXPECT_EQ(listing->messages[0].number, 3017);
  EXPECT_EQ(listing->messages[0].text, "CXX3017: text of 3017");
  std::vector<std::pair<uint32_t, uint32_t>> at;
  for (const FeMessagePosition &p : listing->messages[0].positions)
    at.push_back({p.file, p.line});
  EXPECT_EQ(at, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 7}, {1, 2}, {1, 5}}));
  EXPECT_EQ(listing->messages[1].number, 3152);
}

TEST_F(FeListingTest, TheSummaryCountsAndListsTheMessages) {
  feListingSettings().summaryList = true;
  // Text still waiting when the summary starts is written before the summary's page begins.
  listing->pending.push_back({"left over\n", -1});
  // Two sources feed the summary: feReport raises the counts, and listingNoteMessage supplies the
  // places. The count line therefore starts with 2 although three places are noted.
  orx::fe::feReport(3017, 0, 3, 0);
  orx::fe::feReport(3002, 0, 4, 0);
  listingNoteMessage(3017, 0, 3);
  listingNoteMessage(3017, 1, 12);
  listingNoteMessage(3002, 0, 4);
  listingSummary();
  EXPECT_EQ(written(), "left over\n"
                       "\fHDR main.c page 1\nSUM\n"
                       "counts 2 1 1 0 0 0\n"
                       "C\n"
                       "\nMSG\n\n"
                       "CXX3002     00      text of 3002\n" +
                           std::string(20, ' ') + "( 0:4 )\n" +
                           "CXX3017     10      text of 3017\n" + std::string(20, ' ') +
                           "( 0:3, 1:12 )\n" + "END SUM\n");
}

TEST_F(FeListingTest, ManyPositionsGoOnOverLinesOfThePageWidth) {
  feListingSettings().summaryList = true;
  // Forty places take more than 200 characters, which is meant to be too much for one line.
  for (uint32_t line = 1; line <= 40; ++line)
    listingNoteMessage(3017, 0, line);
  listingSummary();
  const std::vector<std::string> lines = linesOf(written());
  size_t positionLines = 0;
  for (const std::string &l : lines) {
    // Lines with places are recognised by their 20 leading blanks; the line with the message
    // itself starts with its code.
    if (l.rfind(std::string(20, ' '), 0) != 0)
      continue;
    ++positionLines;
    EXPECT_LE(l.size(), kListingPageWidth) << l;
  }
  EXPECT_GE(positionLines, 2u);
  EXPECT_NE(written().find(" 0:40 )\n"), std::string::npos);
}

TEST_F(FeListingTest, TheIncludeTableListsEveryIncludedFileOnce) {
  orx::fe::feFileIndex("a.h", true);
  orx::fe::feFileIndex("b.h", true);
  // Asking for a.h again finds the existing entry, so the table has two rows. They are numbered
  // from 1, as main.c holds index 0 and isn't listed.
  orx::fe::feFileIndex("a.h", true);
  listingIncludeTable();
  const std::string lead(19, ' '), gap(7, ' ');
  EXPECT_EQ(written(), "INC\nNUM NAME\n" + lead + "   1" + gap + "a.h\n" + lead + "   2" + gap +
                           "b.h\nEND INC\n");
  EXPECT_EQ(listing->section, 3024u);
}

TEST_F(FeListingTest, NoIncludeTableForOneFileOrWithoutSourceLines) {
  // The file table holds nothing but main.c at this point, so there is no included file to list
  // and the output isn't even opened.
  listingIncludeTable();
  orx::fe::feFileIndex("a.h", true);
  // Now there is an included file, but the table goes with the source lines and is left out when
  // those aren't listed.
  feListingSettings().listSource = false;
  feListingWriteFileSection();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Makes an entry with one reference in file 0. The values of a reference are file, line and kind;
// kind 1 prints as (D) and kind 2 as (R).
FeListingIdent ident(const std::string &name, uint32_t line, bool referenced = true) {
  FeListingIdent i;
  i.name = name;
  i.referenced = referenced;
  i.references.push_back({0, line, 1});
  return i;
}

TEST_F(FeListingTest, ALongIdentifierStandsOnItsOwnLine) {
  // The name column is 20 wide and needs a blank after the name: 19 characters still share the
  // line with the first reference, 20 push the references onto the lines below.
  FeListingIdent longName = ident("twenty_characters_id", 3);
  longName.references.push_back({1, 9, 2});
  longName.references.push_back({1, 11, 6}); // a kind that is not listed
  FeListingIdent shortName = ident("nineteen_characters", 4);
  FeListingIdent unused = ident("unused", 5, false);
  shortName.left = &longName; // the chain of left links, in no order
  longName.left = &unused;
  // Level 1 leaves out identifiers that nothing refers to, so "unused" doesn't appear, and
  // fullNames stays off.
  feListingSettings().xrefCommandLine = 1;
  listingCrossReference(&shortName);
  const std::string blanks(36, ' ');
  EXPECT_EQ(written(), "\fHDR main.c page 1\n"
                       "XREF\nX1\nX2\n\n"
                       "nineteen_characters   0:4   (D)\nQ\n\n"
                       "twenty_characters_id\n" +
                           blanks + "  0:3   (D)\nQ\n" + blanks + "   1:9   (R)  \n" +
                           "END XREF\n");
  EXPECT_EQ(feListingSettings().xrefLevel, 1);
  EXPECT_FALSE(feListingSettings().fullNames);
}

// The cross reference ends its page: what follows starts on the next one, and a section that
// starts a page of its own leaves no empty page between.
TEST_F(FeListingTest, NoEmptyPageAfterTheCrossReference) {
  FeListingIdent one = ident("one", 3);
  feListingSettings().xrefCommandLine = 1;
  listingCrossReference(&one);
  listingSummary();
  const std::string text = written();
  const size_t end = text.find("END XREF\n");
  ASSERT_NE(end, std::string::npos) << text;
  // The 32 characters reach from the end of the cross reference through the next page header to
  // the first caption of the summary, so an extra page between them would show.
  EXPECT_EQ(text.substr(end, 32), "END XREF\n\fHDR main.c page 2\nSUM\n") << text;
  // One form feed for each of the two pages; an empty page would add a third.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
}

TEST_F(FeListingTest, EqualNamesGoUnqualifiedFirstThenByQualifier) {
  FeListingIdent a = ident("n", 1), b = ident("n", 2), c = ident("n", 3), d = ident("m", 4);
  b.qualifier = "Z";
  c.qualifier = "B";
  a.left = &b;
  b.left = &c;
  c.left = &d;
  feListingSettings().xrefCommandLine = 2;
  listingCrossReference(&a);
  std::vector<std::string> names;
  // Picks the rows of the entries by their first letter; no caption used here starts with a small
  // m or n.
  for (const std::string &l : linesOf(written()))
    if (!l.empty() && (l[0] == 'n' || l[0] == 'm'))
      names.push_back(l);
  auto row = [](std::string name, const char *where) {
    name.resize(20, ' ');
    return name + where;
  };
  EXPECT_EQ(names, (std::vector<std::string>{row("m", "  0:4   (D)"), row("n", "  0:1   (D)"),
                                             row("n", "  0:3   (D)"), row("n", "  0:2   (D)")}));
  EXPECT_NE(written().find("Q in B\n"), std::string::npos);
  EXPECT_TRUE(feListingSettings().fullNames);
}

TEST_F(FeListingTest, EqualNamesKeepTheOrderTheyCameIn) {
  // Rows: name, qualifier, line, in chain order (newest first); listed by name, an unqualified
  // name before a qualified one, equal ones in chain order.
  struct Row {
    const char *name, *qualifier;
    uint32_t line;
  } rows[] = {{"n", "", 1},  {"n", "A", 2}, {"n", "", 3}, {"m", "", 4},
              {"n", "A", 5}, {"n", "B", 6}, {"m", "", 7}, {"n", "A", 8}};
  std::vector<FeListingIdent> idents;
  for (const Row &r : rows) {
    idents.push_back(ident(r.name, r.line));
    idents.back().qualifier = r.qualifier;
  }
  // The links are set only after the vector is complete, because a push_back may move the elements
  // and leave earlier pointers dangling.
  for (size_t i = 0; i + 1 < idents.size(); ++i)
    idents[i].left = &idents[i + 1];
  feListingSettings().xrefCommandLine = 2;
  listingCrossReference(&idents[0]);
  std::vector<std::string> order;
  // Shortens a row to its name and line, "n" at 0:3 to "n3". This works because each line number
  // in the table above has a single digit.
  for (const std::string &l : linesOf(written()))
    if (!l.empty() && (l[0] == 'n' || l[0] == 'm'))
      order.push_back(l.substr(0, 1) + l.substr(l.find(':') + 1, 1));
  // Among the unqualified n, 1 stays before 3, and among those in A the order is 2, 5, 8: the sort
  // must be stable.
  EXPECT_EQ(order, (std::vector<std::string>{"m4", "m7", "n1", "n3", "n2", "n5", "n8", "n6"}));
}

// Declarations entered as the parser enters them, with their cross-reference entries and
// references; the entries of this test alone are listed.
struct DeclaredEntries {
  orx::fe::testing::ScopedIdentTables tables;
  orx::fe::FeType intType;
  orx::fe::FeXrefEntry *oldest = nullptr;
  orx::fe::FeXrefEntry *olderLink = nullptr;
  // Both switches have to be on before anything is declared, or the declarations would get no
  // cross-reference entry for keep() to hold on to.
  DeclaredEntries() {
    orx::fe::feScopeSettings() = orx::fe::FeScopeSettings{};
    orx::fe::feScopeSettings().crossReference = true;
    orx::fe::feScopeSettings().xrefRequest = true;
  }
  // The link cut by keep() is joined again before the file level is torn down, so the older
  // entries are back in the chain by then.
  ~DeclaredEntries() {
    if (oldest)
      oldest->link = olderLink;
    orx::fe::feTearDownFileLevel();
    orx::fe::feScopeSettings() = orx::fe::FeScopeSettings{};
  }
  orx::fe::FeIdent *id(const char *s) { return orx::fe::identLookup(s, -1, true); }
  // Cuts the chain behind the first entry handed in. Entries made later are linked in front of it,
  // so a walk from the head ends there and meets this test's entries alone. It must therefore be
  // called as soon as the first entry exists; later calls only check for null.
  void keep(orx::fe::FeXrefEntry *e) {
    ASSERT_NE(e, nullptr);
    if (oldest)
      return;
    oldest = e;
    olderLink = e->link;
    e->link = nullptr;
  }
  // The unique_ptr lets go at once, so nothing in this struct deletes the declaration, and callers
  // can use the pointer after the method returns.
  orx::fe::FeDecl *variable(const char *name) {
    auto *d = std::make_unique<orx::fe::FeVarDecl>(id(name), nullptr).release();
    d->type = &intType;
    orx::fe::feEnterDecl(d, nullptr, false, orx::fe::kFeBindDeclared);
    keep(d->xref);
    return d;
  }
  orx::fe::FeDecl *typedefName(const char *name) {
    auto *d = std::make_unique<orx::fe::FeTypeDecl>(id(name), nullptr).release();
    d->type = &intType;
    // The flag is set before the binding is made, since the entry is created during binding and is
    // listed as a typedef.
    d->flags |= orx::fe::kFeDeclTypedefName;
    orx::fe::feAddDeclBinding(d, nullptr, false, orx::fe::kFeBindDeclared);
    keep(d->xref);
    return d;
  }
  // The declaration must already have its entry, as the pointer isn't checked.
  static void refer(orx::fe::FeDecl *d, uint8_t kind, uint16_t file, int32_t line) {
    orx::fe::FeSrcPos at;
    at.file = file;
    at.line = line;
    at.second = 5;
    d->xref->addReference(kind, at, 0);
  }
};

TEST_F(FeListingTest, TheEntriesOfTheFrontEndAreListedByName) {
  DeclaredEntries declared;
  orx::fe::FeDecl *counter = declared.variable("counter");
  DeclaredEntries::refer(counter, 2, 0, 20);
  DeclaredEntries::refer(counter, 2, 1, 3);  // a new file's first use goes to the end
  DeclaredEntries::refer(counter, 1, 0, 12); // in line order within its file
  orx::fe::FeDecl *idle = declared.variable("idle");
  DeclaredEntries::refer(idle, 1, 0, 13);
  orx::fe::FeDecl *alias = declared.typedefName("alias");
  DeclaredEntries::refer(alias, 1, 0, 2);
  DeclaredEntries::refer(alias, 2, 0, 30);
  orx::fe::FeDecl *longName = declared.variable("a_name_of_twenty_one");
  // Kind 5 is printed as (D) like kind 1, and kind 3 as (M).
  DeclaredEntries::refer(longName, 5, 0, 7);
  DeclaredEntries::refer(longName, 3, 0, 8);
  orx::fe::FeDecl *unreferred = declared.variable("unreferred"); // no reference at all
  ASSERT_NE(unreferred->xref, nullptr);
  orx::fe::FeXrefEntry *entries[] = {counter->xref, idle->xref, alias->xref, longName->xref};
  EXPECT_EQ(orx::fe::feDeclareVariable(declared.id("made"), &declared.intType, nullptr, false, true)
                ->decl->xref,
            nullptr); // the front end's own get no entry
  // Gives the declaration text a caption, so that a row can show " typedef" after its (D).
  std::map<int, std::string> extra = {{3116, " %s"}};
  useCaptionsWith(extra);
  feListingSettings().xrefCommandLine = 1;
  // The entries are still open here; listing them finishes them first. Finishing clears the
  // pointers to the declaration, as the loop below checks, so the texts must have been taken by
  // then.
  listingEntriesCrossReference(orx::fe::feXrefListHead());
  for (orx::fe::FeXrefEntry *e : entries) { // ended before they were listed
    EXPECT_TRUE(e->marks & orx::fe::FeXrefEntry::kFinished);
    EXPECT_EQ(e->object, nullptr);
    EXPECT_EQ(e->typeName, nullptr);
  }
  const std::string out = written();
  auto row = [](std::string name, const char *where) {
    name.resize(20, ' ');
    return name + where;
  };
  const std::string blanks(36, ' ');
  EXPECT_NE(out.find("\n" + row("alias", "  0:2   (D) typedef\nQ\n") + blanks + "   0:30  (R)  \n"),
            std::string::npos)
      << out;
  // The references went in as 0:20, 1:3, 0:12 and are listed as 0:12, 0:20, 1:3: sorted by line
  // within a file, with the files in order of first use.
  EXPECT_NE(out.find("\n" + row("counter", "  0:12  (D)\nQ\n") + blanks +
                     "   0:20  (R)     1:3   (R)  \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\na_name_of_twenty_one\n" + blanks + "  0:7   (D)\nQ\n" + blanks +
                     "   0:8   (M)  \n"),
            std::string::npos)
      << out;
  // Names are compared by character code, in which the underscore comes before small letters, so
  // "a_name_of_twenty_one" precedes "alias".
  EXPECT_LT(out.find("a_name_of_twenty_one"), out.find("alias"));
  EXPECT_LT(out.find("alias"), out.find("counter"));
  EXPECT_EQ(out.find("idle"), std::string::npos) << out;       // declared, never referred to
  EXPECT_EQ(out.find("unreferred"), std::string::npos) << out; // no reference list
  EXPECT_EQ(out.find("made"), std::string::npos) << out;
}

TEST_F(FeListingTest, AllNamesListsADeclarationNeverReferredTo) {
  DeclaredEntries declared;
  orx::fe::FeDecl *idle = declared.variable("idle");
  DeclaredEntries::refer(idle, 1, 0, 13);
  // Level 2 lists each declaration that has a reference list, even if the only reference is the
  // declaration itself; level 1 would leave this one out.
  feListingSettings().xrefCommandLine = 2;
  listingEntriesCrossReference(orx::fe::feXrefListHead());
  std::string name = "idle";
  name.resize(20, ' ');
  EXPECT_NE(written().find("\n" + name + "  0:13  (D)\nQ\n\n"), std::string::npos) << written();
  EXPECT_TRUE(feListingSettings().fullNames);
}

// Captions of the layout table.
const std::map<int, std::string> kLayoutCaptions = {{3101, "LAY"},
                                                    {3102, "END LAY"},
                                                    {3103, "---"},
                                                    {3112, "%s %s %ld\n"},
                                                    {3113, "odd %d %s %s\n"},
                                                    {3104, "h1"},
                                                    {3106, "h2"},
                                                    {3107, "h3"},
                                                    {3105, "h4"}};

// One member row of the layout table.
std::string row(const std::string &offset, const std::string &size, std::string name) {
  // The name column has a fixed width of 86, so that the closing bar lines up; the name is taken
  // by value because it is padded here.
  name.resize(86, ' ');
  return offset + "   |" + size + "   |  " + name + " |\n";
}

TEST_F(FeListingTest, LayoutsListTheMembersOfEachClass) {
  using Member = FeListingIdent::Member;
  FeListingIdent::Layout inner;
  // Sizes are in bits and are printed in bytes: 16 gives 2, and the 32 of the first member below
  // gives 4.
  Member leaf{"leaf", "int", "", 0, 16, 0, 8, 0};
  inner.members.push_back({leaf, 0});
  FeListingIdent::Layout outer;
  outer.text = "class";
  outer.number = 12;
  Member a{"a", "int", "", 0, 32, 0, 8, 0};
  // A bit field at byte 4, starting at bit 2 and 3 bits wide, prints its offset as "4(2)" and its
  // size as "0(3)", that is no whole bytes and 3 bits.
  Member bits{"b", "int", "", 4, 3, 2, 8, 0};
  // The extra bit 32 in the flags keeps this member out of the table.
  Member skipped{"hidden", "int", "", 4, 8, 0, 8 | 32, 0};
  Member nested{"in", "struct", "", 8, 16, 0, 8, 0};
  // A size of -1 selects the other row format, caption 3113, which prints the offset stored beside
  // the member, 10, and not the 0 inside it.
  Member odd{"v", "int", "rec", 0, -1, 0, 8, 0};
  outer.members = {{a, 0}, {bits, 4}, {skipped, 4}, {nested, 8}, {odd, 10}};
  // The nested layout is found by the member's name. Its own offsets are added to that of the
  // member, so "leaf" at 0 prints as 8, indented by one blank.
  outer.nested.push_back({"in", &inner});
  FeListingIdent cls = ident("C", 1);
  cls.layout = &outer;
  useCaptionsWith(kLayoutCaptions);
  // The layout table depends on attrLevel alone; no cross reference is requested, so none is
  // written.
  feListingSettings().attrLevel = 1;
  listingCrossReference(&cls);
  EXPECT_EQ(written(), "\fHDR main.c page 1\nLAY\n---\nclass C 12\nh1\nh2\nh3\nh4\n" +
                           row("|       0        ", "       4        ", "a") +
                           row("|       4(2)     ", "       0(3)     ", "b") +
                           row("|       8        ", "       2        ", "in") +
                           row("|       8        ", "       2        ", " leaf") +
                           "odd 10 rec v\n" + "---\n\nEND LAY\n");
}

// A data member NAME of TYPE at OFFSET of IN, bound there.
orx::fe::FeMemberVarDecl *member_of(DeclaredEntries &declared, orx::fe::FeClassType *in,
                                    const char *name, orx::fe::FeType *type, uint32_t offset = 0) {
  auto *d = std::make_unique<orx::fe::FeMemberVarDecl>(declared.id(name), in).release();
  d->type = type;
  d->setMemberOffset(offset);
  // The type and the offset are set before the member is entered, so it is complete by the time
  // its scope sees it.
  orx::fe::feEnterDecl(d, in, false, orx::fe::kFeBindDeclared);
  return d;
}

// A class's entry finished with the attribute request on keeps the layout of the class as it is
// then: its data members at their offsets, an unnamed class's members under the member of that
// type; static, compiler-made and function members are left out.
TEST_F(FeListingTest, AFinishedClassEntryListsTheLayoutOfItsClass) {
  using namespace orx::fe;
  DeclaredEntries declared;
  feScopeSettings().attrRequest = true;
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeClassType *shape = orx::fe::testing::definedClass(classes, "Shape");
  shape->setSize(16);
  FeClassType *inner = orx::fe::testing::definedClass(classes, "Inner");
  classes.push_back(std::make_unique<FeClassType>(nullptr));
  FeClassType *unnamed = classes.back().get();
  // This class has no name to pass to definedClass, so it is marked as defined, sized and laid out
  // by hand.
  unnamed->markDefined();
  unnamed->setSize(4);
  unnamed->kindWord |= kFeKindLaidOut;
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(shape));
  feStoreCounted(unnamed->enclosing, static_cast<FeScope *>(shape));

  auto tag = std::make_unique<FeTypeDecl>(declared.id("Shape"), nullptr);
  tag->type = shape;
  // This entry is made directly, and being the first one it also marks where the chain of this
  // test ends.
  tag->xref = feXrefNewEntry(nullptr, tag.get());
  declared.keep(tag->xref);
  auto member = [&](FeClassType *in, const char *name, FeType *type, uint32_t offset) {
    return member_of(declared, in, name, type, offset);
  };
  member(shape, "x", feBuiltinType('i'), 0);
  member(shape, "count", feBuiltinType('i'), 0)->storage = kFeStatic;
  // Three bits from bit 2 of the unit at byte 4, which prints as "4(2)" and "0(3)".
  member(shape, "f", feBuiltinType('i'), 4)->setBitField(3, 2, false);
  // The type has no name, so its members are listed below this row at their summed offsets: "leaf"
  // at 8 + 0 and "tail" at 8 + 2.
  member(shape, "in", unnamed, 8);
  member(shape, "made", feBuiltinType('i'), 12)->flags |= kFeDeclImplicit;
  // The type has a name and an entry of its own, so it stays a single row here and its layout
  // follows as Shape::Inner.
  member(shape, "inner_obj", inner, 12);
  member(unnamed, "leaf", feBuiltinType('s'), 0);
  member(unnamed, "tail", feBuiltinType('c'), 2);
  auto *innerTag = std::make_unique<FeTypeDecl>(declared.id("Inner"), shape).release();
  innerTag->type = inner;
  feAddDeclBinding(innerTag, shape, false, kFeBindDeclared);
  ASSERT_NE(innerTag->xref, nullptr);

  useCaptionsWith(kLayoutCaptions);
  feListingSettings().attrLevel = 1;
  listingEntriesCrossReference(feXrefListHead());
  const std::string headings = "h1\nh2\nh3\nh4\n";
  EXPECT_EQ(written(), "\fHDR main.c page 1\nLAY\n---\nclass Shape 16\n" + headings +
                           row("|       0        ", "       4        ", "x") +
                           row("|       4(2)     ", "       0(3)     ", "f") +
                           row("|       8        ", "       4        ", "in") +
                           row("|       8        ", "       2        ", " leaf") +
                           row("|      10        ", "       1        ", " tail") +
                           row("|      12        ", "       4        ", "inner_obj") +
                           "---\n\n---\nclass Shape::Inner 4\n" + headings + "---\n\nEND LAY\n");

  // The enclosing links are counted references to Shape. They are given up here, before the vector
  // destroys the classes.
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(nullptr));
  feStoreCounted(unnamed->enclosing, static_cast<FeScope *>(nullptr));
}

TEST_F(FeListingTest, AClassEntryFinishedWithoutTheAttributeRequestKeepsNoLayout) {
  using namespace orx::fe;
  DeclaredEntries declared;
  std::vector<std::unique_ptr<FeClassType>> classes;
  auto plain = std::make_unique<FeTypeDecl>(declared.id("Plain"), nullptr);
  plain->type = orx::fe::testing::definedClass(classes, "Plain");
  member_of(declared, static_cast<FeClassType *>(plain->type), "x", feBuiltinType('i'));
  FeXrefEntry *e = plain->xref = feXrefNewEntry(nullptr, plain.get());
  declared.keep(e);
  // The cross-reference request alone finishes the entry through the listing.
  feScopeSettings().xrefRequest = true;
  // Turned off before the entry is finished, which is the moment when a layout would be gathered.
  feScopeSettings().attrRequest = false;
  feXrefEndType(plain.get(), 0);
  EXPECT_NE(e->marks & FeXrefEntry::kFinished, 0);
  ASSERT_NE(e->declarationText, nullptr);
  EXPECT_STREQ(e->declarationText.get(), "class"); // finished with its texts all the same
  EXPECT_EQ(e->listingLayout, nullptr);
  // Asking for attributes at listing time comes too late: the entry is already finished and has no
  // layout to show.
  feListingSettings().attrLevel = 1;
  listingEntriesCrossReference(feXrefListHead());
  EXPECT_EQ(written().find("Plain"), std::string::npos) << written();
}

// A layout goes with the entry it was gathered for: an entry made later in the same place starts
// without one.
TEST_F(FeListingTest, ANewEntryInTheStorageOfAnOldOneHasNoLayout) {
  using namespace orx::fe;
  DeclaredEntries declared;
  feScopeSettings().attrRequest = true;
  std::vector<std::unique_ptr<FeClassType>> classes;
  auto tag = std::make_unique<FeTypeDecl>(declared.id("Old"), nullptr);
  FeClassType *c = orx::fe::testing::definedClass(classes, "Old");
  c->setSize(4);
  tag->type = c;
  member_of(declared, c, "x", feBuiltinType('i'));

  // Raw storage, so that two entries can be built one after the other at the same address. A
  // layout looked up by address would then wrongly be found for the second.
  alignas(FeXrefEntry) unsigned char storage[sizeof(FeXrefEntry)];
  auto *old = new (storage) FeXrefEntry();
  old->nameText = "Old";
  old->typeName = tag.get();
  tag->xref = old;
  listingTypeEntry(tag.get(), 0);
  ASSERT_NE(old->listingLayout, nullptr);
  // The declaration must not keep pointing at an entry whose destructor runs on the next line.
  tag->xref = nullptr;
  old->~FeXrefEntry();

  auto *fresh = new (storage) FeXrefEntry();
  fresh->nameText = "Fresh";
  // Marked as finished because it has no declaration from which the listing could finish it.
  fresh->marks |= FeXrefEntry::kFinished;
  useCaptionsWith(kLayoutCaptions);
  feListingSettings().attrLevel = 1;
  listingEntriesCrossReference(fresh);
  fresh->~FeXrefEntry();
  EXPECT_EQ(written(), "\fHDR main.c page 1\nLAY\nEND LAY\n");
}

TEST_F(FeListingTest, AListingThatCannotBeOpenedReportsOnceAndWritesNothing) {
  listing->path = listingTmp("missing-dir/out.lst");
  // The first write tries to open the file and fails. The failure is remembered, so the second
  // line and the summary make no new attempt and add no report.
  source("a\n", 0, 1);
  source("b\n", 0, 2);
  listingSummary();
  EXPECT_EQ(reports, std::vector<int>{3015});
  EXPECT_TRUE(listing->failed);
}

TEST_F(FeListingTest, DestroyingTheListingFlushesAndTurnsItOff) {
  listing->writeText("x\n");
  // A column of -1 means the text is written as it stands; with column 2, as in the next call, the
  // text is followed by two fill characters and a caret, "P==^".
  listingAddPending("late\n", -1);
  listingAddPending("P", 2);
  // The destructor writes the pending entries in order, closes the file and clears both globals,
  // so later calls find no listing.
  listing.reset();
  EXPECT_FALSE(listingActive);
  EXPECT_EQ(listingFile, nullptr);
  // Read by its path, because the finished output has its name once the listing is closed.
  EXPECT_EQ(listingContents(path), "x\nlate\nP==^\n");
}

TEST_F(FeListingTest, EchoPrintsTheListingOnTheStandardOutput) {
  listEcho = true;
  ::testing::internal::CaptureStdout();
  listing->writeText("seen\n");
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The switch is global and TearDown doesn't reset it, so it is turned off here.
  listEcho = false;
  EXPECT_EQ(out, "seen\n");
  EXPECT_EQ(written(), "seen\n");
}

TEST_F(FeListingTest, OptionLinesGoToTheListing) {
  writeOptionLine(*listingFile, "xref");
  // The option is padded to a width of 15: "xref" has 4 characters and 11 blanks follow.
  EXPECT_EQ(written(), std::string(34, ' ') + ": /qxref" + std::string(11, ' ') + "\n");
}

TEST_F(FeListingTest, PragmasSetTheTitleAndPageSizeAndStartPagesAndSkipLines) {
  FeDriver &driver = *feCurrentDriver();
  fePragmaTitle(driver, "closed gate", false);
  EXPECT_TRUE(feListingSettings().listTitle.empty());
  feDriverHooks().pragmaGate = [] { return true; };
  fePragmaTitle(driver, "Title", false);
  // The last argument chooses the subtitle, which is cut to 256 characters.
  fePragmaTitle(driver, std::string(300, 't').c_str(), true);
  fePragmaListingSize(driver, 20);
  fePragmaListingSize(driver, 14); // out of range: 3238, the size stays
  fePragmaSkip(driver, 2);
  // Starts two pages, so the header and the subtitle appear twice, after the two empty lines of
  // the skip.
  fePragmaPage(driver, 2);
  feResetDriverHooks();
  EXPECT_EQ(feListingSettings().listTitle, "Title");
  EXPECT_EQ(feListingSettings().listSubtitle, std::string(256, 't'));
  EXPECT_EQ(feListingSettings().linesPerPage, 20u);
  EXPECT_EQ(reports, std::vector<int>{3238});
  // The 256 characters are broken at 89: 89 + 89 + 78.
  const std::string subtitle =
      std::string(89, 't') + "\n" + std::string(89, 't') + "\n" + std::string(78, 't') + "\n";
  EXPECT_EQ(written(), "\n\n\fHDR Title page 1\n" + subtitle + "\fHDR Title page 2\n" + subtitle);
}

TEST(FeListingFormat, ReadsOnlyTheConversionsItKnows) {
  struct Case {
    const char *format;
    // Each value carries its own type, and that type decides how it is printed: "%d" with a string
    // prints the string, and "%s" with the number 3 prints "3". A value that is missing prints as
    // nothing, and an unknown conversion such as %n is copied without using a value.
    std::vector<FeListingArg> args;
    const char *out;
  } cases[] = {
      {"%5d|%-4ld|", {42L, 7L}, "   42|7   |"},
      {"% 6ld", {12L}, "    12"},
      {"%04d", {-5L}, "-005"},
      {"%.3s|%7.7s|", {std::string("abcdef"), std::string("0123456789")}, "abc|0123456|"},
      {"%-5s|%5s", {std::string("ab"), std::string("cd")}, "ab   |   cd"},
      {"%2$s %1$s", {std::string("a"), std::string("b")}, "b a"},
      {"%d and %s", {std::string("text"), 3L}, "text and 3"},
      {"%n %p %f 100%%", {1L}, "%n %p %f 100%"},
      {"%s %s", {std::string("one")}, "one "},
      {"%x %c", {255L, 65L}, "ff A"},
      {"%99999999s|", {std::string("x")}, nullptr},
      {"%", {}, "%"},
  };
  for (const Case &c : cases) {
    const std::string out = feListingFormat(c.format, c.args);
    // A null expected text marks the case with the huge width, where only the length is compared:
    // 512 characters and the bar make 513.
    if (c.out)
      EXPECT_EQ(out, c.out) << c.format;
    else
      EXPECT_EQ(out.size(), 513u) << c.format; // widths are cut at 512
  }
}

} // namespace
