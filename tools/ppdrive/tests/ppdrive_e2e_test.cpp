// ppdrive loads the test plug-in with dlopen and runs it through every service
// call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void expectGolden(const fs::path &actual, const std::string &golden_name) {
  const fs::path golden = fs::path(env("PPDRIVE_GOLDEN")) / golden_name;
  if (slurp(actual) == slurp(golden) && fs::exists(golden))
    return;
  const std::string diff = "diff -u '" + golden.string() + "' '" + actual.string() + "'";
  std::fflush(stdout);
  std::system(diff.c_str());
  ADD_FAILURE() << golden_name << " differs from " << actual;
}

int run(const std::string &command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path tempDir(const char *name) {
  fs::path dir = fs::path(env("ORX_TEST_TMPDIR").empty() ? "/tmp" : env("ORX_TEST_TMPDIR")) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const char *kScript = "LOADMSG ORXMF; READ; INCLUDE LIB(MEM); COPY 80; "
                      "OUTPUT 00 0 3 an added record; PRINT1 a listing line; PAGE Page Title; "
                      "SKIP 2; PRINT4 from column twenty; REPORT1 text insert; REPORT2 NAME; "
                      "REPORT5 42; MESSAGE 8003 2 7; SEVERITY 8658 8; GET 100; GET 24; FREE; "
                      "FREE; TERM; RC 8 4";

TEST(PpdriveEndToEnd, EveryServiceCallMatchesGoldenFiles) {
  const fs::path out = tempDir("e2e");
  const std::string data = env("PPDRIVE_DATA");
  const std::string command =
      "cd '" + data + "' && '" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
      "' --entry PPTEST --profile strict --options '" + kScript +
      "' --source main.pli --members members --log '" + (out / "calls.log").string() +
      "' --output '" + (out / "output.txt").string() + "' --listing '" +
      (out / "listing.txt").string() + "' --messages '" + (out / "messages.txt").string() +
      "' > '" + (out / "stdout.txt").string() + "'";
  ASSERT_EQ(run(command), 0) << slurp(out / "stdout.txt");
  expectGolden(out / "calls.log", "calls.log");
  expectGolden(out / "output.txt", "output.txt");
  expectGolden(out / "listing.txt", "listing.txt");
  expectGolden(out / "messages.txt", "messages.txt");
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 8, reason code 4\n");
}

TEST(PpdriveEndToEnd, HeldBlockIsAFindingAndFailsTheRun) {
  const fs::path out = tempDir("held");
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'GET 64' > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 1);
  EXPECT_EQ(slurp(out / "stdout.txt"),
            "return code 0, reason code 0\nfinding: HELD: block #1 of size 64\n");
}

// Lines of 32,768 characters aborted the run and one of 65,537 was cut to one character.
TEST(PpdriveEndToEnd, OverlongSourceLineIsRefusedWithItsLineNumber) {
  for (size_t length : {32768, 65537}) {
    const fs::path out = tempDir("overlong");
    std::ofstream(out / "main.pli") << "first\n" << std::string(length, 'A') << "\nlast\n";
    const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                                "' --entry PPTEST --options 'COPY 00' " + "--source '" +
                                (out / "main.pli").string() + "' --output '" +
                                (out / "output.txt").string() + "' > '" +
                                (out / "stdout.txt").string() + "'";
    EXPECT_EQ(run(command), 1) << length;
    EXPECT_EQ(slurp(out / "stdout.txt"),
              "return code 0, reason code 0\nfinding: INPUT: main.pli line 2 has " +
                  std::to_string(length) + " characters, more than a record holds (32767)\n");
    EXPECT_EQ(slurp(out / "output.txt"), ""); // nothing passed half
  }
}

// A member name of 256 characters aborted with "File name too long".
TEST(PpdriveEndToEnd, OverlongMemberNameIsNotFound) {
  const fs::path out = tempDir("longname");
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'INCLUDE " + std::string(256, 'M') +
                              "' --members '" + out.string() + "' --log '" +
                              (out / "calls.log").string() + "' > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 0);
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 0, reason code 0\n");
  EXPECT_EQ(slurp(out / "calls.log"), "INPUT fn=2 member='" + std::string(256, 'M') +
                                          "' not found rc=12 reason=0\nRETURN rc=0 reason=0\n");
}

TEST(PpdriveEndToEnd, MissingEntryAndBadArgumentsFail) {
  const std::string bin = env("ORX_BIN_DIR") + "/ppdrive";
  EXPECT_EQ(run("'" + bin + "' --lib '" + env("PPTEST_LIB") + "' --entry NOSUCH 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --lib /nonexistent/x.so --entry PPTEST 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --entry PPTEST 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --lib '" + env("PPTEST_LIB") +
                "' --entry PPTEST --profile odd 2>/dev/null"),
            2);
}

} // namespace
