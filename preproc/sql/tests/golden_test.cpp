// End to end: ppdrive runs sqlprep.so on each source of the golden corpus against SAMPLE.db; the
// return code, streams and call log must equal NAME.txt and the stand-in's trace NAME.trace
// (ORX_UPDATE_GOLDEN=1 writes the files instead); NAME.script holds the stand-in's canned
// answers for a case and NAME.inc the LOB include file it writes. Also the export list, refused
// storage and two runs in one process.
#include "pp_golden.hpp"
#include "sql_fixture.hpp"

#include <cstdio>
#include <regex>

namespace sqlpp::test {
namespace {

using pp::test::shellQuoted;

fs::path goldenFolder() { return sourceDir() / "tests/golden"; }
std::string bin(const std::string &name) {
  return std::string(std::getenv("ORX_BIN_DIR")) + "/" + name;
}

const char *kArgs = "--lib sqlprep.so --entry ORXMSQL --profile strict";

// The trace without what differs between machines (the folder of the databases).
std::string portable(std::string text) {
  const std::string folder = databaseFolder().string();
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
    text.replace(at, folder.size(), "$VYNDBDIR");
  return text;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, StreamsAndTraceEqualTheGoldenFiles) {
  const fs::path trace = databaseFolder() / ("golden_" + GetParam() + ".trace");
  fs::remove(trace);
  ::setenv("VYNDBDIR", databaseFolder().c_str(), 1);
  ::setenv("VYNTRACE", trace.c_str(), 1);
  // NAME.script: canned precompiler answers for the case.
  const fs::path script = goldenFolder() / (GetParam() + ".script");
  if (fs::exists(script))
    ::setenv("VYNSCRIPT", script.c_str(), 1);
  else
    ::unsetenv("VYNSCRIPT");
  // The LOB include file is written in the current folder: NAME.inc holds what it must be.
  const fs::path home = fs::current_path(), work = databaseFolder() / ("golden_" + GetParam());
  fs::create_directories(work);
  fs::current_path(work);
  pp::test::expectGoldenCase(goldenFolder(), GetParam(), kArgs);
  fs::current_path(home);
  pp::test::expectGolden(portable(readFile(trace)), goldenFolder() / (GetParam() + ".trace"),
                         databaseFolder());
  const fs::path include = work / kLobInclude;
  EXPECT_EQ(fs::exists(include), fs::exists(goldenFolder() / (GetParam() + ".inc")));
  if (fs::exists(include))
    pp::test::expectGolden(readFile(include), goldenFolder() / (GetParam() + ".inc"),
                           databaseFolder());
  fs::remove_all(work);
  // Every output: no record past the right margin, %PUSH;/%POP; and Do;/End; balanced.
  const std::string text = readFile(goldenFolder() / (GetParam() + ".txt"));
  const std::string output =
      text.substr(text.find("== output\n"), text.find("== listing\n") - text.find("== output\n"));
  std::istringstream lines(output);
  std::string line;
  int push = 0, open = 0;
  while (std::getline(lines, line)) {
    const size_t bar = line.find(" |");
    if (bar == std::string::npos)
      continue;
    const std::string record = line.substr(bar + 2, line.size() - bar - 3);
    EXPECT_LE(record.size(), 72u) << record;
    push += record.find("%PUSH;") != std::string::npos;
    push -= record.find("%POP;") != std::string::npos;
    // Do; and Begin blocks and Do loops all close with End;.
    open += std::regex_search(record, std::regex(R"(^\s*(Do|Begin)\b[^;]*;\s*$)"));
    open -= std::regex_search(record, std::regex(R"(^\s*End;\s*$)"));
    EXPECT_GE(push, 0);
    EXPECT_GE(open, 0);
  }
  EXPECT_EQ(push, 0);
  EXPECT_EQ(open, 0);
  fs::remove(trace);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Golden, ::testing::ValuesIn(pp::test::goldenCases(goldenFolder())),
                         [](const auto &info) { return info.param; });

TEST(Exports, OrxmsqlAlone) {
  std::istringstream lines(
      pp::test::commandOutput("nm -D --defined-only " + shellQuoted(bin("sqlprep.so"))));
  std::vector<std::string> names;
  std::string address, type, name;
  while (lines >> address >> type >> name)
    if (type == "T" || type == "D" || type == "B" || type == "W")
      names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"ORXMSQL"});
}

// Every n-th storage request refused: the run ends with a message, at most one TERM, and
// nothing is left held.
TEST(Robustness, RefusedStorage) {
  ::setenv("VYNDBDIR", databaseFolder().c_str(), 1);
  ::unsetenv("VYNTRACE");
  const fs::path work = databaseFolder() / "refused";
  fs::create_directories(work);
  const fs::path source = work / "s.pli";
  std::ofstream(source)
      << " P: PROC OPTIONS(MAIN);\n   DCL HV1 CHAR(10);\n   DCL K FIXED BIN(31);\n"
         "   DCL (B1, B2) SQL TYPE IS BLOB(1K);\n"
         "   EXEC SQL SELECT C1 INTO :HV1 FROM T WHERE K = :K;\n END P;\n";
  // The LOB include file goes into the current folder.
  const fs::path home = fs::current_path();
  fs::current_path(work);
  for (int n = 1; n <= 40; ++n) {
    for (const int reason : {0, 3}) {
      std::string script;
      for (int k = n; k <= 400; k += n)
        script += (script.empty() ? "" : ",") + std::string("get:") + std::to_string(k) + ":" +
                  (reason ? "8:3" : "4");
      const std::string out =
          pp::test::commandOutput(bin("ppdrive") + " " + kArgs + " --options 'DB(SAMPLE)' " +
                                  "--source " + shellQuoted(source.string()) + " --script " +
                                  script + " --log " + shellQuoted((work / "log").string()));
      SCOPED_TRACE(std::to_string(n) + " " + out);
      EXPECT_EQ(out.find("finding:"), std::string::npos);
      const std::string log = readFile(work / "log");
      size_t terms = 0;
      for (size_t at = log.find("TERM "); at != std::string::npos; at = log.find("TERM ", at + 1))
        ++terms;
      EXPECT_LE(terms, 1u);
    }
  }
  fs::current_path(home);
  fs::remove_all(work);
}

// A level number is 16 bits: the largest is a level like any other; one past
// it makes no host variable, and does not wrap to a level that reorders the
// structure.
TEST(Robustness, LevelNumbersAtTheEdgeOfSixteenBits) {
  ::setenv("VYNDBDIR", databaseFolder().c_str(), 1);
  const fs::path work = databaseFolder() / "levels";
  fs::create_directories(work);
  const fs::path source = work / "s.pli", trace = work / "trace", messages = work / "messages";
  ::setenv("VYNTRACE", trace.c_str(), 1);
  const struct {
    const char *level;
    const char *j; // how the trace names J
  } rows[] = {{"32767", "name='J0002' type=496 length=4"},
              {"32768", "name='J' type=0 length=0"},
              {"65535", "name='J' type=0 length=0"},
              {"65536", "name='J' type=0 length=0"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.level);
    std::ofstream(source) << " P: PROC OPTIONS(MAIN);\n   DCL 1 S, " << row.level
                          << " J FIXED BIN(31), 2 K FIXED BIN(31);\n"
                             "   EXEC SQL DELETE FROM T WHERE K = :K;\n"
                             "   EXEC SQL DELETE FROM T WHERE K = :J;\n END P;\n";
    fs::remove(trace);
    const std::string out = pp::test::commandOutput(
        bin("ppdrive") + " " + kArgs + " --options 'DB(SAMPLE)' --source " +
        shellQuoted(source.string()) + " --messages " + shellQuoted(messages.string()) + " 2>&1");
    EXPECT_EQ(out.find("finding:"), std::string::npos) << out;
    EXPECT_NE(out.find("return code 0,"), std::string::npos) << out;
    EXPECT_EQ(readFile(messages), "ORX7013 severity=0 stmt=0 (0,0)\n");
    const std::string t = readFile(trace);
    EXPECT_NE(t.find("name='K0001' type=496 length=4"), std::string::npos) << t;
    EXPECT_NE(t.find(row.j), std::string::npos) << t;
  }
  ::unsetenv("VYNTRACE");
  fs::remove_all(work);
}

TEST(Robustness, TwoRunsInOneProcessGiveTheSameStreams) {
  ::setenv("VYNDBDIR", databaseFolder().c_str(), 1);
  ::unsetenv("VYNTRACE");
  std::string first;
  for (int i = 0; i < 2; ++i) {
    pp::test::PpTestCompiler compiler;
    compiler.setProfile(pp::test::Profile::Strict);
    compiler.setOptionString("DB(SAMPLE)");
    compiler.setSource(mainRoad());
    static pp::test::FakePliServices pli;
    compiler.run([](PP_CONTROL_BLOCK *control) { runSql(control, pli); });
    const std::string all = compiler.callLog() + compiler.outputStream() +
                            compiler.listingStream() + compiler.messageStream();
    EXPECT_TRUE(compiler.findings().empty());
    if (i == 0)
      first = all;
    else
      EXPECT_EQ(all, first);
  }
}

} // namespace
} // namespace sqlpp::test
