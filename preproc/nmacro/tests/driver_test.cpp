// The entry and driver: options, units, records, the message queue and its
// issuing, storage.
#include "fake_pli_services.hpp"
#include "nmac_entry.h"
#include "nmac_run.h"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pp::test::PpTestCompiler;
using pp::test::Profile;
using pp::test::Service;

// Both the whole runs through entry() and the hand-built ones through start() use this one object,
// so it outlives the single test.
pp::test::FakePliServices g_fake;

// compiler.run() is given this with the control block as its one argument, so the services object
// has to come from file scope.
void entry(PP_CONTROL_BLOCK *control) { nmac::runMakro(control, g_fake); }

// Tests drive the code in two ways. Those that call single phases put start() before them and
// finish() after them; those that want a whole run pass entry to compiler.run() and then check the
// held blocks themselves.
class DriverTest : public ::testing::Test {
protected:
  void SetUp() override { compiler.setProfile(Profile::Nmacro); }
  // A run state set up as the entry does, without the phases.
  void start() {
    // The reset comes before the assignments because they fill the run state it has just set up,
    // and initialiseRun() comes last, when the service pointers are in place. Options, source and
    // scripted answers belong before start().
    nmac::resetRun(compiler.control(), &g_fake);
    nmac::run().svc_input = compiler.control()->svc_input;
    nmac::run().svc_print = compiler.control()->svc_print;
    nmac::run().svc_report = compiler.control()->svc_report;
    nmac::run().svc_message = compiler.control()->svc_message;
    nmac::run().svc_severity = compiler.control()->svc_severity;
    nmac::run().list_input = (compiler.options().flags & PP_OPT_SOURCE) != 0;
    nmac::initialiseRun();
  }
  // The run state is released before the blocks are counted, so a block still held here is one
  // that releaseRun() did not give back.
  void finish() {
    nmac::releaseRun();
    compiler.finishRun();
    EXPECT_EQ(compiler.blocksHeld(), 0u);
    // The streamed front() is evaluated only when the expectation fails, so it is not reached with
    // an empty list.
    EXPECT_TRUE(compiler.findings().empty()) << compiler.findings().front();
  }
  std::vector<int32_t> issuedNumbers() const {
    std::vector<int32_t> numbers;
    for (const auto &message : compiler.messages())
      numbers.push_back(message.number);
    return numbers;
  }
  // The records of a unit, as stored.
  static std::vector<std::string> unitRecords(const nmac::SRC_UNIT &unit) {
    // The text is taken by its stored length, so padding blanks stay in the result and tests can
    // compare them.
    std::vector<std::string> texts;
    for (const nmac::SRC_RECORD *r = unit.first; r; r = r->next)
      texts.emplace_back(r->text(), static_cast<size_t>(r->text_length));
    return texts;
  }
  PpTestCompiler compiler;
};

struct OptionCase {
  const char *name;
  std::string text;
  bool trace;
  bool count;
};

TEST_F(DriverTest, OptionString) {
  // In "cut at 32", 5 + 24 = 29 characters precede TRACE, so only its TRA lies within the first 32
  // and trace stays false. A comma does not separate words, hence TRACE,COUNT sets neither switch,
  // while a bad second word leaves the first one in force.
  const std::vector<OptionCase> cases = {
      {"empty", "", false, false},
      {"blanks", "     ", false, false},
      {"lower case pair", "trace count", true, true},
      {"leading blanks", "   COUNT", false, true},
      {"comma joins", "TRACE,COUNT", false, false},
      {"word not at end", "TRACEX", false, false},
      {"second word bad", "COUNT XTRACE", false, true},
      // Only the first 32 characters count: TRACE ends exactly at 32.
      {"forty characters", "COUNT" + std::string(22, ' ') + "TRACE" + "XXXXXXXX", true, true},
      {"cut at 32", "COUNT" + std::string(24, ' ') + "TRACE", false, true},
  };
  for (const auto &c : cases) {
    compiler.setOptionString(c.text);
    start();
    nmac::parseOptionString();
    EXPECT_EQ(nmac::run().trace, c.trace) << c.name;
    EXPECT_EQ(nmac::run().count, c.count) << c.name;
    // The next case needs a fresh state, so each pass releases its own. finish() releases once
    // more after the loop, so releaseRun() must accept a state that is already released.
    nmac::releaseRun();
  }
  finish();
}

TEST_F(DriverTest, ProcessRecordsAtTheHeadStayInOneUnit) {
  std::vector<std::string> source = {"*PROCESS A;", "*PROCESS B;", "*PROCESS C;", " X;"};
  for (int line = 5; line < 10; ++line)
    source.push_back(" Y;");
  source.push_back("*PROCESS D;"); // line 10
  source.push_back(" Z;");
  compiler.setSource(source);
  start();
  // READ_UNIT() returns true while source remains after the unit and false once the input has
  // ended, even though that last call still delivers a unit.
  ASSERT_TRUE(nmac::READ_UNIT());
  const auto first = unitRecords(*nmac::run().unit);
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first.back().substr(0, 11), "*PROCESS D;");
  EXPECT_FALSE(nmac::READ_UNIT());
  const auto second = unitRecords(*nmac::run().unit);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].substr(0, 3), " Z;");
  // The first unit must stay reachable, with its records, after the second has been read.
  EXPECT_EQ(nmac::run().unit->previous->first->line, 1);
  finish();
}

// Padding lengthens short records but does not cut long ones: with a margin of 10, three
// characters become ten, an empty record becomes ten blanks, and fourteen characters stay
// fourteen.
TEST_F(DriverTest, RecordsArePaddedToTheRightMargin) {
  compiler.options().right_margin = 10;
  compiler.setSource({" AB", "", "0123456789ABCD"});
  start();
  EXPECT_FALSE(nmac::READ_UNIT());
  const auto records = unitRecords(*nmac::run().unit);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], " AB       ");
  EXPECT_EQ(records[1], std::string(10, ' '));
  EXPECT_EQ(records[2], "0123456789ABCD");
  finish();
}

// The call returns the first character inside the margins and leaves the rest between chars and
// chars_end. With margins 2 and 5, "abcdefgh" gives 'b' and then "cde"; "xy" was padded to five
// columns, so it gives 'y' and three blanks.
TEST_F(DriverTest, NextSourceRecordReadsInsideTheMargins) {
  compiler.options().left_margin = 2;
  compiler.options().right_margin = 5;
  compiler.setSource({"abcdefgh", "xy"});
  start();
  nmac::READ_UNIT();
  nmac::SRC_UNIT &unit = *nmac::run().unit;
  // The cursor is placed by hand on the first record, since no phase has run to do it.
  unit.cursor = unit.first;
  EXPECT_EQ(nmac::NEXT_SOURCE_RECORD(), 'b');
  EXPECT_EQ(std::string(nmac::run().chars, nmac::run().chars_end), "cde");
  EXPECT_EQ(nmac::run().position, nmac::makePosition(0, 1));
  EXPECT_EQ(nmac::NEXT_SOURCE_RECORD(), 'y');
  EXPECT_EQ(std::string(nmac::run().chars, nmac::run().chars_end), "   ");
  // Taking the last record does not yet signal the end; the flag is set by the next call, which
  // returns 0.
  EXPECT_FALSE(nmac::run().end_of_input);
  EXPECT_EQ(nmac::NEXT_SOURCE_RECORD(), 0);
  EXPECT_TRUE(nmac::run().end_of_input);
  finish();
}

TEST_F(DriverTest, QueueOrdersBySeverityThenQueueOrder) {
  start();
  nmac::QUEUE_MESSAGE(3250, nmac::makePosition(0, 1));
  nmac::QUEUE_MESSAGE(3000, nmac::makePosition(0, 2));
  nmac::QUEUE_MESSAGE(3251, nmac::makePosition(0, 3));
  nmac::QUEUE_MESSAGE(3800, nmac::makePosition(2, 4));
  nmac::QUEUE_MESSAGE(3500, nmac::makePosition(0, 5));
  nmac::issueMessages();
  // The severities in queue order are 1, 0, 1, 3 and 2. Sorting must be stable, so 3250 stays
  // ahead of 3251. The test does not queue 3006: it is the heading issued before the first
  // message.
  EXPECT_EQ(issuedNumbers(), (std::vector<int32_t>{3006, 3800, 3500, 3250, 3251, 3000}));
  // The return code is four times the highest severity issued, here 4 * 3.
  EXPECT_EQ(compiler.control()->return_code, 12);
  const auto &severe = compiler.messages()[1];
  EXPECT_EQ(severe.severity, 3);
  EXPECT_EQ(severe.flags, 0x80);
  EXPECT_EQ(severe.file, 2);
  EXPECT_EQ(severe.line, 4);
  // The heading comes once: blank line, 3006, blank line.
  EXPECT_EQ(compiler.listing(), (std::vector<std::string>{" ", " "}));
  EXPECT_EQ(compiler.messages()[0].flags, 0);
  finish();
}

TEST_F(DriverTest, SeverityTable) {
  // Severity rises by one for every 250 numbers from 3000; the table holds both ends of each band.
  const std::vector<std::pair<int32_t, int>> cases = {{3000, 0}, {3249, 0}, {3250, 1}, {3499, 1},
                                                      {3500, 2}, {3749, 2}, {3750, 3}, {3999, 3}};
  for (const auto &[number, severity] : cases)
    EXPECT_EQ(nmac::messageSeverity(number), severity) << number;
}

TEST_F(DriverTest, InsertsGoThroughReportInOrder) {
  start();
  // A name insert is a 16-bit length followed by the characters. The array's fourth byte is the
  // terminator, which the length of 3 leaves out.
  static const struct {
    int16_t length;
    char text[4];
  } name{3, "ABC"};
  nmac::addNameInsert(&name);
  nmac::addIntegerInsert(-7);
  nmac::addStringInsert("xyz", 2);
  // Inserts are collected first and go to the message queued next, so they must be added before
  // this call. The explicit length 2 is what turns "xyz" into 'xy'.
  nmac::QUEUE_MESSAGE(3790);
  nmac::issueMessages();
  ASSERT_EQ(compiler.messages().size(), 2u);
  EXPECT_EQ(compiler.messages()[1].inserts,
            (std::vector<std::string>{"1='ABC'", "2='-7'", "3='xy'"}));
  finish();
}

TEST_F(DriverTest, SuppressedMessageIsSkippedAndEffectiveSeverityCounts) {
  // The scripted answer 4 suppresses a message. It hits the first severity call, which is for 3800
  // although the order of queueing would not show it: issuing starts with the highest severity.
  compiler.script(Service::Severity, 1, 4);
  compiler.overrideSeverity(3000, 8);
  start();
  nmac::QUEUE_MESSAGE(3800);
  nmac::QUEUE_MESSAGE(3000);
  nmac::issueMessages();
  EXPECT_EQ(issuedNumbers(), (std::vector<int32_t>{3006, 3000}));
  EXPECT_EQ(compiler.messages()[1].severity, 2);
  // The override 8 counts as severity 2 and gives return code 8. The suppressed 3800 adds nothing,
  // or the code would be 12.
  EXPECT_EQ(compiler.control()->return_code, 8);
  finish();
}

TEST_F(DriverTest, FailingReportOrMessageServiceGivesSixteen) {
  for (const Service service : {Service::Report, Service::Message}) {
    PpTestCompiler local;
    local.setProfile(Profile::Nmacro);
    // The message service fails on its second call because the first one issues the heading 3006.
    // The report service can fail on its first, which the integer insert below brings about.
    local.script(service, service == Service::Message ? 2 : 1, 8);
    nmac::resetRun(local.control(), &g_fake);
    auto &state = nmac::run();
    state.svc_print = local.control()->svc_print;
    state.svc_report = local.control()->svc_report;
    state.svc_message = local.control()->svc_message;
    state.svc_severity = local.control()->svc_severity;
    nmac::initialiseRun();
    nmac::addIntegerInsert(1);
    // Message 3000 has severity 0, so the 16 can come only from the failing service.
    nmac::QUEUE_MESSAGE(3000);
    nmac::issueMessages();
    EXPECT_EQ(local.control()->return_code, 16);
    nmac::releaseRun();
    local.finishRun();
    EXPECT_EQ(local.blocksHeld(), 0u);
  }
}

TEST_F(DriverTest, ListedInputPrintsEachRecordAfter3007) {
  compiler.options().flags = PP_OPT_SOURCE;
  compiler.setSource({" A;", " B;"});
  compiler.run(entry);
  EXPECT_EQ(compiler.control()->return_code, 0);
  ASSERT_EQ(compiler.messages().size(), 1u);
  EXPECT_EQ(compiler.messages()[0].number, 3007);
  EXPECT_EQ(compiler.messages()[0].flags, 0);
  std::vector<std::string> prints;
  bool message_first = false;
  for (const auto &call : compiler.calls()) {
    // A search from the back limited to position 0 is a prefix test. The flag records whether 3007
    // was logged before any PRINT call.
    if (call.rfind("MESSAGE number=3007", 0) == 0)
      message_first = prints.empty();
    if (call.rfind("PRINT", 0) == 0)
      prints.push_back(call.substr(0, call.find(" '")));
  }
  EXPECT_TRUE(message_first);
  EXPECT_EQ(prints, (std::vector<std::string>{"PRINT fn=4 flags=00 stmt=1 file=0 line=1",
                                              "PRINT fn=4 flags=00 stmt=2 file=0 line=2"}));
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  EXPECT_TRUE(compiler.findings().empty());
}

TEST_F(DriverTest, FailingStartMessageEndsTheRunWithSixteen) {
  compiler.options().flags = PP_OPT_SOURCE;
  compiler.script(Service::Message, 1, 8);
  compiler.setSource({" A;"});
  compiler.run(entry);
  EXPECT_EQ(compiler.control()->return_code, 16);
  // With listing on, 3007 is issued before any input is read, so its failure must leave the input
  // service uncalled.
  EXPECT_EQ(compiler.callCount(Service::Input), 0);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

TEST_F(DriverTest, SourceWithoutMessagesEndsWithZero) {
  compiler.setSource({" A;", "*PROCESS;", " B;"});
  compiler.run(entry);
  EXPECT_EQ(compiler.control()->return_code, 0);
  EXPECT_TRUE(compiler.messages().empty());
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  EXPECT_TRUE(compiler.findings().empty());
}

// The run state is reached through nmac::run() and outlives a run, so a value left over from the
// first run would show up as a different call log in the second.
TEST_F(DriverTest, TwoRunsInOneProcessGiveTheSameStreams) {
  std::string first;
  for (int i = 0; i < 2; ++i) {
    PpTestCompiler local;
    local.setProfile(Profile::Nmacro);
    local.options().flags = PP_OPT_SOURCE;
    local.setSource({" A;"});
    local.run(entry);
    const std::string streams = local.callLog();
    if (i == 0)
      first = streams;
    else
      EXPECT_EQ(streams, first);
  }
}

TEST_F(DriverTest, RefusedGetQueues3997AndEndsWithSixteen) {
  compiler.setSource({" A;", " B;", " C;"});
  // Get 1 is the reserve; refuse a record's get.
  for (const int n : {4, 8}) {
    PpTestCompiler local;
    local.setProfile(Profile::Nmacro);
    local.setSource({" A;", " B;", " C;", " D;"});
    // Get 4 is refused with 4 and get 8 with 8, to show that both answers end the run alike,
    // whether few or more records are already stored.
    local.script(Service::Get, n, n == 8 ? 8 : 4, n == 8 ? 3 : 0);
    local.run(entry);
    EXPECT_EQ(local.control()->return_code, 16) << n;
    ASSERT_EQ(local.messages().size(), 2u) << n;
    EXPECT_EQ(local.messages()[1].number, 3997);
    EXPECT_EQ(local.messages()[1].inserts, (std::vector<std::string>{"1='GET_STORAGE'"}));
    EXPECT_EQ(local.blocksHeld(), 0u);
    EXPECT_TRUE(local.findings().empty());
  }
}

TEST_F(DriverTest, ConditionEndsTheRunThroughItsOnUnit) {
  // A constant too large for FIXED raises SIZE while the statement is parsed.
  compiler.setSource({" %X = 1E20;", " %Y = 2;"});
  compiler.run(entry);
  // The code is 12 and not 16: a run ended by a condition still issues its queue and takes its
  // code from the severities.
  EXPECT_EQ(compiler.control()->return_code, 12);
  // Both severity 3: in queue order.
  ASSERT_EQ(issuedNumbers(), (std::vector<int32_t>{3006, 3927, 3948}));
  EXPECT_EQ(compiler.messages()[2].inserts, (std::vector<std::string>{"1='SIZE'", "2='340'"}));
  EXPECT_EQ(compiler.messages()[2].line, 1);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  EXPECT_TRUE(compiler.findings().empty());
}

TEST(OrxnmacLibrary, ExportsOnlyOrxmakro) {
  const char *bin = std::getenv("ORX_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string command = std::string("nm -D --defined-only ") + bin + "/orxnmac.so";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // Without its newline, the line's last blank-separated field is the symbol name. A line with
    // no blank is kept whole, because npos + 1 is 0.
    text.erase(text.find_last_not_of("\n") + 1);
    symbols.push_back(text.substr(text.rfind(' ') + 1));
  }
  // The status is that of nm, so a library it cannot read is reported here as well as by the
  // symbol list.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(symbols, std::vector<std::string>{"ORXMAKRO"});
}

} // namespace
