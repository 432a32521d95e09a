// Which solution and language libraries the project tools load.
#include "ph_dynamic_resource_libraries.hpp"

#include "orxwtrw.h"
#include "project_files.h"
#include "trace_capture.h"
#include "trw_entries.hpp"

#include <iph_build_options.hpp>
#include <iphtrwreg.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
IString languageOf(const PhDynamicResourceLibraries &libraries) {
  return libraries.languageString(1);
}

int shownCount(const PhDynamicResourceLibraries &libraries) {
  auto count = reinterpret_cast<int (*)()>(
      GetProcAddress(libraries.solutionDLL()->handle(), "kenningShownCount"));
  return count != nullptr ? count() : -1;
}

class SolutionLibraries : public ::testing::Test {
protected:
  void SetUp() override { TearDown(); }
  // Later tests load the English library of no solution.
  void TearDown() override {
    ::unsetenv("SOLUTION_LANG_SUPPORT");
    ::unsetenv("IPH.PROJECT");
  }
};
} // namespace

TEST_F(SolutionLibraries, WithoutSettingTheEnglishLibraryAndNoSolutionLibrary) {
  PhDynamicResourceLibraries libraries;
  EXPECT_FALSE(libraries.solutionDLLexist());
  EXPECT_FALSE(libraries.isBuildKenningEnabled());
  EXPECT_EQ(libraries.showBuildKenningFnAddress(), nullptr);
  EXPECT_EQ(libraries.getBuildKenningBuildOptionsFnAddress(), nullptr);
  EXPECT_FALSE(libraries.isProductInfoExist());
  ASSERT_TRUE(libraries.languageDLLexist());
  EXPECT_EQ(languageOf(libraries), "ENG");
}

TEST_F(SolutionLibraries, TheSolutionStringNamesBothLibraries) {
  ::setenv("SOLUTION_LANG_SUPPORT", "orxwtsolk;DEU", 1);
  PhDynamicResourceLibraries libraries;
  ASSERT_TRUE(libraries.solutionDLLexist());
  EXPECT_TRUE(libraries.isBuildKenningEnabled());
  EXPECT_EQ(languageOf(libraries), "DEU");
  // Without ";" the whole text is the solution and the language English.
  libraries.setSolutionSupport(const_cast<char *>("orxwtsolk"), false);
  EXPECT_TRUE(libraries.isBuildKenningEnabled());
  EXPECT_EQ(languageOf(libraries), "ENG");
  // An empty solution part keeps the library; only the language changes.
  libraries.setSolutionSupport(const_cast<char *>(";DEU"), false);
  EXPECT_TRUE(libraries.isBuildKenningEnabled());
  EXPECT_EQ(languageOf(libraries), "DEU");
  // "NULL" frees it.
  libraries.setSolutionSupport(const_cast<char *>("NULL;ENG"), false);
  EXPECT_FALSE(libraries.solutionDLLexist());
  EXPECT_FALSE(libraries.isBuildKenningEnabled());
}

TEST_F(SolutionLibraries, AMissingLanguageLibraryIsTracedAndEnglishLoads) {
  TraceCapture capture;
  ::setenv("SOLUTION_LANG_SUPPORT", ";XYZ", 1);
  PhDynamicResourceLibraries libraries;
  ASSERT_TRUE(libraries.languageDLLexist());
  EXPECT_EQ(languageOf(libraries), "ENG");
  const auto lines = capture.lines();
  EXPECT_TRUE(inOrder(lines, {"Cannot load language resource DLL => \"orxwtXYZ\"",
                              "Trying to load default language resource DLL => \"orxwtENG\""}))
      << joined(lines);
}

TEST_F(SolutionLibraries, AMissingSolutionLibraryLeavesNone) {
  TraceCapture capture;
  ::setenv("SOLUTION_LANG_SUPPORT", "orxwtnone;ENG", 1);
  PhDynamicResourceLibraries libraries;
  EXPECT_FALSE(libraries.solutionDLLexist());
  EXPECT_FALSE(libraries.isBuildKenningEnabled());
  EXPECT_TRUE(contains(capture.lines(), "Cannot load solution DLL => \"orxwtnone\""));
}

TEST_F(SolutionLibraries, ALibraryWithoutTheOptionsEntryStaysLoadedAndDisabled) {
  TraceCapture capture;
  ::setenv("SOLUTION_LANG_SUPPORT", "orxwtsolh", 1);
  PhDynamicResourceLibraries libraries;
  ASSERT_TRUE(libraries.solutionDLLexist());
  EXPECT_FALSE(libraries.isBuildKenningEnabled());
  EXPECT_EQ(libraries.showBuildKenningFnAddress(), nullptr);
  EXPECT_TRUE(contains(capture.lines(), "Build kenning entry points missing in solution DLL"));
  EXPECT_EQ(shownCount(libraries), 0);
}

TEST_F(SolutionLibraries, TheExportsPassRequestsToTheSolutionLibrary) {
  setSolutionSupport(const_cast<char *>("orxwtsolh"));
  EXPECT_EQ(isBuildKenningEnabled(), 0);
  showBuildKenning(const_cast<char *>("a.pxp"), nullptr);
  EXPECT_EQ(shownCount(phResourceLibraries()), 0); // disabled: nothing shown
  EXPECT_EQ(getBuildKenningBuildOptions(const_cast<char *>("a.pxp")), nullptr);

  setSolutionSupport(const_cast<char *>("orxwtsolk"));
  ASSERT_EQ(isBuildKenningEnabled(), 1);
  showBuildKenning(const_cast<char *>("b.pxp"), nullptr);
  EXPECT_EQ(shownCount(phResourceLibraries()), 1);
  auto *flags = static_cast<unsigned char *>(getBuildKenningBuildOptions(const_cast<char *>("b")));
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(*flags, 5);
  setSolutionSupport(const_cast<char *>("NULL"));
}

TEST_F(SolutionLibraries, TheSolutionOfTheCurrentProjectOverridesTheSolutionPart) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(
                 minimalSolution({{"CorvaneConfig::BuildKenning", {{"optionsDll", "orxwtsolk"}}},
                                  {"CorvaneConfig::NDX", {{"ndxfiles", "a.ndx+b.ndx"}}}})));
  ::setenv("IPH.PROJECT", fixture.project.c_str(), 1);
  PhDynamicResourceLibraries libraries;
  EXPECT_FALSE(libraries.solutionDLLexist()); // the settings are not read at construction
  libraries.setSolutionSupport(const_cast<char *>("orxwtsolh;ENG"), true);
  EXPECT_EQ(libraries.optionsDll(), "orxwtsolk");
  EXPECT_EQ(libraries.ndxFiles(), "a.ndx+b.ndx");
  EXPECT_TRUE(libraries.isBuildKenningEnabled());
}

TEST_F(SolutionLibraries, TheProjectManagerLibrarySeesTheKenningByteThroughTheTable) {
  ProjectFixture fixture; // installs a fake table of its own
  iphRegisterTrwEntries(nullptr);
  iphRegisterTrwEntries(orxwtrwEntries());
  setSolutionSupport(const_cast<char *>("orxwtsolk"));
  IPHBuildOptionsMgr manager(IString(fixture.project), "Build normal", 1);
  const IPHBuildOptions options = manager.get(1);
  EXPECT_EQ(options.genMakeFile, IPHOptionOff);
  EXPECT_EQ(options.buildSubprojects, IPHOptionOn);
  setSolutionSupport(const_cast<char *>("NULL"));
}
