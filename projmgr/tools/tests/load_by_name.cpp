// A program of the project manager library alone: its first BuildKenning
// question loads the tools library by name, which fills the table.
#include <iphtrwreg.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(LoadByName, TheFirstQuestionLoadsTheToolsLibraryWhichAnswers) {
  ::setenv("SOLUTION_LANG_SUPPORT", "orxwtsolk;ENG", 1);
  EXPECT_EQ(iphtrw::isBuildKenningEnabled(), 1);
  char project[] = "a.pxp";
  const char *flags = iphtrw::getBuildKenningBuildOptions(project);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(*flags, 5);
  // A help menu without a help profile: none.
  ::unsetenv("HELP_INI");
  EXPECT_EQ(iphtrw::HelpCreateMenu(nullptr, 20600, 0, nullptr), nullptr);
  EXPECT_EQ(iphtrw::LaunchHelp(nullptr, 20601), 0);
}
