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

} // namespace
