// Start-up of a program on the run time: options from the environment, the
// parameter string and the windowed start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string run(const std::string &env, const std::string &args) {
  namespace fs = std::filesystem;
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  fs::path folder = fs::path(tmp ? tmp : "/tmp") / "a folder with blanks";
  fs::create_directories(folder);
  fs::path program = folder / "startup child";
  fs::copy_file(STARTUP_CHILD, program, fs::copy_options::overwrite_existing);
  std::string cmd = "cd '" + folder.string() + "' && env " + env + " LD_LIBRARY_PATH='" +
                    std::string(std::getenv("ORX_BIN_DIR")) + "' './startup child' " + args;
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr)
    out += buf;
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

// The child's whole report: the language, the parameter string as two calls of ORXINIT give it
// (length, prefix, text), the windowed start's values and the tab table from the host-format
// table 0E00 3C00 7800 ... 0200 0A00 1400 with its bytes swapped.
std::string report(const std::string &language, const std::string &parameter) {
  const std::string n = std::to_string(parameter.size());
  const std::string call = "parameter=" + n + "/" + n + "/" + parameter + "\n";
  return "language=" + language + "\n" + call + call + "windowed=1/1/" + parameter + "/1\n" +
         "tabs=14,60,120,2,10,20\n";
}

TEST(Startup, LanguageOption) {
  struct Case {
    const char *env;
    const char *language;
  };
  const Case cases[] = {
      {"'JOK.OPTIONS=natlang(jpn)'", "JPN"},
      {"'JOK.OPTIONS=NATLANG(XYZ)'", "ENU"},
      {"'JOK.OPTIONS=FOO,NATLANG(JPN)'", "ENU"},
      {"'JOK.OPTIONS=NATLANG,NATLANG(JPN)'", "JPN"},
      {"-u JOK.OPTIONS", "ENU"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(c.env, ""), report(c.language, "")) << c.env;
}

TEST(Startup, ParameterStringOnEveryCall) {
  EXPECT_EQ(run("-u JOK.OPTIONS", "abc def"), report("ENU", "abc def"));
  // An argument with blanks comes back quoted, as a command line holds it.
  EXPECT_EQ(run("-u JOK.OPTIONS", "'a  b' c"), report("ENU", "\"a  b\" c"));
  EXPECT_EQ(run("-u JOK.OPTIONS", ""), report("ENU", ""));
}

// The host-format table's bytes are swapped into the tab table (the report's last line).
TEST(Startup, HostFormatTabTableIsSwapped) {
  EXPECT_EQ(run("-u JOK.OPTIONS", "x"), report("ENU", "x"));
}

} // namespace
