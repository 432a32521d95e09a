// End to end: ppdrive runs orxmexec.so on each source of the golden corpus with the test back
// end QUILTEST.so; return code, streams and call log must equal the reviewed golden file
// (ORX_UPDATE_GOLDEN=1 writes the files instead). Also the exports, refused storage and two
// runs in one process.
#include "pp_golden.hpp"
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using pp::test::shellQuoted;
using pp::test::slurp;

fs::path goldenFolder() {
  return fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/quil/tests/golden";
}

std::string bin(const std::string &name) {
  return std::string(std::getenv("ORX_BIN_DIR")) + "/" + name;
}

const char *kArgs = "--lib orxmexec.so --entry ORXMEXEC --profile quil";

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, StreamsEqualTheGoldenFile) {
  // QUILSCRP finds its scripts here.
  ::setenv("QUILSCRP_DIR", goldenFolder().c_str(), 1);
  pp::test::expectGoldenCase(goldenFolder(), GetParam(), kArgs);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenTest,
                         ::testing::ValuesIn(pp::test::goldenCases(goldenFolder())),
                         [](const auto &info) { return info.param; });

// The defined dynamic symbols of a library, without the linker's own.
std::vector<std::string> exports(const std::string &library) {
  std::vector<std::string> names;
  std::istringstream lines(
      pp::test::commandOutput("nm -D --defined-only " + shellQuoted(bin(library))));
  std::string address, type, name;
  while (lines >> address >> type >> name)
    if (type == "T" || type == "D" || type == "B" || type == "W")
      names.push_back(name);
  return names;
}

TEST(Exports, OneEntryEach) {
  EXPECT_EQ(exports("orxmexec.so"), std::vector<std::string>{"ORXMEXEC"});
  EXPECT_EQ(exports("QUILTEST.so"), std::vector<std::string>{"QUILTEST"});
}

// Every n-th storage request refused (n, 2n, ...): the run ends with 16, the no-storage message
// reaches the compiler (NO_MEMORY for a source record), nothing is left held and nothing crashes.
TEST(Robustness, RefusedStorage) {
  std::string folder = (fs::temp_directory_path() / "quil_storage_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path work = folder;
  const std::string base = bin("ppdrive") + " " + kArgs + " --options 'SUBSYS(TEST)' --source " +
                           shellQuoted((goldenFolder() / "testepbe.pli").string()) +
                           " --messages " + shellQuoted((work / "messages").string());
  for (int n = 1; n <= 12; ++n) {
    std::string script;
    for (int k = n; k <= 400; k += n)
      script += (script.empty() ? "get:" : ",get:") + std::to_string(k) + ":4";
    fs::remove(work / "messages"); // what an earlier run wrote is not this run's
    const std::string run = pp::test::commandOutput(base + " --script " + script + " 2>&1");
    EXPECT_EQ(run.find("finding:"), std::string::npos) << n << "\n" << run;
    const std::string messages = slurp(work / "messages");
    if (run.find("return code 0") != std::string::npos)
      continue; // the run needed fewer requests
    EXPECT_NE(run.find("return code 16"), std::string::npos) << n << "\n" << run;
    // The pools report the no-storage message; a source record without storage, NO_MEMORY.
    EXPECT_TRUE(messages.find("ORX7000") != std::string::npos ||
                messages.find("ORX6992 severity=4") != std::string::npos)
        << n << "\n"
        << messages;
  }
  fs::remove_all(work);
}

// The EXEC count is signed 16 bits and only asked whether it is 0: a source
// with as many statements as the count holds, or more, still has some.
TEST(Robustness, ExecCountsAtTheEdgeOfSixteenBits) {
  std::string folder = (fs::temp_directory_path() / "quil_count_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path work = folder;
  for (const int statements : {32767, 32768, 65535, 65536}) {
    SCOPED_TRACE(statements);
    {
      std::ofstream source(work / "many.pli");
      source << " P: PROC OPTIONS(MAIN);\n";
      for (int i = 0; i < statements; ++i)
        source << "   EXEC QUIL FOO;\n";
      source << " END P;\n";
    }
    fs::remove(work / "messages");
    const std::string run = pp::test::commandOutput(
        bin("ppdrive") + " " + kArgs + " --options 'SUBSYS(TEST)' --source " +
        shellQuoted((work / "many.pli").string()) + " --messages " +
        shellQuoted((work / "messages").string()) + " 2>&1");
    EXPECT_EQ(run.find("finding:"), std::string::npos) << run;
    EXPECT_NE(run.find("return code 8"), std::string::npos) << run;
    const std::string messages = slurp(work / "messages");
    EXPECT_EQ(messages.find("ORX6995"), std::string::npos);
    // Each statement is translated: the test back end refuses FOO.
    int refused = 0;
    for (size_t at = messages.find("ORX6997 "); at != std::string::npos;
         at = messages.find("ORX6997 ", at + 1))
      ++refused;
    EXPECT_EQ(refused, statements);
  }
  fs::remove_all(work);
}

// Two runs in one process give the same streams: nothing of a run stays behind.
TEST(Robustness, TwoRunsInOneProcess) {
  std::vector<std::string> streams;
  for (int i = 0; i < 2; ++i) {
    pp::test::PpTestCompiler compiler;
    compiler.setProfile(pp::test::Profile::Quil);
    compiler.setOptionString("SUBSYS(TEST) NONPROD");
    compiler.setSource({" P: PROC OPTIONS(MAIN);", "   EXEC QUIL TESTEPBE SET(P) USING(Q);",
                        "   EXEC QUIL FOO;", " END P;"});
    pp::test::FakePliServices pli;
    pli.registerTitle("QUILTEST", reinterpret_cast<void *>(&QUILTEST));
    quil::runExec(compiler.control(), pli);
    compiler.finishRun();
    EXPECT_TRUE(compiler.findings().empty());
    EXPECT_EQ(compiler.blocksHeld(), 0u);
    EXPECT_EQ(compiler.control()->return_code, 8);
    streams.push_back(compiler.outputStream() + compiler.messageStream() + compiler.callLog());
  }
  EXPECT_EQ(streams[0], streams[1]);
}

// A failed storage request in one run does not leave the next run reporting it.
TEST(Robustness, OnceOnlyStatesEndWithTheRun) {
  for (const int refused : {1, 0}) {
    pp::test::PpTestCompiler compiler;
    compiler.setProfile(pp::test::Profile::Quil);
    compiler.setOptionString("SUBSYS(TEST)");
    compiler.setSource({" P: PROC;", " END P;"});
    if (refused)
      for (int n = 1; n <= 40; ++n)
        compiler.script(pp::test::Service::Get, n, 4);
    pp::test::FakePliServices pli;
    pli.registerTitle("QUILTEST", reinterpret_cast<void *>(&QUILTEST));
    quil::runExec(compiler.control(), pli);
    EXPECT_EQ(compiler.control()->return_code, refused ? 16 : 0) << refused;
  }
}

} // namespace
