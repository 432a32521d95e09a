/*
 * Checks how a program name of at most eight characters is derived from a project name, and when a
 * fixed default is used instead.
 */
#include "program_name.hpp"

#include "guide_fixture.h"

TEST(BuildName, ProposalsFromProjectNames) {
  // Blanks and punctuation are dropped, a leading digit gets a P in front, and the cut to eight
  // comes last: "12345678" becomes "P12345678", then "P1234567". When nothing is left, the result
  // is empty.
  const std::pair<const char *, const char *> cases[] = {{"my-proj 1", "myproj1"},
                                                         {"123abc", "P123abc"},
                                                         {"verylongprojectname", "verylong"},
                                                         {"12345678", "P1234567"},
                                                         {"-+ !", ""},
                                                         {"  Pay Roll  ", "PayRoll"},
                                                         {"", ""}};
  for (const auto &[name, expected] : cases)
    EXPECT_EQ(buildName(name).str(), expected) << name;
}

using ProgramNameTest = GuideFixture;

TEST_F(ProgramNameTest, DefaultProjectNameGivesTheDefaultProgramName) {
  for (int kind = Empty; kind <= ZOQ_Local; ++kind) {
    EXPECT_EQ(proposedProgramName(kind, defaultProjectName(kind)).str(), text(12005 + 2 * kind));
    EXPECT_EQ(proposedProgramName(kind, "my-proj 1").str(), "myproj1");
  }
  EXPECT_NE(text(12005), buildName(text(5100)).str()) << "the default gives the default";
}

TEST_F(ProgramNameTest, KindOutsideTheListIsMain) {
  // Values above and below the list both give MAIN, and the project name "payroll" is ignored.
  for (int kind : {4, 7, -1}) {
    EXPECT_EQ(proposedProgramName(kind, "payroll").str(), "MAIN");
    EXPECT_EQ(defaultProgramName(kind).str(), "MAIN");
  }
}
