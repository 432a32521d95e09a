// REXX programs run through the forwarding libraries: arguments, SAY output
// caught by an exit, and the program's result.
#include "orxrexx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> said;
int traced = 0;

long catchOutput(long exitNumber, long subfunction, unsigned char *parameters) {
  if (exitNumber != RXSIO)
    return RXEXIT_NOT_HANDLED;
  if (subfunction == RXSIOSAY) {
    const RXSTRING &text = reinterpret_cast<RXSIOSAY_PARM *>(parameters)->rxsio_string;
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
  char name[] = "/tmp/rexx_test_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::ofstream(name) << "/* */\ntrace results\nparse arg\nsay arg() arg(1) arg(2)\n"
                         "say 'second'\nreturn 7\n";
  ASSERT_EQ(RexxRegisterExitExe("ORXTEST", catchOutput, nullptr), unsigned(RXEXIT_OK));
  EXPECT_EQ(RexxRegisterExitExe("ORXTEST", catchOutput, nullptr), unsigned(RXEXIT_DUP));
  char a[] = "first", b[] = "two";
  RXSTRING arguments[2] = {{5, a}, {3, b}};
  RXSYSEXIT exits[2] = {{"ORXTEST", RXSIO}, {nullptr, RXENDLST}};
  char buffer[256];
  RXSTRING result{sizeof buffer, buffer};
  short rc = -1;
  said.clear();
  EXPECT_EQ(RexxStart(2, arguments, name, nullptr, nullptr, RXCOMMAND, exits, &rc, &result), 0);
  EXPECT_EQ(said, (std::vector<std::string>{"2 first two", "second"}));
  EXPECT_GT(traced, 0);
  EXPECT_EQ(std::string(result.strptr, result.strlength), "7");
  if (result.strptr != buffer)
    std::free(result.strptr);
  EXPECT_EQ(RexxDeregisterExit("ORXTEST", nullptr), 0u);
  ::close(fd);
  std::remove(name);
}

} // namespace
