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

std::vector<std::string> cases() {
  std::vector<std::string> out;
  for (const auto &entry : fs::directory_iterator(goldenFolder()))
    if (entry.path().extension() == ".pli")
      out.push_back(entry.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, StreamsEqualTheGoldenFile) {
  const std::string name = GetParam();
  const fs::path folder = goldenFolder();
  const fs::path work =
      fs::temp_directory_path() / ("nmac_golden_" + name + "_" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::string command = std::string(std::getenv("ORX_BIN_DIR")) +
                        "/ppdrive --lib orxnmac.so --entry ORXMAKRO --profile nmacro --source " +
                        shellQuoted((folder / (name + ".pli")).string());
  if (fs::exists(folder / (name + ".members")))
    command += " --members " + shellQuoted((folder / (name + ".members")).string());
  if (fs::exists(folder / (name + ".options"))) {
    std::string options = slurp(folder / (name + ".options"));
    options.erase(options.find_last_not_of("\n") + 1);
    command += " --options " + shellQuoted(options);
  }
  for (const char *stream : {"output", "listing", "messages", "log"})
    command += std::string(" --") + stream + " " + shellQuoted((work / stream).string());
  command += " > " + shellQuoted((work / "stdout").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string run = slurp(work / "stdout");
  std::string text = "== run\n" + run + "== output\n" + slurp(work / "output") + "== listing\n" +
                     slurp(work / "listing") + "== messages\n" + slurp(work / "messages") +
                     "== calls\n" + slurp(work / "log");
  EXPECT_EQ(run.find("finding:"), std::string::npos) << run;
  EXPECT_EQ(WEXITSTATUS(status), 0) << run;
  pp::test::expectGolden(text, folder / (name + ".txt"), work);
  fs::remove_all(work);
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
  ASSERT_EQ(std::system((base + " --catalog orxnmac.msg > /dev/null").c_str()), 0);
  EXPECT_EQ(slurp(work / "messages"), "ORX3006 severity=0 stmt=0 (0,0)\n"
                                      "    Messages of the macro facility:\n"
                                      "ORX3790 severity=3 stmt=0 (0,2) 1='A' 2='1'\n"
                                      "    Subscript 1 of A is above its upper bound.\n");
  ASSERT_EQ(std::system((base + " --catalog " + shellQuoted((work / "none.msg").string()) +
                         " > /dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(slurp(work / "messages"), "ORX3006 severity=0 stmt=0 (0,0)\n"
                                      "ORX3790 severity=3 stmt=0 (0,2) 1='A' 2='1'\n");
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenTest, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param; });

} // namespace
