// The run: phases, return codes, the condition units around them and the termination step.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

// The condition code raisingBackend throws; a test sets it before each run.
int16_t g_raised = 0;

// Fails at the translation request alone and passes the others to QUILTEST, so the back end has
// been started normally when the condition comes.
extern "C" void raisingBackend(EPS *eps) {
  if (eps->func == EPS_FUNC_XLATE_EXEC)
    throw pp::PliCondition(g_raised, g_raised == pp::PLI_ERROR ? 9 : 0);
  QUILTEST(eps);
}

// What a run leaves behind. uses and held are read after finishRun; 0 in both means that the back
// end was released and no storage block is still held.
struct Outcome {
  int32_t rc;
  std::string messages;
  std::string calls;
  int uses;
  size_t held;
};

// Whichever function is passed, it is registered under the title QUILTEST, so the tests can swap
// in a failing back end without changing the options.
Outcome runWith(void *backend, std::vector<std::string> source,
                std::string options = "SUBSYS(TEST)") {
  pp::test::PpTestCompiler compiler;
  compiler.setProfile(pp::test::Profile::Quil);
  compiler.setOptionString(std::move(options));
  compiler.setSource(std::move(source));
  pp::test::FakePliServices pli;
  pli.registerTitle("QUILTEST", backend);
  quil::runExec(compiler.control(), pli);
  compiler.finishRun();
  return {compiler.control()->return_code, compiler.messageStream(), compiler.callLog(),
          pli.useCount("QUILTEST"), compiler.blocksHeld()};
}

// One statement the test back end accepts, since CANCEL takes no value. It is there so that a
// translation request is made at all; errors in these runs then come from the back end's
// exceptions.
const std::vector<std::string> kProgram = {" P: PROC;", "   EXEC QUIL ABEND CANCEL;", " END P;"};

TEST(Run, AConditionEndsThePhasesAndTheTerminationStillRuns) {
  for (const auto &[code, name] : std::vector<std::pair<int16_t, std::string>>{
           {pp::PLI_CONVERSION, "CONVERSION"}, {pp::PLI_ERROR, "ERROR"}, {pp::PLI_SIZE, "SIZE"}}) {
    g_raised = code;
    const Outcome o = runWith(reinterpret_cast<void *>(&raisingBackend), kProgram);
    EXPECT_EQ(o.rc, 12) << name;
    // The condition's name is the message's insert. The second number in parentheses is 2 for a
    // condition during translation; the test of a failing EPS_FUNC_TERM expects 3.
    EXPECT_NE(o.messages.find("ORX6984 severity=3 stmt=0 (0,2) 1='" + name + "'"),
              std::string::npos)
        << o.messages;
    EXPECT_NE(o.calls.find("MESSAGE number=6984"), std::string::npos) << name;
    EXPECT_NE(o.calls.find("TERM 00000000 40200000"), std::string::npos) << name;
    EXPECT_EQ(o.uses, 0) << name;
    EXPECT_EQ(o.held, 0u) << name;
  }
}

// Throws at EPS_FUNC_TERM, by which time the program has been translated without an error.
extern "C" void failingTermBackend(EPS *eps) {
  if (eps->func == EPS_FUNC_TERM)
    throw pp::PliCondition(pp::PLI_ERROR, 9);
  QUILTEST(eps);
}

// An ERROR while the back end is stopped: reported to the compiler, and the back end released.
TEST(Run, AnErrorWhileStoppingTheBackEnd) {
  const Outcome o = runWith(reinterpret_cast<void *>(&failingTermBackend), kProgram);
  EXPECT_EQ(o.rc, 12);
  EXPECT_NE(o.messages.find("ORX6984 severity=3 stmt=0 (0,3) 1='ERROR'"), std::string::npos)
      << o.messages;
  EXPECT_EQ(o.uses, 0);
  EXPECT_EQ(o.held, 0u);
  // Counts the heading in the call log, searching on from one past each hit. A second one would
  // mean that the message listing had been started twice.
  size_t headings = 0;
  for (size_t at = o.calls.find("Message     Line.File"); at != std::string::npos;
       at = o.calls.find("Message     Line.File", at + 1))
    ++headings;
  EXPECT_EQ(headings, 1u);
}

TEST(Run, ReturnCodesOfTheRun) {
  // No EXEC statement: 6995 at severity 0 and 0; a syntax error: 8; no procedure: 12.
  EXPECT_EQ(runWith(reinterpret_cast<void *>(&QUILTEST), {" P: PROC;", " END P;"}).rc, 0);
  // The "/" opens no comment and is a syntax error of the statement scan, message 6997 at severity
  // 2, which gives return code 8.
  EXPECT_EQ(
      runWith(reinterpret_cast<void *>(&QUILTEST), {" P: PROC;", "   EXEC QUIL A / B;", " END P;"})
          .rc,
      8);
  EXPECT_EQ(runWith(reinterpret_cast<void *>(&QUILTEST), {" X = 1;"}).rc, 12);
}

TEST(Run, AStatementTooLongIsReportedOnce) {
  std::vector<std::string> source = {" P: PROC;", "   EXEC QUIL ABEND"};
  // 700 lines of 63 characters make 44100, more than the 32767 that the int16_t length of
  // execScanStatement can hold.
  for (int i = 0; i < 700; ++i)
    source.push_back("   " + std::string(60, 'A'));
  source.push_back("   ;");
  source.push_back(" END P;");
  const Outcome o = runWith(reinterpret_cast<void *>(&QUILTEST), source);
  EXPECT_EQ(o.rc, 16);
  size_t count = 0;
  for (size_t at = o.messages.find("ORX6978"); at != std::string::npos;
       at = o.messages.find("ORX6978", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << o.messages;
}

TEST(Run, TheOptionsListingUnderSource) {
  pp::test::PpTestCompiler compiler;
  compiler.setProfile(pp::test::Profile::Quil);
  compiler.setOptionString("SUBSYS(TEST) SOURCE DECK NOEDF");
  compiler.setSource(kProgram);
  pp::test::FakePliServices pli;
  pli.registerTitle("QUILTEST", reinterpret_cast<void *>(&QUILTEST));
  quil::runExec(compiler.control(), pli);
  const auto &listing = compiler.listing();
  const auto options = std::find(listing.begin(), listing.end(),
                                 "<page> title='QUIL Preprocessor' heading='Options Used'");
  // Has to stop the test on failure, because the iterator is used below to read the five lines
  // after the heading.
  ASSERT_NE(options, listing.end());
  // NOPRINT and DEBUG are listed although the option string does not name them.
  EXPECT_EQ(std::vector<std::string>(options + 1, options + 6),
            (std::vector<std::string>{"            DECK", "          NOPRINT", "            SOURCE",
                                      "          NOEDF", "            DEBUG"}));
  EXPECT_EQ(listing[0], "    1.1   | P: PROC;");
  for (const auto &record : compiler.outputs())
    EXPECT_EQ(record.flags, 0x80); // DECK
}

TEST(Driver, RequestsAndDiagnostics) {
  QuilFixture f("SUBSYS(TEST) NONPROD");
  ASSERT_TRUE(f.startBackend());
  const size_t before = f.queued().size();
  epfeDiagnostic(f.run(), "early"); // no line has begun: queued, no comment
  EXPECT_TRUE(f.lines().empty());
  EXPECT_EQ(f.queued().size(), before + 1);
  // 12 stands for a request that is not known; the outcome is looked for among the displayed
  // lines.
  epsRequest(f.run(), 12);
  EXPECT_EQ(f.pli().displayed().back(), "   (STMT969): Unknown EPS_func instruction issued.");
  EpitBuilder b;
  b.msgid(30, 8, {"one", "two"}).comment(std::string(300, 'c'));
  f.lines();
  const auto lines = f.translate(b);
  const auto queued = f.queued();
  // Code 30 is queued as 6030 and severity 8 as 2, with the inserts in the order they were given.
  EXPECT_EQ(queued.back(), (Queued{6030, 2, {"one", "two"}}));
  // 260 characters: the emitter continues the record after the right margin at the left one.
  ASSERT_GE(lines.size(), 2u);
  // The 300 characters are cut to 253, which with 4 before and 3 after make 260. substr(1) drops
  // the first column of the continuation line, which lies before the left margin.
  EXPECT_EQ(lines[lines.size() - 2] + lines.back().substr(1),
            " /* " + std::string(253, 'c') + " */");
}

} // namespace
} // namespace quil::test
