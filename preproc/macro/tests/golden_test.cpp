// End to end: ppdrive runs macro.so on each source of the golden corpus (NAME.pli, with the
// ppdrive arguments of NAME.args and the members of NAME.members); the return code, output,
// listing, message streams and call log must equal NAME.txt. ORX_UPDATE_GOLDEN=1 writes the
// files instead.
#include "pp_golden.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pp::test::shellQuoted;
using pp::test::slurp;

fs::path goldenFolder() {
  return fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/macro/tests/golden";
}

fs::path workFolder(const std::string &name) {
  const fs::path work =
      fs::temp_directory_path() / ("macro_golden_" + name + "_" + std::to_string(::getpid()));
  fs::create_directories(work);
  return work;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, StreamsEqualTheGoldenFile) {
  pp::test::expectGoldenCase(goldenFolder(), GetParam(),
                             "--lib macro.so --entry BMMACRO --profile macro");
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenTest,
                         ::testing::ValuesIn(pp::test::goldenCases(goldenFolder())),
                         [](const auto &info) { return info.param; });

// The ppdrive command line of a corpus case, less the stream files.
std::string caseCommand(const std::string &name) {
  return pp::test::goldenCaseCommand(goldenFolder(), name,
                                     "--lib macro.so --entry BMMACRO --profile macro");
}

struct GoldenRun {
  std::string run, messages, log;
  int status = 0;
};

// The messages are kept as numbers and inserts (--catalog ''): they pin what was issued.
GoldenRun runDriver(const std::string &command, const fs::path &work) {
  const std::string full = command + " --catalog '' --messages " +
                           shellQuoted((work / "messages").string()) + " --log " +
                           shellQuoted((work / "log").string()) + " > " +
                           shellQuoted((work / "stdout").string()) + " 2>&1";
  // Removed first: a run writing over the last run's files would truncate them, which
  // costs ext4 milliseconds each.
  for (const char *name : {"stdout", "messages", "log"})
    fs::remove(work / name);
  GoldenRun out;
  out.status = std::system(full.c_str());
  out.run = slurp(work / "stdout");
  out.messages = slurp(work / "messages");
  out.log = slurp(work / "log");
  return out;
}

size_t countOf(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

std::vector<std::string> procedureCases() {
  std::vector<std::string> out;
  for (const std::string &name : pp::test::goldenCases(goldenFolder()))
    if (name.rfind("procedure_", 0) == 0)
      out.push_back(name);
  return out;
}

// Each get of a procedure case refused in turn (answer 4, and 8 with reason 3): the run ends
// with 16, the terminating message at most once (once the message block exists), TERM at most
// once and nothing held.
class StorageFailureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StorageFailureTest, EveryGetRefusedInTurnEndsCleanly) {
  const fs::path work = workFolder("gets_" + GetParam());
  const std::string command = caseCommand(GetParam());
  const GoldenRun probe = runDriver(command, work);
  ASSERT_EQ(WEXITSTATUS(probe.status), pp::test::printedReturnCode(probe.run)) << probe.run;
  const size_t gets = countOf(probe.log, "\nGET ") + (probe.log.rfind("GET ", 0) == 0 ? 1 : 0);
  ASSERT_GT(gets, 20u);
  for (size_t n = 1; n <= gets; ++n)
    for (const char *answer : {":4:0", ":8:3"}) {
      SCOPED_TRACE("get " + std::to_string(n) + answer);
      const GoldenRun c = runDriver(command + " --script get:" + std::to_string(n) + answer, work);
      // No finding, so nothing held: the exit status is the run's return code.
      ASSERT_EQ(WEXITSTATUS(c.status), 16) << c.run;
      ASSERT_EQ(c.run.find("finding:"), std::string::npos) << c.run;
      ASSERT_NE(c.run.find("return code 16,"), std::string::npos) << c.run;
      ASSERT_LE(countOf(c.log, "TERM "), 1u);
      ASSERT_EQ(countOf(c.messages, "severity=4"), n > 4 ? 1u : 0u) << c.messages;
    }
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Corpus, StorageFailureTest, ::testing::ValuesIn(procedureCases()),
                         [](const auto &info) { return info.param; });

// The deepest nesting on the default stack: a procedure re-entered 500 times runs, the next
// depth gives 9009 and runs nothing there; 1,000 nested runs (a chain of procedures, each
// referring to the one before) run, the 1,001st ends the run with 9315.
struct NestingCase {
  const char *name;
  int depth;
  std::string record, messages, code; // the one output record's start, or none
};

class NestingTest : public ::testing::TestWithParam<NestingCase> {};

std::string recursion(int depth) {
  return " %R: PROC(N) RETURNS(FIXED);\n   DCL N FIXED;\n   IF N <= 0 THEN RETURN(0);\n"
         "   RETURN(R(N - 1) + 1);\n %END;\n %ACTIVATE R;\n A = R(" +
         std::to_string(depth) + ");\n";
}

std::string chain(int depth) {
  std::string text = " %P1: PROC RETURNS(FIXED);\n   RETURN(1);\n %END;\n";
  for (int k = 2; k <= depth; ++k)
    text += " %P" + std::to_string(k) + ": PROC RETURNS(FIXED);\n   RETURN(P" +
            std::to_string(k - 1) + " + 1);\n %END;\n";
  return text + " %ACTIVATE P" + std::to_string(depth) + ";\n A = P" + std::to_string(depth) +
         ";\n";
}

TEST_P(NestingTest, RunsOnTheDefaultStack) {
  const NestingCase &c = GetParam();
  const fs::path work = workFolder(std::string("nesting_") + c.name);
  const bool recursive = std::string(c.name).rfind("recursion", 0) == 0;
  std::ofstream(work / "s.pli") << (recursive ? recursion(c.depth) : chain(c.depth));
  const std::string command = std::string(std::getenv("ORX_BIN_DIR")) +
                              "/ppdrive --lib macro.so --entry BMMACRO --profile macro --source " +
                              shellQuoted((work / "s.pli").string()) + " --output " +
                              shellQuoted((work / "output").string());
  const GoldenRun run = runDriver(command, work);
  EXPECT_EQ(WEXITSTATUS(run.status), std::stoi(c.code)) << run.run;
  EXPECT_EQ(run.run, "return code " + c.code + ", reason code 0\n");
  const std::string output = slurp(work / "output");
  if (c.record.empty())
    EXPECT_EQ(output, "");
  else
    EXPECT_EQ(output.rfind(c.record, 0), 0u) << output;
  EXPECT_EQ(countOf(output, "\n"), c.record.empty() ? 0u : 1u);
  EXPECT_EQ(run.messages, c.messages);
  EXPECT_LE(countOf(run.log, "TERM "), 1u);
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Deepest, NestingTest,
    ::testing::Values(NestingCase{"recursion500", 500, "(0,7) 00 | A =      500; ", "", "0"},
                      NestingCase{"recursion501", 501, "(0,7) 00 | A =      501; ",
                                  "ORX9009 severity=3 stmt=7 (0,7) 1='.' 2=' '\n", "12"},
                      NestingCase{"chain1000", 1000, "(0,3002) 00 | A =     1000; ", "", "0"},
                      NestingCase{"chain1001", 1001, "",
                                  "ORX9315 severity=4 stmt=3005 (0,3005) 1='.' 2=' '\n", "16"}),
    [](const auto &info) { return std::string(info.param.name); });

// The output records without their (file,line) marks.
std::string outputText(const std::string &output) {
  std::string text;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    text += line.substr(line.find(')') + 1) + "\n";
  return text;
}

// Open code nested as deep as a 16-bit count holds, and deeper: %DO groups
// run as at any depth, and %IF statements of a skipped clause as at one
// depth less.
TEST(OpenCodeNesting, AtTheEdgeOfSixteenBits) {
  const fs::path work = workFolder("open_nesting");
  const std::string command = std::string(std::getenv("ORX_BIN_DIR")) +
                              "/ppdrive --lib macro.so --entry BMMACRO --profile macro --source " +
                              shellQuoted((work / "s.pli").string()) + " --output " +
                              shellQuoted((work / "output").string());
  auto run = [&](const std::string &source) {
    std::ofstream(work / "s.pli") << source;
    fs::remove(work / "output");
    const GoldenRun r = runDriver(command, work);
    EXPECT_EQ(r.run, "return code 0, reason code 0\n");
    EXPECT_EQ(r.messages.substr(0, 200), "");
    return outputText(slurp(work / "output"));
  };
  for (const int depth : {65535, 65536}) {
    SCOPED_TRACE(depth);
    std::string source;
    for (int i = 0; i < depth; ++i)
      source += " %DO;\n";
    source += " B = 1;\n";
    for (int i = 0; i < depth; ++i)
      source += " %END;\n";
    EXPECT_EQ(run(source + " A = 2;\n"), run(" %DO;\n B = 1;\n %END;\n A = 2;\n"));
  }
  auto skipped = [](int depth) {
    std::string source = " %IF 0 %THEN\n";
    for (int i = 0; i < depth; ++i)
      source += "  %IF 1 %THEN\n";
    return source + " %X = 1;\n A = 2;\n";
  };
  for (const int depth : {32768, 65536}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(run(skipped(depth)), run(skipped(depth - 1)));
  }
  fs::remove_all(work);
}

// Runs SOURCE through ppdrive in WORK; expects a clean run and answers its output text.
std::string cleanRunOutput(const fs::path &work, const std::string &source) {
  const std::string command = std::string(std::getenv("ORX_BIN_DIR")) +
                              "/ppdrive --lib macro.so --entry BMMACRO --profile macro --source " +
                              shellQuoted((work / "s.pli").string()) + " --output " +
                              shellQuoted((work / "output").string());
  std::ofstream(work / "s.pli") << source;
  fs::remove(work / "output");
  const GoldenRun r = runDriver(command, work);
  EXPECT_EQ(r.run, "return code 0, reason code 0\n");
  EXPECT_EQ(r.messages.substr(0, 200), "");
  return outputText(slurp(work / "output"));
}

// A procedure's DO and SELECT groups nested past what a 16-bit count holds
// compile as one group does.
TEST(ProcedureNesting, AtTheEdgeOfSixteenBits) {
  const fs::path work = workFolder("procedure_nesting");
  auto nested = [](const std::string &open, int depth) {
    std::string source = " %P: PROC RETURNS(CHAR);\n   DCL X CHAR;\n   X = 'A';\n";
    for (int i = 0; i < depth; ++i)
      source += "   " + open + "\n";
    source += "   X = X || 'B';\n";
    for (int i = 0; i < depth; ++i)
      source += "   END;\n";
    return source + "   RETURN(X || 'C');\n %END;\n %ACTIVATE P;\n Y = P;\n";
  };
  for (const std::string open : {"DO;", "SELECT; WHEN (1)"}) {
    const std::string one = cleanRunOutput(work, nested(open, 1));
    EXPECT_NE(one.find("Y = ABC;"), std::string::npos) << one;
    for (const int depth : {32768, 65535, 65536}) {
      SCOPED_TRACE(open + " " + std::to_string(depth));
      EXPECT_EQ(cleanRunOutput(work, nested(open, depth)), one);
    }
  }
  fs::remove_all(work);
}

// LEAVE, ITERATE and group labels in the innermost of DEPTH nested groups, the outermost
// labelled L, past what a byte holds: after the innermost group 'C' is appended, after L 'D'.
TEST(ProcedureNesting, LeaveIterateAndLabelsPastAByte) {
  const fs::path work = workFolder("procedure_leave");
  auto nested = [](int depth, const std::string &innermost) {
    std::string source = " %P: PROC RETURNS(CHAR);\n   DCL X CHAR;\n   DCL I FIXED;\n"
                         "   X = 'A';\n   L: DO;\n";
    for (int i = 0; i < depth - 2; ++i)
      source += "   DO;\n";
    source += "   " + innermost + "\n   X = X || 'C';\n";
    for (int i = 0; i < depth - 1; ++i)
      source += "   END;\n";
    return source + "   X = X || 'D';\n   RETURN(X);\n %END;\n %ACTIVATE P;\n Y = P;\n";
  };
  const struct {
    const char *innermost;
    const char *value;
  } cases[] = {
      {"DO; LEAVE; X = X || 'B'; END;", "ACD"},
      {"M: DO; LEAVE M; X = X || 'B'; END M;", "ACD"},
      {"DO; LEAVE L; X = X || 'B'; END;", "AD"},
      {"M: DO I = 1 TO 2; X = X || 'I'; ITERATE M; X = X || 'B'; END;", "AIICD"},
      {"DO I = 1 TO 2; X = X || 'I'; ITERATE; X = X || 'B'; END;", "AIICD"},
      {"S: SELECT; WHEN (1) X = X || 'S'; END S;", "ASCD"},
  };
  for (const auto &c : cases) {
    for (const int depth : {255, 256, 257}) {
      SCOPED_TRACE(std::string(c.innermost) + " " + std::to_string(depth));
      const std::string output = cleanRunOutput(work, nested(depth, c.innermost));
      EXPECT_NE(output.find(std::string("Y = ") + c.value + ";"), std::string::npos) << output;
    }
  }
  fs::remove_all(work);
}

// The library exports BMMACRO and nothing else.
TEST(Library, ExportsBmmacroAlone) {
  const fs::path work = workFolder("nm");
  const std::string command = "nm -D --defined-only " +
                              shellQuoted(std::string(std::getenv("ORX_BIN_DIR")) + "/macro.so") +
                              " > " + shellQuoted((work / "nm").string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::istringstream lines(slurp(work / "nm"));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);)
    names.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(names, std::vector<std::string>{"BMMACRO"});
  fs::remove_all(work);
}

// A source that ends inside a statement: the terminating message, and the run's return code
// 16 is ppdrive's exit status, so that a script sees the failure.
TEST(Library, ATerminatingErrorIsTheExitStatus) {
  const fs::path work = workFolder("terminating");
  std::ofstream(work / "s.pli") << " %DCL A CHAR\n";
  const std::string command =
      std::string(std::getenv("ORX_BIN_DIR")) +
      "/ppdrive --lib macro.so --entry BMMACRO --profile macro --catalog orxmf.msg --source " +
      shellQuoted((work / "s.pli").string()) + " --messages " +
      shellQuoted((work / "messages").string()) + " > " + shellQuoted((work / "run").string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 16);
  EXPECT_EQ(slurp(work / "run"), "return code 16, reason code 0\n");
  EXPECT_NE(slurp(work / "messages").find("    The input ends inside a statement.\n"),
            std::string::npos)
      << slurp(work / "messages");
  fs::remove_all(work);
}

// With the catalog, ppdrive follows each message by its text from ORXMF.
TEST(Library, CatalogGivesTheMessageTexts) {
  const fs::path work = workFolder("catalog");
  std::ofstream(work / "s.pli") << " A;\n";
  const std::string command =
      std::string(std::getenv("ORX_BIN_DIR")) +
      "/ppdrive --lib macro.so --entry BMMACRO --options FOO --catalog orxmf.msg --source " +
      shellQuoted((work / "s.pli").string()) + " --messages " +
      shellQuoted((work / "messages").string()) + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(slurp(work / "messages"), "ORX8003 severity=0 stmt=0 (0,0) 1=''FOO'' 2='.' 3=' '\n"
                                      "    The option 'FOO' is not known and is ignored.\n");
  fs::remove_all(work);
}

// Without --catalog ppdrive takes the catalog the preprocessor loaded (ORXMF) from beside
// itself; --catalog '' keeps the numbers alone.
TEST(Library, TheCatalogBesidePpdriveIsTheDefault) {
  const fs::path work = workFolder("default-catalog");
  std::ofstream(work / "s.pli") << " A;\n";
  const std::string base = std::string(std::getenv("ORX_BIN_DIR")) +
                           "/ppdrive --lib macro.so --entry BMMACRO --options FOO --source " +
                           shellQuoted((work / "s.pli").string()) + " --messages " +
                           shellQuoted((work / "messages").string());
  const std::string message = "ORX8003 severity=0 stmt=0 (0,0) 1=''FOO'' 2='.' 3=' '\n";
  ASSERT_EQ(std::system((base + " > /dev/null").c_str()), 0);
  EXPECT_EQ(slurp(work / "messages"),
            message + "    The option 'FOO' is not known and is ignored.\n");
  ASSERT_EQ(std::system((base + " --catalog '' > /dev/null").c_str()), 0);
  EXPECT_EQ(slurp(work / "messages"), message);
  fs::remove_all(work);
}

} // namespace
