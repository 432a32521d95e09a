// Runs started by the real driver under an in-process test compiler: options, messages and
// their severities, the message report, storage failures and the small shared routines.
#include "fake_pli_services.hpp"
#include "macro_activation.h"
#include "macro_builtins.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "pp_golden.hpp"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"
#include "started_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using pp::test::PpTestCompiler;

// A whole run of BMMACRO's body on the compiler, with a run time of its own.
void runOn(pp::test::PpTestCompiler &compiler) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
}

using pp::test::Service;

class DriverRun : public ::testing::Test {
protected:
  DriverRun() { compiler_.options().flags = PP_OPT_SOURCE; }

  void run(std::string options = {}) {
    if (!options.empty())
      compiler_.setOptionString(std::move(options));
    compiler_.setSource(source_);
    pp::macro::runBmmacro(compiler_.control(), state_, pli_);
    compiler_.finishRun();
  }

  int returnCode() { return compiler_.control()->return_code; }

  std::vector<int32_t> numbers() const {
    std::vector<int32_t> out;
    for (const auto &m : compiler_.messages())
      out.push_back(m.number);
    return out;
  }

  int terms() const { return compiler_.callCount(Service::Term); }

  std::vector<std::string> source_{" A = 1;", " B = 2;"};
  PpTestCompiler compiler_;
  pp::test::FakePliServices fake_;
  pp::RuntimePliServices pli_{fake_};
  MACRO_RUN_STATE state_{};
};

struct OptionCase {
  const char *options;
  uint8_t xref, source, twopass;
  int16_t mode;
  int32_t limit;
  std::vector<std::pair<int32_t, std::string>> messages;
};

class Options : public DriverRun, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Options, SetTheRunAndReportWhatIsWrong) {
  const OptionCase &c = GetParam();
  run(c.options); // SOURCE on in the option block

  EXPECT_EQ(state_.driver.xref, c.xref);
  EXPECT_EQ(state_.driver.source, c.source);
  EXPECT_EQ(state_.driver.twopass, c.twopass);
  EXPECT_EQ(state_.language_mode, c.mode);
  EXPECT_EQ(state_.fixed_limit, c.limit);
  std::vector<std::pair<int32_t, std::string>> got;
  for (const auto &m : compiler_.messages())
    got.emplace_back(m.number, m.inserts.empty() ? "" : m.inserts.front());
  EXPECT_EQ(got, c.messages);
  EXPECT_TRUE(compiler_.findings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(OptionCase{"xref,source", 1, 1, 0, 0, 99999, {}},
                      OptionCase{"XREF NOSOURCE", 0, 0, 0, 0, 99999, {}},
                      OptionCase{"NOSOURCE XREF SOURCE", 0, 1, 0, 0, 99999, {}},
                      OptionCase{"DEFAULT(TWOPASS", 0, 1, 1, 0, 99999, {{8311, "1=''DEFAULT''"}}},
                      OptionCase{"DFT(KTW)", 0, 1, 0, 1, 2147483647, {}},
                      OptionCase{"DFT(TWOPASS) DFT(KTWREG)", 0, 1, 0, 2, 2147483647, {}},
                      OptionCase{"SCOPE(XYZ)", 0, 1, 0, 0, 99999, {{8311, "1=''SCOPE''"}}},
                      OptionCase{"FIXED(BIN)", 0, 1, 0, 0, 2147483647, {}},
                      OptionCase{"DEFAULT(KTW) FIXED(DEC)", 0, 1, 0, 0, 99999, {}},
                      OptionCase{"FOO", 0, 1, 0, 0, 99999, {{8003, "1=''FOO''"}}},
                      OptionCase{"NS X ND", 0, 0, 0, 0, 99999, {}},
                      // Compared on the first ten characters.
                      OptionCase{"NOSOURCEXYZ", 0, 1, 0, 0, 99999, {{8003, "1=''NOSOURCEXYZ''"}}},
                      OptionCase{"DEBUGMAXXXXX", 0, 1, 0, 0, 99999, {{8003, "1=''DEBUGMAXXXXX''"}}},
                      OptionCase{"FIXED BIN", 0, 1, 0, 0, 99999, {{8311, "1=''FIXED''"}}},
                      OptionCase{
                          "DFT(TWOPASS XREF", 1, 1, 1, 0, 99999, {{8311, "1=''DEFAULT''"}}}));

TEST_F(DriverRun, TargetSystemOutsideOneToTenSelectsNoSystem) {
  for (const int16_t code : {0, 11}) {
    PpTestCompiler c;
    c.options().target_system = code;
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(c.control(), state, pli_);
    EXPECT_EQ(state.driver.system, 0);
  }
  compiler_.options().target_system = 10;
  run();
  EXPECT_EQ(state_.driver.system, 10);
}

TEST(SmallRoutines, CompareAsIfPaddedWithBlanks) {
  EXPECT_EQ(ZAMKCOMP("A", 1, "A  ", 3), 0);
  EXPECT_EQ(ZAMKCOMP("A", 1, "B", 1), -1);
  EXPECT_EQ(ZAMKCOMP("B ", 2, "A", 1), 1);
  EXPECT_EQ(ZAMKCOMP("", 0, "  ", 2), 0);
  EXPECT_EQ(ZAMKCOMP("A", 1, "A\x01", 2), 1); // blank pads, and blank is above 0x01
}

TEST(SmallRoutines, TrtmFindsTheFirstMarkedCharacter) {
  uint8_t table[256] = {};
  table[static_cast<uint8_t>(';')] = 7;
  const char text[] = "AB;C;";
  const char *at = nullptr;
  uint8_t value = 0;
  TRTM(text, 5, table, &at, &value);
  EXPECT_EQ(at, text + 2);
  EXPECT_EQ(value, 7);
  TRTM(text, 2, table, &at, &value);
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(value, 0);
}

TEST(Severities, FollowTheNumber) {
  EXPECT_EQ(pp::macro::severityOf(8299), 0);
  EXPECT_EQ(pp::macro::severityOf(8300), 1);
  EXPECT_EQ(pp::macro::severityOf(8599), 1);
  EXPECT_EQ(pp::macro::severityOf(8600), 2);
  EXPECT_EQ(pp::macro::severityOf(9299), 3);
  EXPECT_EQ(pp::macro::severityOf(9300), 4);
}

TEST_F(DriverRun, ReturnCodeIsTheLargestSeverityTimesFour) {
  compiler_.overrideSeverity(8003, 12); // a lone severity-3 message
  run("FOO");
  EXPECT_EQ(returnCode(), 12);
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].severity, 3);
}

TEST_F(DriverRun, QueuedMessageReachesTheReportWithQuotedInsertsThenPeriodAndBlank) {
  run("FOO");
  ASSERT_EQ(compiler_.messages().size(), 1u);
  const auto &m = compiler_.messages()[0];
  EXPECT_EQ(m.inserts, (std::vector<std::string>{"1=''FOO''", "2='.'", "3=' '"}));
  EXPECT_EQ(m.flags, 0x80);
  EXPECT_EQ(m.statement, 0);
  EXPECT_EQ(m.severity, 0);
}

TEST_F(DriverRun, OptionBlockMarkBitReachesMessagesButNotTheReportHeadings) {
  compiler_.options().flags = PP_OPT_SOURCE | PP_OPT_MARK;
  run("FOO");
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].flags, 0xC0);
  EXPECT_EQ(compiler_.options().flags & PP_OPT_MARK, PP_OPT_MARK); // restored after the headings
  const auto &calls = compiler_.calls();
  const auto heading = std::find_if(calls.begin(), calls.end(), [](const std::string &c) {
    return c.find("Macro Percent Messages") != std::string::npos;
  });
  ASSERT_NE(heading, calls.end());
  EXPECT_NE(heading->find("flags=00"), std::string::npos) << *heading;
}

TEST_F(DriverRun, SeverityServiceAnsweringFourSuppressesAndIssues9605) {
  for (int n = 1; n <= 4; ++n)
    compiler_.script(Service::Severity, n, 4);
  run("FOO BAR");
  EXPECT_EQ(numbers(), std::vector<int32_t>{9605});
  EXPECT_EQ(compiler_.messages()[0].flags & 0x80, 0); // immediate, not queued
  EXPECT_EQ(returnCode(), 0);
}

TEST_F(DriverRun, SeverityServiceAnsweringEightDropsAndIssues9608) {
  compiler_.script(Service::Severity, 1, 8);
  run("FOO BAR");
  EXPECT_EQ(numbers(), (std::vector<int32_t>{9608, 8003}));
}

TEST_F(DriverRun, SeverityServiceFailingTurnsTheMessageInto9305AndEndsTheRun) {
  compiler_.script(Service::Severity, 1, 5, 3);
  run("FOO");
  ASSERT_FALSE(compiler_.messages().empty());
  EXPECT_EQ(compiler_.messages()[0].number, 9305);
  EXPECT_EQ(compiler_.messages()[0].inserts[0], "1=''    5/    3''");
  EXPECT_EQ(returnCode(), 16);
  EXPECT_EQ(terms(), 1);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
}

TEST_F(DriverRun, MessageServiceEightRaisesTheReturnCode) {
  compiler_.script(Service::Message, 1, 8);
  run("FOO");
  EXPECT_EQ(returnCode(), 8);
}

TEST_F(DriverRun, MessageServiceTwelveEndsTheRunAtOnceWithSixteen) {
  compiler_.script(Service::Message, 1, 12);
  run("FOO BAR");
  EXPECT_EQ(returnCode(), 16);
  EXPECT_EQ(compiler_.callCount(Service::Message), 1);
  EXPECT_EQ(terms(), 1);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
}

TEST_F(DriverRun, SeverityFourMessageEndsTheRunAfterTheReport) {
  compiler_.overrideSeverity(8003, 16);
  run("FOO BAR");
  EXPECT_EQ(numbers(), std::vector<int32_t>{8003}); // BAR is never parsed; 9401 is not issued
  EXPECT_EQ(returnCode(), 16);
  EXPECT_EQ(terms(), 1);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
  EXPECT_TRUE(compiler_.outputs().empty());
}

TEST_F(DriverRun, MessageFileNotLoadedPrintsOneLineAndCallsNoTerm) {
  compiler_.script(Service::Loadmsg, 1, 4, 2);
  run();
  ASSERT_EQ(compiler_.listing().size(), 1u);
  EXPECT_EQ(compiler_.listing()[0],
            "Unable to load Macro Preprocessor message file.  Return code:     4 - Reason code:   "
            "  2.  Macro Preprocessor is terminating." +
                std::string(15, ' '));
  EXPECT_EQ(compiler_.listing()[0].size(), 140u);
  EXPECT_EQ(returnCode(), 16);
  EXPECT_EQ(terms(), 0);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
}

TEST_F(DriverRun, OptionFlagsByteCarriesTheRunsSourceAndDeck) {
  run("NOSOURCE DECK");
  EXPECT_EQ(compiler_.options().flags & PP_OPT_SOURCE, 0);
  EXPECT_EQ(compiler_.options().flags & PP_OPT_DECK, PP_OPT_DECK);
  ASSERT_FALSE(compiler_.outputs().empty());
  for (const auto &o : compiler_.outputs())
    EXPECT_EQ(o.flags, 0x80);
  EXPECT_TRUE(compiler_.listing().empty());
}

TEST_F(DriverRun, TrustedMarginsAreKeptInsideTheRecord) {
  compiler_.options().left_margin = 250;
  compiler_.options().right_margin = 255;
  source_ = {std::string(120, 'X')};
  run();
  ASSERT_EQ(compiler_.outputs().size(), 1u);
  EXPECT_EQ(compiler_.outputs()[0].text, std::string(100, 'X'));
  EXPECT_EQ(state_.driver.right_margin, 100);
  EXPECT_EQ(state_.driver.left_margin, 100);
}

TEST_F(DriverRun, SysparmLengthIsKeptWithinItsField) {
  compiler_.options().sysparm_length = 300;
  run();
  EXPECT_EQ(state_.driver.sysparm_length, 64);
}

TEST_F(DriverRun, RunTimeConditionEndsTheRunWithSixteenAndNothingHeld) {
  PpTestCompiler again;
  again.setSource(source_);
  MACRO_RUN_STATE state{};
  // A condition raised from a service reaches BMMACRO: storage back, TERM once, 16.
  again.control()->svc_output = [](void **, PP_TOKEN *, int32_t *, int32_t *) {
    throw pp::PliCondition(pp::PLI_ERROR, 9);
  };
  pp::macro::runBmmacro(again.control(), state, pli_);
  again.finishRun();
  EXPECT_EQ(again.control()->return_code, 16);
  EXPECT_EQ(again.callCount(Service::Term), 1);
  EXPECT_EQ(again.blocksHeld(), 0u);
}

// Every get of a run refused in turn: the run ends with 16, once the message block exists with
// 9307 in the message stream, TERM at most once and nothing held.
TEST(StorageFailure, EveryGetRefusedInTurnEndsCleanly) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  int gets = 0;
  {
    PpTestCompiler probe;
    probe.options().flags = PP_OPT_SOURCE;
    probe.setSource({" A;", " B;", " C;"});
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(probe.control(), state, pli);
    gets = probe.callCount(Service::Get);
  }
  ASSERT_GT(gets, 20);
  for (int n = 1; n <= gets; ++n)
    for (const auto &[rc, reason] : {std::pair{4, 0}, std::pair{8, 3}}) {
      SCOPED_TRACE("get " + std::to_string(n) + " rc " + std::to_string(rc));
      PpTestCompiler c;
      c.options().flags = PP_OPT_SOURCE;
      c.setSource({" A;", " B;", " C;"});
      c.script(Service::Get, n, rc, reason);
      MACRO_RUN_STATE state{};
      pp::macro::runBmmacro(c.control(), state, pli);
      c.finishRun();
      EXPECT_EQ(c.control()->return_code, 16);
      EXPECT_LE(c.callCount(Service::Term), 1);
      EXPECT_EQ(c.blocksHeld(), 0u);
      EXPECT_TRUE(c.findings().empty());
      const bool message_block = n > 4;
      const auto count = std::count_if(c.messages().begin(), c.messages().end(),
                                       [](const auto &m) { return m.number == 9307; });
      EXPECT_EQ(count, message_block ? 1 : 0);
    }
}

// The same over open-code statements, whose tables (parse and semantic stacks, temporaries,
// dictionaries, character storage) are got as they are needed: one terminating message.
TEST(StorageFailure, EveryGetRefusedInTurnEndsCleanlyWithStatements) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  const std::vector<std::string> source = {
      " %DCL (A, B) CHAR, N FIXED;",    " %A = 'B' || 'C';",   " %N = 2 * 3;", " X = A + N;",
      " %IF N > 5 %THEN %DO; Y; %END;", " %B = SUBSTR(A, 1);", " Z = B;"};
  int gets = 0;
  {
    PpTestCompiler probe;
    probe.setSource(source);
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(probe.control(), state, pli);
    ASSERT_EQ(probe.control()->return_code, 0);
    gets = probe.callCount(Service::Get);
  }
  ASSERT_GT(gets, 25);
  for (int n = 1; n <= gets; ++n) {
    SCOPED_TRACE("get " + std::to_string(n));
    PpTestCompiler c;
    c.setSource(source);
    c.script(Service::Get, n, 8, 3);
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(c.control(), state, pli);
    c.finishRun();
    EXPECT_EQ(c.control()->return_code, 16);
    EXPECT_LE(c.callCount(Service::Term), 1);
    EXPECT_EQ(c.blocksHeld(), 0u);
    EXPECT_TRUE(c.findings().empty());
    const auto ending = std::count_if(c.messages().begin(), c.messages().end(), [](const auto &m) {
      return m.number == 9307 || m.number == 9304 || m.number == 9400;
    });
    EXPECT_EQ(ending, n > 4 ? 1 : 0);
  }
}

TEST(Repeat, TwoRunsInOneProcessGiveIdenticalStreams) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  std::vector<std::string> logs;
  for (int i = 0; i < 2; ++i) {
    PpTestCompiler c;
    c.options().flags = PP_OPT_SOURCE;
    c.setOptionString("FOO XREF");
    c.setSource({" A;", " B;"});
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(c.control(), state, pli);
    // Addresses differ between runs: compare what the services were told.
    logs.push_back(c.listingStream() + c.outputStream() + c.messageStream() +
                   std::to_string(c.callCount(Service::Get)));
  }
  EXPECT_EQ(logs[0], logs[1]);
}

} // namespace

namespace {

// Seeded mutations of a corpus with listing-control statements: no crash, a return code the
// run can give, nothing held.
struct Corpus {
  std::vector<std::string> lines;
  std::string options, members;
};

void mutateAndRun(const std::vector<Corpus> &corpora, const std::string &alphabet, uint32_t seed) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  std::mt19937 random(seed);
  for (int i = 0; i < 2000; ++i) {
    const Corpus &corpus = corpora[random() % corpora.size()];
    std::vector<std::string> source = corpus.lines;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      std::string &line = source[random() % source.size()];
      const size_t at = line.empty() ? 0 : random() % (line.size() + 1);
      switch (random() % 4) {
      case 0:
        line.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      case 1:
        if (at < line.size())
          line.erase(at, 1);
        break;
      case 2:
        line.insert(at, std::string(random() % 120, alphabet[random() % alphabet.size()]));
        break;
      default:
        source.insert(source.begin() + static_cast<long>(random() % source.size()), line);
      }
    }
    PpTestCompiler c;
    c.options().flags = static_cast<uint8_t>(random() % 2 ? PP_OPT_SOURCE : 0);
    c.options().right_margin = static_cast<int16_t>(random() % 3 == 0 ? 100 : 72);
    if (!corpus.options.empty())
      c.setOptionString(corpus.options);
    if (!corpus.members.empty())
      c.setMemberFolder(corpus.members);
    c.setSource(source);
    MACRO_RUN_STATE state{};
    pp::macro::runBmmacro(c.control(), state, pli);
    c.finishRun();
    const int rc = c.control()->return_code;
    ASSERT_TRUE(rc == 0 || rc == 4 || rc == 8 || rc == 12 || rc == 16) << rc;
    ASSERT_EQ(c.blocksHeld(), 0u) << i;
    ASSERT_TRUE(c.findings().empty()) << i;
    ASSERT_LE(c.callCount(Service::Term), 1);
  }
}

TEST(Robustness, MutatedSourcesEndCleanly) {
  mutateAndRun(
      {Corpus{{" A = 1;", " %PAGE('Title');", " %SKIP(3);", " %PUSH;", " %NOPRINT;", " B = 2;",
               " %POP;", " %CONTROL(FORMAT);", " %PAGE('T';", " %SKIP(1000);", " /* comment */ C;"},
              {},
              {}}},
      "%();:'/* ABCPAGESKIPUSHOPRINT0123456789\"", 69);
}

TEST(Robustness, MutatedOpenCodeStatementsEndCleanly) {
  mutateAndRun(
      {Corpus{{" %DCL (A, B) CHAR, N FIXED;", " %A = 'B' || 'C';", " %N = 7 * (2 + -3) // 4;",
               " X = A + N;", " %IF N > 0 & A = 'BC' %THEN %DO;", " Y;", " %END;",
               " %ELSE %GOTO L;", " %ACT A NORESCAN, B;", " %L: ;", " %INCLUDE M1, M2;",
               " %DEACTIVATE A;", " Z = 'A' /* A */;"},
              {},
              {}}},
      "%();:,'|&^=<>+-*/ ABDCLNIFTHENDOGOTOELSE0123456789", 70);
}

// The procedure cases of the golden corpus, each with its option string and members.
std::vector<Corpus> procedureCorpus() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/macro/tests/golden";
  std::vector<Corpus> out;
  for (const std::string &name : pp::test::goldenCases(folder)) {
    if (name.rfind("procedure_", 0) != 0)
      continue;
    Corpus corpus;
    std::ifstream in(folder / (name + ".pli"));
    for (std::string line; std::getline(in, line);)
      corpus.lines.push_back(line);
    const std::string args = pp::test::slurp(folder / (name + ".args"));
    if (const size_t at = args.find("--options '"); at != std::string::npos)
      corpus.options = args.substr(at + 11, args.find('\'', at + 11) - at - 11);
    if (fs::exists(folder / (name + ".members")))
      corpus.members = (folder / (name + ".members")).string();
    out.push_back(std::move(corpus));
  }
  return out;
}

TEST(Robustness, MutatedProceduresEndCleanly) {
  const std::vector<Corpus> corpora = procedureCorpus();
  ASSERT_GT(corpora.size(), 10u);
  mutateAndRun(corpora,
               "%();:,'|&^=<>+-*/ ABDCLNIFTHENDOGOTOPROCRETURNSANSWERSELECTWHENKEYS0123456789", 71);
}

// Two runs of each procedure case in one process give identical streams.
TEST(Repeat, TwoRunsOfEachProcedureCaseGiveIdenticalStreams) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  for (const Corpus &corpus : procedureCorpus()) {
    std::vector<std::string> logs;
    for (int i = 0; i < 2; ++i) {
      PpTestCompiler c;
      c.options().flags = PP_OPT_SOURCE;
      if (!corpus.options.empty())
        c.setOptionString(corpus.options);
      if (!corpus.members.empty())
        c.setMemberFolder(corpus.members);
      c.setSource(corpus.lines);
      MACRO_RUN_STATE state{};
      pp::macro::runBmmacro(c.control(), state, pli);
      c.finishRun();
      EXPECT_TRUE(c.findings().empty());
      logs.push_back(c.listingStream() + c.outputStream() + c.messageStream() +
                     std::to_string(c.callCount(Service::Get)));
    }
    EXPECT_EQ(logs[0], logs[1]) << corpus.lines.front();
  }
}

} // namespace

namespace {

// ZAMKUMSF gives back the finished invocation's two work-table chains and its temporary
// dictionary area, and nothing else.
TEST(SmallRoutines, UmsfFreesTheInvocationsChainsAndTemporaryArea) {
  PpTestCompiler compiler;
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  state.control = compiler.control();
  state.pli = &pli;
  state.get_request = &state.driver.get;
  state.free_request = &state.driver.free;
  pp::macro::RunBinding binding(state);
  ZAMKUSTI();
  auto table = [](int32_t size) { return ZAMKUALB(&size, 0, KIND_ERR); };
  int32_t size = AR_OPEN_CODE_SIZE;
  state.activation = ZAMKUALB(&size, 0, KIND_STR);
  std::memset(ZAMKUTR(state.activation, 0), 0, static_cast<size_t>(size));
  const int16_t kept = table(100);
  std::vector<int16_t> freed;
  for (const int32_t field : {AR_MESSAGES, AR_ANSWERS}) {
    const int16_t first = table(800), second = table(800);
    pp::macro::store<int16_t>(ZAMKUTR(first, 0), second);
    pp::macro::store<int16_t>(ZAMKUTR(second, 0), 0);
    pp::macro::store<int16_t>(ZAMKUTR(state.activation, field), first);
    freed.insert(freed.end(), {first, second});
  }
  const int16_t automatic = table(500);
  pp::macro::store<int16_t>(ZAMKUTR(state.activation, AR_AUTOMATIC), automatic);
  freed.push_back(automatic);
  state.current_pass = 2;
  const int frees = compiler.callCount(Service::Free);
  ZAMKUMSF();
  EXPECT_EQ(compiler.callCount(Service::Free) - frees, 5);
  for (const int16_t n : freed)
    EXPECT_EQ(pp::macro::tableEntry(n).block, nullptr) << n;
  EXPECT_NE(pp::macro::tableEntry(kept).block, nullptr);
  EXPECT_EQ(pp::macro::load<int16_t>(ZAMKUTR(state.activation, AR_MESSAGES)), 0);
  EXPECT_EQ(pp::macro::load<int16_t>(ZAMKUTR(state.activation, AR_AUTOMATIC)), 0);
  pp::macro::releaseRunStorage();
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

} // namespace

namespace {

struct TwopassCase {
  const char *name;
  std::vector<std::string> source;
  std::vector<std::string> chain; // the records in chain order, trailing blanks dropped
  std::vector<std::string> listed;
};

class Twopass : public ::testing::TestWithParam<TwopassCase> {};

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The record chain as open code reads it, record by record.
TEST_P(Twopass, GathersDefinitionsAndDeclarationsAtTheFront) {
  const TwopassCase &c = GetParam();
  PpTestCompiler compiler;
  compiler.options().flags = PP_OPT_SOURCE;
  compiler.setOptionString("DEFAULT(TWOPASS)");
  compiler.setSource(c.source);
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  std::vector<std::string> chain;
  {
    pp::macro::RunBinding binding(state);
    state.pli = &pli;
    pp::macro::startUp(compiler.control());
    for (;;) {
      ZAMKREAD();
      ZAMKRDPT();
      if (state.driver.end_of_input)
        break;
      chain.push_back(trimmed(std::string(state.driver.current, RECORD_WIDTH)));
    }
    pp::macro::endNormally();
  }
  compiler.finishRun();
  EXPECT_EQ(chain, c.chain);
  std::vector<std::string> listed;
  for (const auto &line : compiler.listing())
    if (line.rfind("<page>", 0) != 0)
      listed.push_back(trimmed(line.substr(19)));
  EXPECT_EQ(listed, c.listed);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, Twopass,
    ::testing::Values(
        TwopassCase{"SplitsAroundADefinition",
                    {" A = M(1);", " X = 1; %M: PROC;", "  %RETURN('x');", " %END; Y = 2;"},
                    {"        %M: PROC;", "  %RETURN('x');", " %END;", " A = M(1);", " X = 1;",
                     "       Y = 2;"},
                    {"        %M: PROC;", "  %RETURN('x');", " %END;", " A = M(1);", " X = 1;",
                     "       Y = 2;"}},
        TwopassCase{
            "DefinitionsInTheOrderFound",
            {" %A: MACRO;", " %END;", " T;", " %B: PROCEDURE; %END B;", " %C: PROC;", " %END;"},
            {" %A: MACRO;", " %END;", " %B: PROCEDURE; %END B;", " %C: PROC;", " %END;", " T;"},
            {" %A: MACRO;", " %END;", " %B: PROCEDURE; %END B;", " %C: PROC;", " %END;", " T;"}},
        TwopassCase{"LongerNameIsNoDefinition",
                    {" %Z: PROCX;", " %END;"},
                    {" %Z: PROCX;", " %END;"},
                    {" %Z: PROCX;", " %END;"}},
        TwopassCase{
            "DeclarationCopiedAheadAndNotListed",
            {" T = 1;", " U; %DCL Q CHAR; V;"},
            {"    %DCL Q CHAR;", " T = 1;", " U;", "    %DCL Q CHAR;", "                 V;"},
            {" T = 1;", " U;", "    %DCL Q CHAR;", "                 V;"}},
        TwopassCase{"PercentInStringsAndCommentsIsPassedOver",
                    {" S = '%N: PROC;';", " /* %K: PROC; */", " R = \"%J: PROC;\";"},
                    {" S = '%N: PROC;';", " /* %K: PROC; */", " R = \"%J: PROC;\";"},
                    {" S = '%N: PROC;';", " /* %K: PROC; */", " R = \"%J: PROC;\";"}},
        TwopassCase{"SemicolonInAStringDoesNotEndTheDeclaration",
                    {" %DECLARE S CHAR /* ; */ ;"},
                    {" %DECLARE S CHAR /* ; */ ;", " %DECLARE S CHAR /* ; */ ;"},
                    {" %DECLARE S CHAR /* ; */ ;"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

using StartedRun = pp::macro::test::StartedRun;

// Where the %INCLUDE statement would open its members.
class IncludeRun : public StartedRun {
protected:
  void SetUp() override {
    compiler_.options().flags = PP_OPT_SOURCE;
    compiler_.setSource({" A; %INCLUDE X; B;", " C;"});
    compiler_.addMember("X", {" X1;", " X2;"});
    compiler_.addMember("LIB(MEM)", {" M1;"});
    start();
    ZAMKREAD();
  }

  // Opens NAME as the statement ending at column END (0-based, past its ";") would.
  void include(const std::string &name, int32_t end, bool mid_record) {
    name_ = name;
    MACRO_DRIVER_STATE &d = state_.driver;
    d.include_name = name_.data();
    d.include_length = static_cast<int32_t>(name_.size());
    d.include_mid_record = mid_record;
    d.include_position = d.current_position;
    d.include_statement = state_.statement_number;
    d.cursor = end;
    ZAMKINC();
  }
  bool asked(const std::string &member) const {
    const std::string call = "INPUT fn=2 member='" + member + "'";
    const auto &calls = compiler_.calls();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string &c) { return c.rfind(call, 0) == 0; });
  }
  std::string current() const { return trimmed(std::string(state_.driver.current, 100)); }

  std::string name_;
};

TEST_F(IncludeRun, MemberRecordsThenTheRestOfTheIncludingRecord) {
  include("X", 15, true);
  const PP_INPUT_REQUEST &in = *state_.driver.input;
  EXPECT_EQ(in.origin.position, 1); // file 0, line 1
  EXPECT_EQ(in.origin.flags, 0x40);
  EXPECT_EQ(in.origin.statement, 1);
  EXPECT_EQ(current(), " X1;"); // fetched at once and left pending
  ZAMKREAD();
  EXPECT_EQ(current(), " X1;");
  EXPECT_EQ(state_.driver.current_position, (1 << 20) | 1); // the member's file number
  ZAMKREAD();
  EXPECT_EQ(current(), " X2;");
  ZAMKREAD();
  EXPECT_EQ(current(), "                B;"); // the rest of the record at its own columns
  ZAMKREAD();
  EXPECT_EQ(current(), " C;");
  EXPECT_EQ(state_.driver.mid_record_table, 0);
  const auto calls = compiler_.calls();
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string &c) {
                           return c.find("INPUT fn=2 member='X'") != std::string::npos;
                         }),
            calls.end());
}

TEST_F(IncludeRun, LibraryMemberNameIsPassedAsWritten) {
  include("LIB(MEM)", 100, false);
  EXPECT_TRUE(asked("LIB(MEM)"));
  EXPECT_EQ(current(), " M1;");
}

struct RefusedCase {
  int32_t rc;
  int32_t message;
  bool named;
};

class IncludeRefused : public IncludeRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(IncludeRefused, GivesItsMessageAndScansOnInTheSameRecord) {
  const RefusedCase &c = GetParam();
  compiler_.script(Service::Input, compiler_.callCount(Service::Input) + 1, c.rc);
  include("X", 15, true);
  EXPECT_EQ(state_.driver.include_failed, 1);
  EXPECT_EQ(state_.driver.cursor, 14);
  EXPECT_EQ(state_.driver.mid_record_table, 0);
  EXPECT_EQ(current(), " A; %INCLUDE X; B;");
  EXPECT_EQ(reported(), std::vector<int32_t>{c.message});
  if (c.named) {
    EXPECT_EQ(compiler_.messages()[0].inserts[0], "1=''X''");
  }
  ZAMKREAD();
  EXPECT_EQ(current(), " C;");
}

INSTANTIATE_TEST_SUITE_P(Codes, IncludeRefused,
                         ::testing::Values(RefusedCase{12, 9002, true}, RefusedCase{13, 9007, true},
                                           RefusedCase{16, 9019, false}));

TEST_F(IncludeRun, NameOver255CharactersIsCutWith9046) {
  include(std::string(300, 'N'), 100, false);
  EXPECT_TRUE(asked(std::string(255, 'N')));
  EXPECT_EQ(reported(), (std::vector<int32_t>{9046, 9002}));
}

} // namespace

namespace {

TEST(ServiceFailures, RefusedOutputGives9302AndEndsTheRun) {
  PpTestCompiler c;
  c.options().flags = PP_OPT_SOURCE;
  std::vector<std::string> source(12, " A;");
  c.setSource(source);
  c.script(Service::Output, 1, 4);
  runOn(c);
  c.finishRun();
  ASSERT_EQ(c.messages().size(), 1u);
  EXPECT_EQ(c.messages()[0].number, 9302);
  EXPECT_EQ(c.messages()[0].line, 10); // the ring writes record 1 as record 10 ends
  EXPECT_EQ(c.control()->return_code, 16);
  EXPECT_EQ(c.callCount(Service::Term), 1);
  EXPECT_EQ(c.blocksHeld(), 0u);
}

TEST(ServiceFailures, OutputRefusalLoweredBySeverityServiceLetsTheRunGoOn) {
  PpTestCompiler c;
  std::vector<std::string> source(12, " A;");
  c.setSource(source);
  c.script(Service::Output, 1, 4);
  c.overrideSeverity(9302, 8);
  runOn(c);
  EXPECT_EQ(c.control()->return_code, 8);
  EXPECT_EQ(c.outputs().size(), 11u); // the refused record is not retried
}

TEST(ServiceFailures, RefusedPrintGives9306AndEndsTheRunWithoutPrintingTheReport) {
  PpTestCompiler c;
  c.options().flags = PP_OPT_SOURCE;
  c.setSource({" A;", " B;"});
  c.script(Service::Print, 2, 4);
  runOn(c);
  c.finishRun();
  ASSERT_EQ(c.messages().size(), 1u);
  EXPECT_EQ(c.messages()[0].number, 9306);
  EXPECT_EQ(c.callCount(Service::Print), 2); // nothing is printed once printing failed
  EXPECT_EQ(c.control()->return_code, 16);
  EXPECT_EQ(c.blocksHeld(), 0u);
}

} // namespace

namespace {

class Builtins : public StartedRun {
protected:
  void SetUp() override { start(); }
  void name(const std::string &text) {
    std::memset(state_.current_name, ' ', sizeof state_.current_name);
    std::memcpy(state_.current_name, text.data(), std::min<size_t>(text.size(), 100));
    state_.current_name_length = static_cast<int32_t>(text.size());
  }
  uint8_t lookup(const std::string &text, int16_t mode = 0, int32_t pass = 1) {
    name(text);
    state_.language_mode = mode;
    state_.current_pass = pass;
    uint8_t code = 0xFF;
    ZAMKCBIF(&code);
    return code;
  }
  void push(int16_t kind, int32_t length) {
    STMT_COMPILER_STATE &s = state_.statement;
    uint8_t *e = ZAMKUTR(s.stack_table, s.stack_top);
    std::memset(e, 0, static_cast<size_t>(length));
    pp::macro::store<int16_t>(e + SE_KIND, kind);
    pp::macro::store<int16_t>(e + SE_LENGTH, static_cast<int16_t>(length));
    pp::macro::store<int16_t>(e + SE_BELOW, s.stack_top_length);
    s.stack_top += length;
    s.stack_top_length = static_cast<int16_t>(length);
  }
};

TEST_F(Builtins, NamesByModeAndScope) {
  struct Case {
    const char *name;
    int16_t mode;
    int32_t pass;
    uint8_t code;
  };
  for (const Case &c : std::initializer_list<Case>{{"SUBSTR", 0, 1, 0xA2},
                                                   {"MACNAME", 0, 1, 0},
                                                   {"MACNAME", 0, 2, 0xB2},
                                                   {"CHAR", 0, 1, 0},
                                                   {"CHAR", 1, 1, 0xBD},
                                                   {"DIM", 2, 1, 0xCB},
                                                   {"SYSTEM", 1, 1, 0},
                                                   {"SYSENVLIST", 1, 1, 0xC9},
                                                   {"SYSTEM", 0, 1, 0xC9},
                                                   {"SYSENVLIST", 0, 1, 0},
                                                   {"TRANS", 0, 1, 0xD1},
                                                   {"ITEM", 1, 1, 0},
                                                   {"SYSPARM", 0, 1, 0xC5},
                                                   {"MACPARM", 1, 2, 0xC5},
                                                   {"NOT_FOUND", 0, 1, 0},
                                                   {"COMPILETIMEXXXX", 0, 1, 0},
                                                   {"COMPILETIME", 0, 1, 0xA4},
                                                   {"substr", 0, 1, 0}}) {
    EXPECT_EQ(lookup(c.name, c.mode, c.pass), c.code) << c.name << " " << c.mode;
  }
  // Sixteen characters are never a built-in, whatever the first fifteen spell.
  EXPECT_EQ(lookup("SYSENVQUERYXXXXX"), 0);
  EXPECT_EQ(lookup("SYSENVQUERY"), 0xCA);
}

TEST_F(Builtins, ArgumentCounts) {
  struct Case {
    const char *name;
    uint8_t code;
    int16_t mode;
    int32_t count;
    uint8_t flags;
    uint8_t error;
  };
  for (const Case &c : std::initializer_list<Case>{{"MAX", 0xCF, 0, 1, 0, 0},
                                                   {"SUBSTR", 0xA2, 0, 1, 0, 0x80},
                                                   {"SUBSTR", 0xA2, 0, 3, 0, 0},
                                                   {"SUBSTR", 0xA2, 0, 4, 0, 0x80},
                                                   {"INDEX", 0xC3, 0, 0, 0, 0x80},
                                                   {"COUNTER", 0xA3, 0, 0, 0, 0},
                                                   {"TRANSLATE", 0xD1, 0, 1, 0, 0x80},
                                                   {"TRANSLATE", 0xD1, 1, 1, 0, 0},
                                                   {"MACLIST", 0xB0, 2, 7, 0, 0},
                                                   {"LENGTH", 0xB5, 0, 1, 0x80, 0x80},
                                                   {"SYSVERSION", 0xC7, 0, 0, 0x80, 0}}) {
    name(c.name);
    state_.language_mode = c.mode;
    uint8_t error = 0xFF;
    ZAMKSBIF(c.code, c.flags, c.count, &error);
    EXPECT_EQ(error, c.error) << c.name << " " << c.count;
  }
  EXPECT_EQ(reported(), (std::vector<int32_t>{8366, 8728, 8728, 8729, 8728, 8728}));
  EXPECT_EQ(compiler_.messages()[0].inserts[0], "1=''MAX''");
  EXPECT_EQ(compiler_.messages()[1].inserts[0], "1=''SUBSTR''");
}

TEST_F(Builtins, RejectedReferenceBecomesOneValueEntry) {
  for (const auto &[code, kind, value] :
       {std::tuple{uint8_t{0xC3}, 0x82, 1}, std::tuple{uint8_t{0xA2}, 0x42, 0}}) {
    STMT_COMPILER_STATE &s = state_.statement;
    s.stack_top = 0;
    s.stack_top_length = 0;
    push(SE_VALUE, SV_SIZE); // below the reference: kept
    push(SE_REFERENCE, SR_SIZE);
    push(SE_VALUE, SV_SIZE);
    push(SE_VALUE, SV_SIZE);
    name(code == 0xC3 ? "INDEX" : "SUBSTR");
    uint8_t error = 0;
    ZAMKSBIF(code, 0, code == 0xC3 ? 0 : 5, &error);
    ASSERT_EQ(error, 0x80);
    EXPECT_EQ(s.stack_top, 2 * SV_SIZE);
    EXPECT_EQ(s.stack_top_length, SV_SIZE);
    const uint8_t *e = ZAMKUTR(s.stack_table, SV_SIZE);
    EXPECT_EQ(pp::macro::load<int16_t>(e + SE_KIND), 0x1C4);
    EXPECT_EQ(pp::macro::load<int16_t>(e + SE_LENGTH), 0x14);
    EXPECT_EQ(pp::macro::load<int16_t>(e + SE_BELOW), SV_SIZE);
    EXPECT_EQ(e[SV_KIND], kind);
    EXPECT_EQ(pp::macro::load<int32_t>(e + SV_VALUE), value);
  }
}

} // namespace

namespace {

// After `%DCL PAGE CHAR;` the open code's PAGE is the user's: %PAGE is no listing control.
TEST_F(Builtins, DeclaredKeywordIsNoListingControlStatement) {
  auto recognise = [&](const std::string &record) {
    std::memset(state_.driver.current, ' ', 100);
    std::memcpy(state_.driver.current, record.data(), record.size());
    ZAMKRCTL();
    return state_.driver.statement.kind;
  };
  EXPECT_EQ(recognise(" %PAGE;"), LS_PAGE);
  DICT_REQUEST declare{};
  declare.table = pp::macro::load<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY));
  declare.attributes[0] = DK_CHARACTER;
  declare.name_length = 4;
  std::memcpy(declare.name, "PAGE", 4);
  ZAMKUDIC(&declare);
  EXPECT_EQ(recognise(" %PAGE();"), LS_NONE);
  EXPECT_EQ(recognise(" %SKIP(2);"), LS_SKIP);
  EXPECT_TRUE(reported().empty()); // the user's %PAGE() gives no 8330
}

} // namespace

namespace {

class XrefRun : public StartedRun {
protected:
  void start(uint8_t flags) {
    compiler_.options().flags = flags;
    compiler_.setOptionString("XREF");
    StartedRun::start();
    dictionary_ = pp::macro::load<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY));
    state_.driver.pending_ejects = 0; // as after the source listing's first page
  }
  // The name entered, then its first reference record (where a declaration would record it).
  void declare(const std::string &name, int32_t statement, int32_t line, uint8_t kind = DK_FIXED,
               int dims = 0) {
    use(name, statement, line, 0, kind, dims);
    use(name, statement, line, 0, kind, dims);
  }
  // One use of NAME in statement STATEMENT, line LINE of file 0.
  void use(const std::string &name, int32_t statement, int32_t line, uint8_t function = 0,
           uint8_t kind = DK_FIXED, int dims = 0) {
    state_.statement_number = statement;
    state_.source_line_file = line;
    DICT_REQUEST r{};
    r.table = dictionary_;
    r.function = function;
    r.attributes[0] = static_cast<uint8_t>(kind | (dims ? DK_DIMENSION : 0));
    r.dimension_count = dims;
    for (int i = 0; i < dims; ++i) {
      r.bounds[i][0] = 1;
      r.bounds[i][1] = static_cast<int16_t>(10 - 7 * i);
    }
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
  }
  std::vector<std::string> listing() {
    finish();
    std::vector<std::string> out;
    for (const auto &line : compiler_.listing())
      out.push_back(trimmed(line));
    return out;
  }

  int16_t dictionary_ = 0;
};

TEST_F(XrefRun, NoNamesNoLines) {
  start(PP_OPT_SOURCE);
  EXPECT_TRUE(listing().empty());
}

TEST_F(XrefRun, NamesInOrderWithAttributesReferencesAndSets) {
  start(PP_OPT_SOURCE);
  declare("B", 1, 1);
  use("B", 3, 3);
  declare("A", 2, 2, DK_CHARACTER);
  use("A", 4, 4, DF_SETS, DK_CHARACTER);
  declare(std::string(40, 'L'), 5, 5);
  declare("ARR", 6, 6, DK_FIXED, 2);
  const std::string blank140(140, ' ');
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "<page> title='(none)' heading='" + blank140 + "'",
                           "              Macro Percent Attrib/Xref Table", "", "",
                           " Stmt no      Identifier                      Attributes", "",
                           " 2            A                               CHARACTER RESCAN",
                           "                                              Refs:",
                           "                                              Sets: 4",
                           " 6            ARR                             DIM(1:10,1:3) FIXED",
                           "                                              Refs:",
                           "                                              Sets:",
                           " 1            B                               FIXED RESCAN",
                           "                                              Refs: 3",
                           "                                              Sets:",
                           " 5            " + std::string(40, 'L'),
                           "                                              FIXED RESCAN",
                           "                                              Refs:",
                           "                                              Sets:"}));
}

TEST_F(XrefRun, LineFileStyleListsLineDotFilePlusOne) {
  start(PP_OPT_SOURCE | PP_OPT_LINE_FILE);
  declare("B", 1, 1);
  use("B", 9, 12);
  const auto lines = listing();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[4], "    Line.File Identifier                      Attributes");
  EXPECT_EQ(lines[6], "       1.1    B                               FIXED RESCAN");
  EXPECT_EQ(lines[7], "                                              Refs: 12.1");
}

} // namespace

namespace {

TEST(FakeRunTime, FixedBinaryToCharacterIsFourteenCharactersThenAssigned) {
  pp::test::FakePliServices fake;
  char text[20];
  fake.ORXPCACA(-2147483647 - 1, text, 14);
  EXPECT_EQ(std::string(text, 14), "   -2147483648");
  fake.ORXPCACA(42, text, 20);
  EXPECT_EQ(std::string(text, 20), "            42      ");
  fake.ORXPCACA(42, text, 3);
  EXPECT_EQ(std::string(text, 3), "   ");
}

} // namespace
