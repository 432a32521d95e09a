// Robustness over the golden corpus: refused gets, forced conditions and
// seeded mutations end in a clean run, never a crash, a hang or a block left
// held.
#include "fake_pli_services.hpp"
#include "nmac_entry.h"
#include "nmac_run.h"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pp::test::PpTestCompiler;
using pp::test::Profile;
using pp::test::Service;

// Runs the whole macro facility on the golden sources and on small ones made here, and checks how
// a run ends: return code, messages, storage blocks still held and state left behind. prepare()
// loads a golden source into a test compiler, and robustnessEntry hands the compiler's control
// block to runMakro together with this one services object, which the runs in a process share.
// After a run, tests read the compiler's records and in places the run state through nmac::run().
// The mutation test forks, so a crash ends a child and not the test program.
pp::test::FakePliServices g_robustness_pli;
// The test compiler calls an entry with the control block alone, so the services have to come from
// a global.
void robustnessEntry(PP_CONTROL_BLOCK *control) { nmac::runMakro(control, g_robustness_pli); }

fs::path golden() {
  return fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/nmacro/tests/golden";
}

// The newlines are dropped by getline. A file that cannot be opened gives no records and no error.
std::vector<std::string> records(const std::string &name) {
  std::vector<std::string> out;
  std::ifstream in(golden() / (name + ".pli"));
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

void prepare(PpTestCompiler &compiler, const std::string &name) {
  compiler.setProfile(Profile::Nmacro);
  compiler.setSource(records(name));
  // Only some sources come with a member folder, so it is set where one exists.
  if (fs::exists(golden() / (name + ".members")))
    compiler.setMemberFolder(golden() / (name + ".members"));
}

TEST(Robustness, EveryRefusedGetEndsWithSixteenAndNothingHeld) {
  for (const std::string name : {"main_road", "invocation", "scanner", "include", "loops"}) {
    PpTestCompiler clean;
    prepare(clean, name);
    clean.run(robustnessEntry);
    // The clean run tells how many gets there are to refuse; the loop below then makes one run per
    // get, with just that one refused.
    const int gets = clean.callCount(Service::Get);
    // Too few gets would leave the loop with next to nothing to test.
    ASSERT_GT(gets, 10) << name;
    for (int n = 1; n <= gets; ++n) {
      PpTestCompiler local;
      prepare(local, name);
      // Gets 8, 16, 24 and so on are refused with 8 and 3, the others with 4 and 0, so both forms
      // of refusal are met at many places.
      const bool reason3 = n % 8 == 0;
      local.script(Service::Get, n, reason3 ? 8 : 4, reason3 ? 3 : 0);
      local.run(robustnessEntry);
      EXPECT_EQ(local.control()->return_code, 16) << name << " get " << n;
      bool refused = false;
      for (const auto &m : local.messages())
        refused = refused ||
                  (m.number == 3997 && m.inserts == std::vector<std::string>{"1='GET_STORAGE'"});
      // The first get is exempt: when it is refused, return code 16 is still required, but no
      // message is.
      EXPECT_TRUE(refused || n == 1) << name << " get " << n;
      EXPECT_EQ(local.blocksHeld(), 0u) << name << " get " << n;
      EXPECT_TRUE(local.findings().empty()) << name << " get " << n;
    }
  }
}

TEST(Robustness, ForcedConversionGives3948AndTwelve) {
  PpTestCompiler compiler;
  compiler.setProfile(Profile::Nmacro);
  compiler.setSource({" %DCL N FIXED; %NOTE('before');", " %N = 'ABC';", " N;"});
  compiler.run(robustnessEntry);
  EXPECT_EQ(compiler.control()->return_code, 12);
  std::vector<int32_t> numbers;
  for (const auto &m : compiler.messages())
    numbers.push_back(m.number);
  // The whole list is compared, so both the order and the absence of further messages are fixed.
  // ASSERT is needed because message 1 is indexed next.
  ASSERT_EQ(numbers, (std::vector<int32_t>{3006, 3948, 3000}));
  EXPECT_EQ(compiler.messages()[1].inserts,
            (std::vector<std::string>{"1='CONVERSION'", "2='612'"}));
  // The line is that of the assignment in the second record, not of the declaration.
  EXPECT_EQ(compiler.messages()[1].line, 2);
  EXPECT_TRUE(compiler.outputs().empty());
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

TEST(Robustness, LogicErrorGives3997AndTwelve) {
  PpTestCompiler compiler;
  compiler.setProfile(Profile::Nmacro);
  compiler.options().target_system = 12; // no system of that code
  compiler.setSource({" %DCL S CHAR; %NOTE('before');", " %S = SYSTEM;"});
  compiler.run(robustnessEntry);
  // The same number 3997 comes with return code 16 when storage is refused; for a logic error it
  // is 12, and the insert tells the two apart.
  EXPECT_EQ(compiler.control()->return_code, 12);
  ASSERT_EQ(compiler.messages().size(), 3u);
  EXPECT_EQ(compiler.messages()[1].number, 3997);
  EXPECT_EQ(compiler.messages()[1].inserts, std::vector<std::string>{"1='ORXNBIFE'"});
  EXPECT_EQ(compiler.messages()[2].number, 3000);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

TEST(Robustness, TwoRunsOfTheCorpusInOneProcessGiveTheSameStreams) {
  for (const std::string name : {"invocation", "scanner", "statement_form", "count_trace"}) {
    std::string first;
    for (int i = 0; i < 2; ++i) {
      PpTestCompiler local;
      prepare(local, name);
      local.run(robustnessEntry);
      // The log of service calls is part of the comparison, so a second run that gives the same
      // output by other calls fails too. State that one run leaves for the next would show here.
      const std::string streams = local.outputStream() + local.messageStream() + local.callLog();
      if (i == 0)
        first = streams;
      else
        EXPECT_EQ(streams, first) << name;
    }
  }
}

// A chain of comparisons nested past the value stack's length is refused as too complex
// (it once overflowed the machine stack); a shorter one is evaluated.
TEST(Robustness, ComparisonsNestedPastTheStackGive3811) {
  for (const int links : {300, 81000}) {
    PpTestCompiler compiler;
    compiler.setProfile(Profile::Nmacro);
    // The first = in the second record is the assignment; each further " = F" is a comparison and
    // a record of its own.
    std::vector<std::string> source = {" %DCL (F, T) FIXED; %F = 1;", " %T = F"};
    for (int i = 0; i < links; ++i)
      source.push_back(" = F");
    source.insert(source.end(), {" ;", " %ACTIVATE T;", " T"});
    compiler.setSource(source);
    compiler.run(robustnessEntry);
    std::vector<int32_t> numbers;
    for (const auto &m : compiler.messages())
      numbers.push_back(m.number);
    const bool refused = std::find(numbers.begin(), numbers.end(), 3811) != numbers.end();
    // The expectation comes from the constant, so a changed stack size needs no new number here as
    // long as it lies between the two lengths.
    EXPECT_EQ(refused, links > nmac::kStackEntries) << links;
    EXPECT_EQ(compiler.control()->return_code, refused ? 12 : 0) << links;
    // An empty value stack is required only when the expression was evaluated; a refused run makes
    // no such promise here.
    if (!refused)
      EXPECT_EQ(nmac::run().stack_top, 0) << links;
    EXPECT_EQ(compiler.blocksHeld(), 0u) << links;
  }
}

// A source whose loops never end, by a loop, a jump back or invocations that double at each
// level, or whose loop takes much work at each step, stops at the step limit: message 3955,
// return code 12, nothing held. A long loop that ends runs to its end.
TEST(Robustness, EndlessLoopsStopAtTheStepLimitWith3955) {
  // P0 returns 1 and each further procedure invokes the one below it twice, so P40 would need 2 to
  // the power 40 invocations of P0. The nesting never gets deeper than 41, so it is the count of
  // steps that must stop it.
  std::vector<std::string> doubling = {" %P0: PROC RETURNS(FIXED); RETURN(1); %END;"};
  for (int level = 1; level <= 40; ++level) {
    const std::string name = "P" + std::to_string(level);
    const std::string below = "P" + std::to_string(level - 1);
    doubling.push_back(" %" + name + ": PROC RETURNS(FIXED); RETURN(" + below + " + " + below +
                       "); %END;");
  }
  doubling.insert(doubling.end(), {" %DCL N FIXED; %N = P40;", " AFTER N;"});
  const std::vector<std::vector<std::string>> endless = {
      {" %DO FOREVER; %END;", " AFTER;"},
      {" %DCL K FIXED; %K = 0; %DO LOOP; %K = K + 1; %END;", " AFTER;"},
      {" %L: ;", " %GOTO L;", " AFTER;"},
      {" %DO WHILE ('1'B); %END;", " AFTER;"},
      {" %DCL I FIXED;", " %DO I = 1 TO 2; %I = 1; %END;", " AFTER;"},
      {" %P: PROC; DO FOREVER; END; %END;", " %ACTIVATE P;", " P;", " AFTER;"},
      doubling,
      // A CHARACTER control variable, converted at each step, and a long value copied at
      // each: few steps of the loop, much work in each.
      {" %DCL C CHAR;", " %DO C = 1 TO 2000000000; %END;", " AFTER;"},
      {" %DCL (I, K) FIXED; %DCL (S, T) CHAR; %S = 'x';", " %DO I = 1 TO 17; %S = S || S; %END;",
       " %DO FOREVER; %T = S || 'y'; %END;", " AFTER;"},
  };
  for (const auto &source : endless) {
    PpTestCompiler compiler;
    compiler.setProfile(Profile::Nmacro);
    compiler.setSource(source);
    compiler.run(robustnessEntry);
    std::vector<int32_t> numbers;
    for (const auto &m : compiler.messages())
      numbers.push_back(m.number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{3006, 3955})) << source[0];
    EXPECT_EQ(compiler.control()->return_code, 12) << source[0];
    // AFTER stands behind the endless part of each source, so finding it in the output would mean
    // that the run had gone on.
    EXPECT_EQ(compiler.outputStream().find("AFTER"), std::string::npos) << source[0];
    // The step count is read after the run has returned, and shows that the limit itself was
    // passed.
    EXPECT_GT(nmac::run().steps, nmac::kStepLimit) << source[0];
    EXPECT_EQ(compiler.blocksHeld(), 0u) << source[0];
  }
  // The counterpart: a million passes must fit within the limit, and K must come out with the full
  // count.
  PpTestCompiler ends;
  ends.setProfile(Profile::Nmacro);
  ends.setSource({" %DCL (I, K) FIXED; %K = 0;", " %DO I = 1 TO 1000000; %K = K + 1; %END;",
                  " %ACTIVATE K;", " AFTER K;"});
  ends.run(robustnessEntry);
  EXPECT_EQ(ends.control()->return_code, 0);
  EXPECT_TRUE(ends.messages().empty());
  EXPECT_NE(ends.outputStream().find("AFTER  1000000;"), std::string::npos) << ends.outputStream();
}

// Statements, groups, invocations and built-ins leave the value stack as they
// found it.
TEST(Robustness, ACleanRunLeavesTheValueStackEmpty) {
  for (const std::string name : {"main_road", "loops", "directives", "select_replace", "invocation",
                                 "statement_form", "scanner", "include", "count_trace", "trace"}) {
    PpTestCompiler compiler;
    prepare(compiler, name);
    compiler.run(robustnessEntry);
    // These three are read after the run: no value left on the stack, no rescan still open and no
    // invocation still current.
    EXPECT_EQ(nmac::run().stack_top, 0) << name;
    EXPECT_EQ(nmac::run().rescan_depth, 0) << name;
    EXPECT_EQ(nmac::run().invocation, nullptr) << name;
  }
}

// One mutation: a byte changed, dropped or doubled, or a record repeated.
std::vector<std::string> mutate(std::vector<std::string> source, std::mt19937 &random) {
  // Mostly characters with a meaning in the macro language, which get further into the parser than
  // random bytes would.
  static const std::string kBytes = "%;()',*/ABCXYZ019=+-|&^ \"\t";
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !source.empty(); ++e) {
    std::string &line = source[random() % source.size()];
    // An empty record has no position to draw, and a remainder by zero must not happen. Inserting
    // at 0 still works there; changing and dropping are skipped.
    const size_t at = line.empty() ? 0 : random() % line.size();
    switch (random() % 5) {
    case 0:
      if (!line.empty())
        line[at] = kBytes[random() % kBytes.size()];
      break;
    case 1:
      if (!line.empty())
        line.erase(at, 1);
      break;
    case 2:
      line.insert(at, 1, kBytes[random() % kBytes.size()]);
      break;
    case 3:
      // Any byte value may come here, zero and newline included.
      line.insert(at, 1, static_cast<char>(random() % 256));
      break;
    default: {
      // LINE refers into the vector that is about to grow, so the record is copied first. The copy
      // goes in front of some record, never behind the last.
      const std::string copy = line;
      source.insert(source.begin() + static_cast<long>(random() % source.size()), copy);
      break;
    }
    }
  }
  return source;
}

// Each mutant runs in a child process with an alarm: a crash or a hang shows
// as the child's signal.
TEST(Robustness, SeededMutationsOfTheCorpusEndCleanly) {
  // The loop cases too: a mutated loop that never ends stops at the step limit.
  const std::vector<std::string> corpus = {
      "main_road",   "plain_text", "units",      "directives", "select_replace",
      "expressions", "subscripts", "invocation", "recursion",  "statement_form",
      "scanner",     "include",    "trace",      "loops",      "control_errors"};
  std::mt19937 random(2000);
  int failures = 0;
  for (int round = 0; round < 2000 && failures < 3; ++round) {
    const std::string &name = corpus[static_cast<size_t>(round) % corpus.size()];
    // Mutating in the parent moves the parent's generator on. Done in the child, the draws would
    // be lost with it and later rounds would start from the same state.
    const std::vector<std::string> source = mutate(records(name), random);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGALRM is not caught, so a run that takes over five seconds ends the child by a signal.
      alarm(5);
      PpTestCompiler compiler;
      prepare(compiler, name);
      // Must follow prepare(), which has set the unchanged source; the member folder it chose
      // stays.
      compiler.setSource(source);
      compiler.run(robustnessEntry);
      const int32_t rc = compiler.control()->return_code;
      const bool ok = compiler.findings().empty() && compiler.blocksHeld() == 0 &&
                      (rc == 0 || rc == 4 || rc == 8 || rc == 12 || rc == 16);
      // Leaves without the exit handlers and stream flushing inherited from the parent, so the
      // child cannot repeat the test program's output.
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only if the child exited by itself, so that is asked first; a
    // signal counts as a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failures;
      std::string text;
      for (const auto &line : source)
        text += line + "\n";
      ADD_FAILURE() << "mutant " << round << " of " << name << " ended with status " << status
                    << ":\n"
                    << text;
    }
  }
}

} // namespace
