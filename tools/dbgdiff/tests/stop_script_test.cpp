// Stop scripts as dbgdiff reads them: a breakpoint with a condition.
#include "stop_script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string script_file(const std::string &name, const std::string &text) {
  const std::filesystem::path path = std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) / name;
  std::ofstream(path) << text;
  return path.string();
}

// "break WHERE if COND" is a breakpoint at WHERE that stops when COND holds; a breakpoint
// without "if" has no condition, and one with an empty side is refused.
TEST(DbgdiffStopScript, ABreakpointMayHaveACondition) {
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(
      script_file("conditions.stops", "break values.c:64 if f->on == -1\nbreak flags\n"), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(script.actions.size(), 2u);
  EXPECT_EQ(script.actions[0].kind, dbgdiff::Action::Kind::breakpoint);
  EXPECT_EQ(script.actions[0].text, "values.c:64");
  EXPECT_EQ(script.actions[0].condition, "f->on == -1");
  EXPECT_EQ(script.actions[1].text, "flags");
  EXPECT_EQ(script.actions[1].condition, "");
  for (const char *wrong : {"break values.c:64 if  \n", "break  if x\n"}) {
    SCOPED_TRACE(wrong);
    error.clear();
    dbgdiff::read_stop_script(script_file("wrong.stops", wrong), error);
    EXPECT_NE(error, "");
  }
}

} // namespace
