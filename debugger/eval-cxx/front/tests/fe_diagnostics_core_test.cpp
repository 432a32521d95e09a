// Severities, counts, the error limit, trial mode, the message line and the pending message.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Resets the diagnostics state and records what reaches the driver's services.
struct DiagFixture : ::testing::Test {
  // A new fixture object is built for each test, so the recorder starts empty and is in place
  // before SetUp runs.
  testing::RecordingDiagnostics rec;
  std::vector<std::string> listing;
  // Message number and line of each noteMessage call; the file argument is dropped.
  std::vector<std::pair<int, uint32_t>> notes;
  int notices = 0;
  // The pending-message calls take no position of their own, so a test points this at a token
  // before it pends a message.
  FeToken *current = nullptr;

  // The diagnostics state is reached through functions that return references and so outlives a
  // test. Each part is put back to its default first, and then only the services these tests watch
  // are filled in.
  void SetUp() override {
    feResetMessageCounts();
    feDiagnosticSettings() = FeDiagnosticSettings{};
    feMessageGroups() = nullptr;
    feCancelPendingMessage();
    FeDiagnosticServices &s = feDiagnosticServices();
    s = FeDiagnosticServices{};
    // The text is "m" and the number, followed by the first two inserts when they are wanted and
    // not null: 3004 with "x" gives "m3004 x". The third insert never shows in the text, so tests
    // read it through rec.insert.
    s.messageText = [](int n, const char *i1, const char *i2, const char *, bool with) {
      std::string t = "m" + std::to_string(n);
      if (with && i1)
        t += std::string(" ") + i1;
      if (with && i2)
        t += std::string(" ") + i2;
      return t;
    };
    s.noteMessage = [this](int n, uint32_t, uint32_t line) { notes.push_back({n, line}); };
    s.noticeHook = [this] { ++notices; };
    s.listingMode = [](uint32_t, uint32_t) { return 1; };
    s.listingWrite = [this](const char *t) { listing.push_back(t); };
    // The column goes in front with an "@", so a marker at column 2 is stored as "@2^" and can't
    // be confused with a message line.
    s.listingWriteAt = [this](const char *t, int32_t col) {
      listing.push_back("@" + std::to_string(col) + t);
    };
    // The member is read at the time of the call, so a test can move to another token without
    // installing the service again.
    s.currentToken = [this] { return current; };
  }
  // The services hold lambdas that captured this fixture, so they must be dropped before it is
  // destroyed; a later report would otherwise call into a dead object.
  void TearDown() override {
    feDiagnosticServices() = FeDiagnosticServices{};
    feDiagnosticSettings() = FeDiagnosticSettings{};
    feCancelPendingMessage();
    feResetMessageCounts();
  }
};

// Severities go in steps of four, and a message is counted under its severity divided by four: 8
// lands in byClass[2] and 16 in byClass[4], as the tests below rely on.
TEST(FeMessageSeverity, TableValues) {
  struct Case {
    int n;
    uint32_t severity;
  } cases[] = {{3379, 16}, {3096, 16}, {3000, 12}, {3343, 12}, {3017, 4}, {3020, 4},
               {3021, 4},  {3002, 0},  {3378, 0},  {3803, 0},  {3023, 8}, {3004, 8}};
  for (const Case &c : cases)
    EXPECT_EQ(feMessageSeverity(c.n), c.severity) << c.n;
}

TEST_F(DiagFixture, CountsByClassAndTheLineGoesToSinkAndListing) {
  feFileTableReset();
  feFileTableStart("main.c");
  // The column passed in is zero-based. Column 2 becomes column1 = 3, and the printed line shows
  // 4:3.
  feReport(3004, 0, 4, 2, "x");
  ASSERT_EQ(rec.reports.size(), 1u);
  const FeDiagnostic &d = rec.reports[0];
  EXPECT_EQ(d.level, 8u);
  EXPECT_EQ(d.column1, 3);
  EXPECT_EQ(d.line, "main.c(4:3) : (E) m3004 x\n");
  EXPECT_EQ(feMessageCounts().total, 1u);
  EXPECT_EQ(feMessageCounts().byClass[2], 1u);
  EXPECT_TRUE(listing.empty()); // the listing is closed
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], (std::pair<int, uint32_t>{3004, 4}));

  feDiagnosticSettings().listingOpen = true;
  feDiagnosticSettings().messagesToListing = true;
  feReport(3017, 0, 4, 2);
  // The marker comes before its message and keeps the zero-based column 2, while the text prints
  // 3. No insert was given, so the text ends after the number.
  EXPECT_EQ(listing, (std::vector<std::string>{"@2^", "main.c(4:3) : (W) m3017\n"}));
  // The file table is shared between tests too, but SetUp and TearDown leave it alone, so each
  // test that fills it empties it again.
  feFileTableReset();
}

TEST_F(DiagFixture, LineZeroHasNoColumnAndNoMarker) {
  feDiagnosticSettings().listingOpen = true;
  feDiagnosticSettings().messagesToListing = true;
  feReport(3002, 0, 0, 9);
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].column1, 0);
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0].find("@"), std::string::npos);
  EXPECT_NE(listing[0].find("(0:0)"), std::string::npos);
}

TEST_F(DiagFixture, DowngradeDropsUncountedUnlessTheFirstInfoSwitchIsOn) {
  // Downgrading takes 3004 from severity 8 to 0. Such a message is dropped before it is counted,
  // which is why the total stays 0.
  feDiagnosticSettings().downgrade = true;
  feReport(3004, 1, 1, 1);
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_EQ(feMessageCounts().total, 0u);
  FeMessageGroups groups;
  // With this switch on, the same report gets through, but at its lowered level: it is recorded as
  // 0 and counted in byClass[0], not in byClass[2].
  groups.switches[0] = 1;
  feMessageGroups() = &groups;
  feReport(3004, 1, 1, 1);
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].level, 0u);
  EXPECT_EQ(feMessageCounts().byClass[0], 1u);
  // The shared pointer refers to a local object, and TearDown does not clear it, so it has to be
  // reset before the object goes out of scope.
  feMessageGroups() = nullptr;
}

TEST_F(DiagFixture, ErrorLimitReports3379AndStops) {
  feDiagnosticSettings().limitSeverity = 8;
  feDiagnosticSettings().limitCount = 2;
  feReport(3004, 1, 1, 1);
  feReport(3004, 1, 2, 1);
  EXPECT_THROW(feReport(3004, 1, 3, 1), FeStopException);
  ASSERT_EQ(rec.numbers(), (std::vector<int>{3004, 3004, 3379}));
  EXPECT_EQ(rec.reports[2].position.line, 3u);
  EXPECT_EQ(feMessageCounts().limitCounter, 0u);
  // after the catch counting starts again from 0
  feReport(3004, 1, 4, 1);
  feReport(3004, 1, 5, 1);
  // Three reports from before the throw and two after it; the next one goes over the limit again.
  EXPECT_EQ(rec.reports.size(), 5u);
  EXPECT_THROW(feReport(3004, 1, 6, 1), FeStopException);
  feReport(3017, 1, 7, 1); // below the limit severity: not counted against it
  EXPECT_EQ(feMessageCounts().limitCounter, 0u);
}

TEST_F(DiagFixture, TrialCountsWithoutReportingOrThrowing) {
  feReport(3017, 1, 1, 1);
  feBeginTrial();
  // 3379 throws when it is reported normally, as the last line of this test shows. Within a trial
  // it is only counted.
  EXPECT_NO_THROW(feReport(3379, 1, 1, 1));
  feReport(3004, 1, 1, 1);
  EXPECT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(feMessageCounts().byClass[4], 1u);
  // Ending the trial returns the number of messages counted in it, here 3379 and 3004, and puts
  // the counts back as they were at its start. Only the earlier warning remains, in byClass[1].
  EXPECT_EQ(feEndTrial(), 2u);
  EXPECT_EQ(feMessageCounts().total, 1u);
  EXPECT_EQ(feMessageCounts().byClass[4], 0u);
  EXPECT_EQ(feMessageCounts().byClass[1], 1u);
  EXPECT_FALSE(feInTrial());
  EXPECT_THROW(feReport(3379, 1, 1, 1), FeStopException);
}

TEST_F(DiagFixture, HaltThresholdClearsGenerateAndCallsTheNoticeOnce) {
  FeDiagnosticSettings &s = feDiagnosticSettings();
  s.haltThreshold = 8;
  s.pendingNotice = true;
  // This flag is separate from the settings and SetUp does not touch it, so the test turns it on
  // to be able to see it cleared.
  generateEnabled() = true;
  // Severity 4 is below the threshold of 8 and changes nothing. The 3004 that follows has exactly
  // 8, which shows that reaching the threshold is enough.
  feReport(3017, 1, 1, 1);
  EXPECT_TRUE(s.generate);
  EXPECT_TRUE(generateEnabled());
  EXPECT_EQ(notices, 0);
  feReport(3004, 1, 1, 1);
  EXPECT_FALSE(s.generate);
  EXPECT_FALSE(generateEnabled());
  EXPECT_TRUE(s.errorSeen[0]);
  EXPECT_TRUE(s.errorSeen[1]);
  EXPECT_EQ(notices, 1);
  // The first call of the hook used up pendingNotice, so a further error leaves the count at 1.
  feReport(3004, 1, 2, 1);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(s.pendingNotice);
  EXPECT_EQ(feMessageCounts().highest, 8u);
}

TEST_F(DiagFixture, EncodedInsertsPrintAsOperators) {
  // The inserts are translated before both the sink and the text see them. A name that is not an
  // encoded operator, such as "_x", passes unchanged.
  feReport(3004, 1, 1, 1, "__pl", "__apl", "_x");
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.insert(0, 0), "operator+");
  EXPECT_EQ(rec.insert(0, 1), "operator+=");
  EXPECT_EQ(rec.insert(0, 2), "_x");
  EXPECT_NE(rec.reports[0].line.find("m3004 operator+ operator+="), std::string::npos);
}

TEST_F(DiagFixture, BelowTheSinkThresholdOnlyCounts) {
  // A warning of severity 4 stays below the threshold, so neither the sink nor noteMessage hears
  // of it, yet it still adds to the total. Severity 8 meets the threshold and is delivered.
  feDiagnosticSettings().sinkThreshold = 8;
  feReport(3017, 1, 1, 1);
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(feMessageCounts().total, 1u);
  feReport(3004, 1, 1, 1);
  EXPECT_EQ(rec.reports.size(), 1u);
}

TEST_F(DiagFixture, ReportTextCopiesTheLineAndCutsIt) {
  // The text is taken as the complete line: no file, severity or number is put in front, only a
  // newline is added.
  feReportText(3017, "already formatted");
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].line, "already formatted\n");
  EXPECT_EQ(rec.reports[0].column1, 0);
  // Of the 3000 characters 1022 are kept, and the newline makes 1023, so the line still ends
  // properly after the cut.
  const std::string big(3000, 'b');
  feReportText(3017, big.c_str());
  EXPECT_EQ(rec.reports[1].line.size(), 1023u);
  EXPECT_EQ(rec.reports[1].line.back(), '\n');
}

TEST_F(DiagFixture, CatalogTextsOfOtherMessagesNeverShapeTheLine) {
  // The catalog's texts under 3007-3011, 3023, 3045 and 3069 are messages of their own (with
  // printf-like fields); the line, its severity names and the marker stay the built-in ones.
  feDiagnosticServices().messageText = [](int n, const char *, const char *, const char *,
                                          bool) -> std::string {
    if ((n >= 3007 && n <= 3011) || n == 3023 || n == 3045 || n == 3069)
      return "%1$s|%2$ld|%7$s|%n|%s|%%";
    return "message";
  };
  feDiagnosticSettings().listingOpen = true;
  feDiagnosticSettings().messagesToListing = true;
  feFileTableReset();
  feFileTableStart("f.c");
  // One message for each severity from 0 to 16 in steps of four, which print as I, W, E, S and U.
  struct Case {
    int n;
    const char *line;
  } cases[] = {{3002, "f.c(1:1) : (I) message\n"},
               {3017, "f.c(1:1) : (W) message\n"},
               {3004, "f.c(1:1) : (E) message\n"},
               {3000, "f.c(1:1) : (S) message\n"},
               {3379, "f.c(1:1) : (U) message\n"}};
  for (const Case &c : cases) {
    rec.clear();
    listing.clear();
    // 3379 reports first and then throws. Catching the exception lets the loop go on to check what
    // was recorded.
    try {
      feReport(c.n, 0, 1, 0);
    } catch (const FeStopException &) {
    }
    ASSERT_EQ(rec.reports.size(), 1u) << c.n;
    EXPECT_EQ(rec.reports[0].line, c.line);
    // One entry is the marker and the other the message line. Column 0 gives "@0^" in the listing
    // but 1 in the text.
    ASSERT_EQ(listing.size(), 2u) << c.n;
    EXPECT_EQ(listing[0], "@0^");
  }
  feFileTableReset();
}

// Pending message.
struct PendingFixture : DiagFixture {
  FeToken a{kFeIdentifier}, b{kFeIdentifier}, c{kFeIdentifier};
  void SetUp() override {
    DiagFixture::SetUp();
    a.line = 2;
    b.line = 3;
    c.line = 3;
    c.offset = 5;
    a.file = b.file = c.file = 0;
  }
};

TEST_F(PendingFixture, LaterCandidateWinsAndEarlierIsRefused) {
  current = &b;
  fePendMessageText(3090, "first");
  fePendMessageText(3091, "second"); // same token: the later wins
  EXPECT_EQ(fePendingNumber(), 3091);
  current = &a;
  // Token a is before b, so this message is refused and the record keeps 3091.
  fePendMessageText(3092, "earlier");
  EXPECT_EQ(fePendingNumber(), 3091);
  current = &c;
  fePendMessageText(3093, "later");
  EXPECT_EQ(fePendingNumber(), 3093);
  EXPECT_EQ(fePendingToken(), &c);
}

TEST_F(PendingFixture, AnErrorCancelsThePendingMessage) {
  current = &b;
  fePendMessageText(3090, "x");
  feReport(3017, 0, 1, 1); // a warning leaves it
  EXPECT_EQ(fePendingNumber(), 3090);
  // Severity 8 drops the record, token included, so that a later flush has nothing to report.
  feReport(3004, 0, 1, 1);
  EXPECT_EQ(fePendingNumber(), 0);
  EXPECT_EQ(fePendingToken(), nullptr);
}

TEST_F(PendingFixture, FlushFillsTheFirstEmptyInsertWithTheTokenText) {
  // Declared first, so the tables exist for the lookup below and are destroyed after the token
  // that uses them.
  testing::ScopedIdentTables tables;
  FeIdentToken tok(identLookup("word", -1, true));
  tok.line = 7;
  tok.column = 4;
  current = &tok;
  // The second number becomes the first insert by way of its own message text, "m3017". The null
  // insert stays open until the flush fills it with the token's text, and "third" keeps its place.
  fePendMessage(3090, 3017, nullptr, "third");
  rec.clear();
  feFlushPendingMessage();
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].number, 3090);
  EXPECT_EQ(rec.insert(0, 0), "m3017");
  EXPECT_EQ(rec.insert(0, 1), "word");
  EXPECT_EQ(rec.insert(0, 2), "third");
  // The flush reports at the position of the pending token, not at one passed in, and leaves the
  // record empty.
  EXPECT_EQ(rec.reports[0].position.line, 7u);
  EXPECT_EQ(fePendingNumber(), 0);
  feFlushPendingMessage(); // nothing pending: nothing reported
  EXPECT_EQ(rec.reports.size(), 1u);
}

TEST_F(PendingFixture, PushAndPopKeepNestedRecords) {
  current = &b;
  fePendMessageText(3090);
  fePushPendingMessage();
  EXPECT_EQ(fePendingNumber(), 0);
  current = &a;
  fePendMessageText(3091); // accepted: the record is empty after the push
  EXPECT_EQ(fePendingNumber(), 3091);
  // The inner record is thrown away, not compared with the saved one, and 3090 comes back as it
  // was pushed.
  fePopPendingMessage();
  EXPECT_EQ(fePendingNumber(), 3090);
  fePopPendingMessage(); // empty stack: cleared
  EXPECT_EQ(fePendingNumber(), 0);
}

TEST_F(PendingFixture, AdvancedMarkRefusesTheSameToken) {
  current = &b;
  fePendMessageText(3090);
  // Without this step the next message would replace 3090, since at the same token the later one
  // wins.
  feAdvancePendingMark();
  fePendMessageText(3091); // the record now stands after b
  EXPECT_EQ(fePendingNumber(), 3090);
}

TEST_F(PendingFixture, AcrossFilesTheInclusionOrderDecides) {
  feFileTableReset();
  feFileTableStart("a.c");
  feAddFile("a.c", 3, nullptr, 0, false);
  feAddFile("b.h", 3, nullptr, 0, false);
  feSetIncludedFrom(1, 0, 5);
  FeToken inA{kFeIdentifier}, inB{kFeIdentifier};
  inA.file = 0;
  inA.line = 3;
  inB.file = 1;
  inB.line = 1;
  current = &inA;
  fePendMessageText(3090);
  current = &inB; // b.h is included at line 5, after a.c:3
  fePendMessageText(3091);
  EXPECT_EQ(fePendingNumber(), 3091);
  // The record refers to inB by now, so inA can be moved and used as a second position in a.c.
  inA.line = 7;
  current = &inA;
  fePendMessageText(3092); // a.c:7 comes after the include
  EXPECT_EQ(fePendingNumber(), 3092);
  current = &inB;
  fePendMessageText(3093);
  EXPECT_EQ(fePendingNumber(), 3092);
  feFileTableReset();
}

TEST_F(DiagFixture, DeclaredAtNamesTheDeclarationsLineAndFile) {
  testing::ScopedIdentTables tables;
  feFileTableReset();
  feFileTableStart("main.c");
  feAddFile("main.c", 6, nullptr, 0, false);
  feAddFile("decl.h", 6, nullptr, 0, false);
  FeVarDecl made(identLookup("m", -1, true), nullptr); // line 0: made by the front end
  FeSrcPos here;
  here.line = 9;
  here.column = 4;
  feReportWithDeclaredAt(3004, here, "m", &made);
  feReportWithDeclaredAt(3004, here, "m", nullptr);
  EXPECT_TRUE(rec.reports.empty());
  FeVarDecl written(identLookup("w", -1, true), nullptr);
  written.position.line = 12;
  written.position.file = 1;
  feReportWithDeclaredAt(3004, here, "w", &written);
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.insert(0, 0), "w");
  EXPECT_EQ(rec.insert(0, 1), "12");
  EXPECT_EQ(rec.insert(0, 2), "decl.h");
  EXPECT_EQ(rec.reports[0].position.line, 9u);
  EXPECT_FALSE(rec.reports[0].hasColumn);
  feReportAt(3004, here);
  EXPECT_EQ(rec.reports[1].position.column, 3u); // stored column minus one
  feFileTableReset();
}

TEST(FeSubstituteInserts, BudgetCutsLongInserts) {
  const std::string text(96, 't'); // 100 characters with the two fields
  // Each insert of 450 characters is cut to 200: 197 of its own and three dots. The result has 96
  // + 200 + 200 = 496 characters.
  const std::string big(450, 'i');
  const std::string out =
      feSubstituteInserts((text + "&1&2").c_str(), big.c_str(), big.c_str(), nullptr);
  const std::string cut = std::string(197, 'i') + "...";
  EXPECT_EQ(out, text + cut + cut);
}

TEST(FeSubstituteInserts, BudgetNeverBelowThree) {
  const std::string text(94, 't'); // 100 characters with the three fields
  // The first two inserts are just short enough to pass whole and use up 398 characters. The third
  // still gets three, which the dots fill, so no "c" appears.
  const std::string i1(199, 'a'), i2(199, 'b'), i3(250, 'c');
  const std::string out =
      feSubstituteInserts((text + "&1|&2|&3").c_str(), i1.c_str(), i2.c_str(), i3.c_str());
  EXPECT_EQ(out, text + i1 + "|" + i2 + "|...");
}

TEST(FeSubstituteInserts, OtherAmpersandsAreCopied) {
  // Only &1 to &3 are fields, and a field whose insert is null stays as written, so &2 survives
  // here while &1 becomes X.
  EXPECT_EQ(feSubstituteInserts("a & b &4 &1 &2", "X", nullptr, nullptr), "a & b &4 X &2");
  // A lone ampersand at the end has no digit after it and must be copied like an ordinary
  // character.
  EXPECT_EQ(feSubstituteInserts("&", nullptr, nullptr, nullptr), "&");
  EXPECT_EQ(feSubstituteInserts("short &1", "x", "y", "z"), "short x");
}

} // namespace
} // namespace orx::fe
