// End to end: ppdrive runs orxnmac.so on each source of the golden corpus; the
// return code, output, listing, message streams and call log must equal the
// reviewed golden file. ORX_UPDATE_GOLDEN=1 writes the files instead.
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
  return fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/nmacro/tests/golden";
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, StreamsEqualTheGoldenFile) {
  pp::test::expectGoldenCase(goldenFolder(), GetParam(),
                             "--lib orxnmac.so --entry ORXMAKRO --profile nmacro");
}

// With a catalog ppdrive writes each message's text, inserts in place, after
// the message; a catalog it cannot read leaves the numbers alone.
TEST(GoldenCatalog, MessageTextsFollowTheirMessages) {
  const fs::path work = fs::temp_directory_path() / ("nmac_catalog_" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string base = std::string(std::getenv("ORX_BIN_DIR")) +
                           "/ppdrive --lib orxnmac.so --entry ORXMAKRO --profile nmacro --source " +
                           shellQuoted((goldenFolder() / "subscripts.pli").string()) +
                           " --messages " + shellQuoted((work / "messages").string());
  // Message 3790 has severity 3: the run's return code 12 is ppdrive's exit status.
  ASSERT_EQ(WEXITSTATUS(std::system((base + " --catalog orxnmac.msg > /dev/null").c_str())), 12);
  EXPECT_EQ(slurp(work / "messages"), "ORX3006 severity=0 stmt=0 (0,0)\n"
                                      "    Messages of the macro facility:\n"
                                      "ORX3790 severity=3 stmt=0 (0,2) 1='A' 2='1'\n"
                                      "    Subscript 1 of A is above its upper bound.\n");
  ASSERT_EQ(
      WEXITSTATUS(std::system(
          (base + " --catalog " + shellQuoted((work / "none.msg").string()) + " > /dev/null 2>&1")
              .c_str())),
      12);
  EXPECT_EQ(slurp(work / "messages"), "ORX3006 severity=0 stmt=0 (0,0)\n"
                                      "ORX3790 severity=3 stmt=0 (0,2) 1='A' 2='1'\n");
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenTest,
                         ::testing::ValuesIn(pp::test::goldenCases(goldenFolder())),
                         [](const auto &info) { return info.param; });

} // namespace
