// --help of every program in build/bin: its usage on standard output, nothing started, and the
// exit status 0 (or the one its command line gives a help request). The programs are what
// build/bin holds; the build's list of its programs tells a leftover of an earlier build.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// phprep answers its help request with 1; zrccnv's usage ends with -1.
const std::map<std::string, int> kHelpStatus = {{"phprep", 1}, {"zrccnv", 255}};

// The programs build/bin holds: executable files that are not libraries.
std::set<std::string> programsInBin(const std::string &bin) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(bin)) {
    if (!entry.is_regular_file())
      continue;
    const std::string name = entry.path().filename().string();
    const bool executable =
        (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (executable && name.find(".so") == std::string::npos)
      names.insert(name);
  }
  return names;
}

// The programs the build makes there, one a line.
std::set<std::string> programsMade() {
  std::set<std::string> names;
  std::ifstream in(std::getenv("ORX_PROGRAM_LIST"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      names.insert(line);
  return names;
}

TEST(ProgramHelp, BinHoldsOnlyTheProgramsTheBuildMakes) {
  const std::set<std::string> made = programsMade();
  ASSERT_FALSE(made.empty());
  for (const std::string &name : programsInBin(std::getenv("ORX_BIN_DIR")))
    EXPECT_TRUE(made.count(name)) << name
                                  << " is in build/bin, but no target of the build makes it";
  for (const std::string &name : made)
    EXPECT_TRUE(fs::exists(std::string(std::getenv("ORX_BIN_DIR")) + "/" + name)) << name;
}

TEST(ProgramHelp, UsageOnStandardOutput) {
  const std::string bin = std::getenv("ORX_BIN_DIR");
  const std::string err = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/stderr";
  const std::set<std::string> programs = programsInBin(bin);
  ASSERT_FALSE(programs.empty());
  for (const std::string &name : programs) {
    SCOPED_TRACE(name);
    // A program that would start instead of answering is ended by the time-out.
    const std::string command =
        "timeout 30 '" + bin + "/" + name + "' --help </dev/null 2>'" + err + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    const auto special = kHelpStatus.find(name);
    EXPECT_EQ(WEXITSTATUS(status), special == kHelpStatus.end() ? 0 : special->second);
    // A usage names its program (dbgui's, from its resources, has no word "usage"); the
    // benchmark library's lists its --benchmark_ options.
    EXPECT_TRUE(out.find(name) != std::string::npos ||
                out.find("--benchmark_") != std::string::npos)
        << out;
    EXPECT_NE(out.find('\n'), std::string::npos) << out;
  }
}

// A user's mistake on the command line: the program says what went wrong, and fails.
TEST(ProgramMistakes, SayWhatWentWrongAndFail) {
  const std::string bin = std::getenv("ORX_BIN_DIR");
  const std::string tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string file = tmp + "/notes.txt";
  std::ofstream(file) << "a file\n";
  struct Case {
    std::string program, argument;
    int status;
    std::string said; // the start of what standard error holds
  };
  const Case cases[] = {
      {"symdump", tmp + "/missing.exe", 1,
       "symdump: cannot open " + tmp + "/missing.exe: No such file or directory\n"},
      {"msgmon", file, 2, "msgmon: unexpected argument " + file + "\nusage: msgmon"},
      {"plisguide", file, 2, "plisguide: unexpected argument " + file + "\nUsage: plisguide"},
  };
  const std::string err = tmp + "/stderr";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    const std::string command = "timeout 30 '" + bin + "/" + c.program + "' '" + c.argument +
                                "' </dev/null >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
  }
}

} // namespace
