// The build and makefile-generator programs from a shell: usage on --help,
// and on a bad command line the error, the usage and a failing status.
#include "shell_command.h"
#include "test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// The status starts at -1, which none of the cases below expects.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Standard error goes through a file so that it can be checked apart from the output. Input comes
// from /dev/null, so a program that asks for some meets the end at once.
Ran run(const std::string &command) {
  const std::string err = folder() + "/stderr";
  const ShellOutcome outcome = shellOutput(command + " </dev/null 2>'" + err + "'");
  return Ran{outcome.status, outcome.output, readBytes(err)};
}

TEST(ProgramUsage, HelpAndBadCommandLines) {
  const struct {
    const char *program, *arguments;
    int status;
    bool usageOnError;
    const char *error;
  } cases[] = {
      {"qtrwbld1", "--help", 0, false, ""},
      {"orxwmak1", "--help", 0, false, ""},
      {"qtrwbld1", "/project p.pxp --help", 0, false, ""},
      {"qtrwbld1", "/bogus", 87, true, "The option /bogus is not valid."},
      {"orxwmak1", "/bogus", 87, true, "The option /bogus is not valid."},
      {"qtrwbld1", "", 87, true, "No project was named for the build."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    // A program that hangs is stopped after 20 seconds and then fails the status check, so it
    // cannot block the run.
    const Ran result = run("timeout 20 " + std::string(std::getenv("ORX_BIN_DIR")) + "/" +
                           c.program + " " + c.arguments);
    EXPECT_EQ(result.status, c.status);
    const std::string &usage = c.usageOnError ? result.err : result.out;
    const size_t at = usage.find(std::string("usage: ") + c.program + " ");
    EXPECT_NE(at, std::string::npos) << usage;
    // Asked-for help starts with the usage. After an error the message may come first, so there
    // the position is left open.
    if (!c.usageOnError) {
      EXPECT_EQ(at, 0u) << usage;
    }
    // An empty text is found in any string, so this checks nothing in the help cases.
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}
} // namespace
