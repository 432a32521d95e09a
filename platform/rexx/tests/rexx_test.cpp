// REXX programs run through the forwarding libraries: arguments, SAY output
// caught by an exit, and the program's result.
#include "orxrexx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The exit handler's signature has no parameter for the caller's own data, so what it catches is
// kept in these globals. A test must clear them before it relies on their content.
std::vector<std::string> said;
int traced = 0;

// Answering "handled" keeps the interpreter from writing the line itself. Everything other than
// SAY and trace output is handed back to its default treatment.
long catchOutput(long exitNumber, long subfunction, unsigned char *parameters) {
  if (exitNumber != RXSIO)
    return RXEXIT_NOT_HANDLED;
  if (subfunction == RXSIOSAY) {
    const RXSTRING &text = reinterpret_cast<RXSIOSAY_PARM *>(parameters)->rxsio_string;
    // The text is taken by its counted length, so nothing depends on a closing NUL.
    said.emplace_back(text.strptr, text.strlength);
    return RXEXIT_HANDLED;
  }
  if (subfunction == RXSIOTRC) {
    ++traced;
    return RXEXIT_HANDLED;
  }
  return RXEXIT_NOT_HANDLED;
}

TEST(Rexx, ProgramSeesItsArgumentsAndItsSayOutputGoesToTheExit) {
  // mkstemp writes the final name over the X's in place, so the string must be writable. The name
  // contains a folder, so RexxStart uses it without any search.
  std::string name = (std::filesystem::temp_directory_path() / "rexx_test_XXXXXX").string();
  const int fd = mkstemp(name.data());
  ASSERT_GE(fd, 0);
  std::ofstream(name) << "/* */\ntrace results\nparse arg\nsay arg() arg(1) arg(2)\n"
                         "say 'second'\nreturn 7\n";
  // The first registration must succeed and the second must report the duplicate. This goes
  // through the extra query in RexxRegisterExitExe, because Regina itself answers "not registered"
  // there.
  ASSERT_EQ(RexxRegisterExitExe("ORXTEST", catchOutput, nullptr), unsigned(RXEXIT_OK));
  EXPECT_EQ(RexxRegisterExitExe("ORXTEST", catchOutput, nullptr), unsigned(RXEXIT_DUP));
  char a[] = "first", b[] = "two";
  RXSTRING arguments[2] = {{5, a}, {3, b}};
  // The entry with code RXENDLST ends the list; without it the interpreter would read past the
  // array.
  RXSYSEXIT exits[2] = {{"ORXTEST", RXSIO}, {nullptr, RXENDLST}};
  char buffer[256];
  RXSTRING result{sizeof buffer, buffer};
  short rc = -1;
  said.clear();
  // The call type is RXCOMMAND with two arguments, which RexxStart passes on as a subroutine call.
  // That is why the program sees arg() as 2 and prints "2 first two".
  EXPECT_EQ(RexxStart(2, arguments, name.data(), nullptr, nullptr, RXCOMMAND, exits, &rc, &result),
            0);
  EXPECT_EQ(said, (std::vector<std::string>{"2 first two", "second"}));
  EXPECT_GT(traced, 0);
  EXPECT_EQ(std::string(result.strptr, result.strlength), "7");
  // The interpreter may return the result in memory of its own instead of the buffer offered. Only
  // then is there something to free.
  if (result.strptr != buffer)
    std::free(result.strptr);
  EXPECT_EQ(RexxDeregisterExit("ORXTEST", nullptr), 0u);
  ::close(fd);
  std::remove(name.c_str());
}

// A program named without a folder: the current folder first, then PATH.
TEST(Rexx, ProgramNamedAloneIsLookedForInTheCurrentFolderThenOnThePath) {
  std::string top = (std::filesystem::temp_directory_path() / "rexx_path_XXXXXX").string();
  ASSERT_NE(mkdtemp(top.data()), nullptr);
  const std::string root = top, work = root + "/work", onPath = root + "/bin";
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(onPath);
  std::ofstream(onPath + "/FOUND.CMD") << "/* */\nreturn 'path'\n";
  const char *oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", ("/nonexistent:" + onPath + ":" + savedPath).c_str(), 1);
  // The current folder belongs to the whole process, so it is kept here and restored before the
  // temporary tree is removed.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const auto run = [](const char *program) {
    char buffer[64];
    RXSTRING result{sizeof buffer, buffer};
    short rc = -1;
    const int started =
        RexxStart(0, nullptr, program, nullptr, nullptr, RXCOMMAND, nullptr, &rc, &result);
    // The result is read only after a successful start; otherwise its buffer was never filled.
    std::string text = started == 0 ? std::string(result.strptr, result.strlength) : "failed";
    if (result.strptr != buffer)
      std::free(result.strptr);
    return text;
  };
  // Only the copy in bin exists so far, so the search has to pass the current folder and the
  // missing first PATH entry.
  EXPECT_EQ(run("FOUND.CMD"), "path");
  std::ofstream(work + "/FOUND.CMD") << "/* */\nreturn 'here'\n";
  // Both copies exist now, and the one in the current folder must win.
  EXPECT_EQ(run("FOUND.CMD"), "here");
  // When no folder has the program, RexxStart passes on the bare name and the interpreter reports
  // the failure.
  EXPECT_EQ(run("MISSING.CMD"), "failed");
  std::filesystem::current_path(previous);
  ::setenv("PATH", savedPath.c_str(), 1);
  std::filesystem::remove_all(root);
}

} // namespace
