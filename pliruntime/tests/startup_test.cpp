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

TEST(Startup, LanguageOption) {
  EXPECT_NE(run("'JOK.OPTIONS=natlang(jpn)'", "").find("language=JPN\n"), std::string::npos);
  EXPECT_NE(run("'JOK.OPTIONS=NATLANG(XYZ)'", "").find("language=ENU\n"), std::string::npos);
  EXPECT_NE(run("'JOK.OPTIONS=FOO,NATLANG(JPN)'", "").find("language=ENU\n"), std::string::npos);
  EXPECT_NE(run("'JOK.OPTIONS=NATLANG,NATLANG(JPN)'", "").find("language=JPN\n"),
            std::string::npos);
  EXPECT_NE(run("-u JOK.OPTIONS", "").find("language=ENU\n"), std::string::npos);
}

TEST(Startup, ParameterStringOnEveryCall) {
  std::string out = run("", "abc def");
  EXPECT_NE(out.find("parameter=7/7/abc def\nparameter=7/7/abc def\n"), std::string::npos) << out;
  EXPECT_NE(out.find("windowed=1/1/abc def/1\n"), std::string::npos) << out;
  std::string empty = run("", "");
  EXPECT_NE(empty.find("parameter=0/0/\n"), std::string::npos) << empty;
}

TEST(Startup, HostFormatTabTableIsSwapped) {
  std::string out = run("", "");
  EXPECT_NE(out.find("tabs=14,60,120,2,10,20\n"), std::string::npos) << out;
}

} // namespace
