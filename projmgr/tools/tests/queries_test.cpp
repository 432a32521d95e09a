// Project queries, creation and stored options.
#include "orxwtrw.h"
#include "tools_fixture.h"

#include <iph_project.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

TEST(Queries, AnswersAreHeapCopiesAndEmptySettingsGiveNull) {
  ToolsProject fixture({});
  // A stored project always has a makefile: take it away in the open one,
  // kept open while the queries run.
  IPHProject::Ptr open = IPHProject::find(IString(fixture.project));
  open->makefile(IString());
  char *project = const_cast<char *>(fixture.project.c_str());
  char *answer = reinterpret_cast<char *>(1);
  EXPECT_EQ(PrjQueryMakefile(project, &answer), 1);
  EXPECT_EQ(answer, nullptr);
  PrjFreeMemory(answer);
  ASSERT_EQ(PrjQueryTarget(project, &answer), 1);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "pay.exe");
  PrjFreeMemory(answer);
  ASSERT_EQ(PrjQueryDefaultDir(project, &answer), 1);
  EXPECT_EQ(std::string(answer), fixture.dir + "/Mixed/Src");
  PrjFreeMemory(answer);
  ASSERT_EQ(PrjQueryDirectories(project, &answer), 1);
  EXPECT_EQ(std::string(answer), fixture.dir + "/Mixed/Src");
  PrjFreeMemory(answer);
  EXPECT_EQ(PrjListCompileTools(project, &answer), 1);
  EXPECT_EQ(answer, nullptr);
}

TEST(Queries, BadArgumentsLeaveTheAnswerAlone) {
  ToolsProject fixture({});
  char *answer = reinterpret_cast<char *>(7);
  EXPECT_EQ(PrjQueryTarget(const_cast<char *>(""), &answer), 0);
  EXPECT_EQ(PrjQueryTarget(nullptr, &answer), 0);
  EXPECT_EQ(answer, reinterpret_cast<char *>(7));
  EXPECT_EQ(PrjQueryTarget(const_cast<char *>(fixture.project.c_str()), nullptr), 0);
  EXPECT_EQ(PrjQueryTarget(const_cast<char *>("/no/such.pxp"), &answer), 0);
}

TEST(Queries, SubProjectsAreTheProjectFilesAmongTheFiles) {
  ToolsProject fixture({});
  char *project = const_cast<char *>(fixture.project.c_str());
  char *answer = nullptr;
  ASSERT_EQ(PrjQuerySubProjects(project, &answer), 1);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "");
  PrjFreeMemory(answer);
  writeBytes(fixture.dir + "/Mixed/Src/sub.pxp", "");
  writeBytes(fixture.dir + "/Mixed/Src/main.cbl", "");
  // A fresh name for the project: the model keeps the first one open.
  const std::string second = fixture.dir + "/Mixed/Second.PXP";
  std::filesystem::copy_file(fixture.project, second);
  ASSERT_EQ(PrjQuerySubProjects(const_cast<char *>(second.c_str()), &answer), 1);
  ASSERT_NE(answer, nullptr);
  const std::string list = answer;
  PrjFreeMemory(answer);
  EXPECT_NE(list.find("sub.pxp;"), std::string::npos) << list;
  EXPECT_EQ(list.find("main.cbl"), std::string::npos) << list;
  EXPECT_EQ(list.back(), ';');
}

TEST(Creation, ANewProjectGetsIconViewAndRefreshAndExistingFilesStay) {
  ToolsProject fixture({});
  const std::string file = fixture.dir + "/New.pxp";
  ASSERT_EQ(PrjCreateProject(file.c_str(), "New", "proj.slx", "new.exe", "", "new.mak",
                             fixture.dir.c_str(), fixture.dir.c_str(), 0),
            1);
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = readBytes(file);
  EXPECT_NE(text.find("+view=icon"), std::string::npos) << text;
  EXPECT_NE(text.find("+refresh=yes"), std::string::npos) << text;
  EXPECT_EQ(text.find("-Environment"), std::string::npos) << text;
  // A second creation refuses and leaves the file as it was.
  EXPECT_EQ(PrjCreateProject(file.c_str(), "Other", "proj.slx", "o.exe", "", "", "", "", 0), 0);
  EXPECT_EQ(readBytes(file), text);

  const std::string cobol = fixture.dir + "/Cobol.pxp";
  ASSERT_EQ(PrjCreateCobolProject(cobol.c_str(), "C", "proj.slx", "c.exe", "", "", "", "",
                                  "details", "no", 2, "A=1", "B=2"),
            1);
  const std::string cobolText = readBytes(cobol);
  EXPECT_NE(cobolText.find("+view=details"), std::string::npos) << cobolText;
  EXPECT_NE(cobolText.find("+var1=A=1"), std::string::npos) << cobolText;
  EXPECT_NE(cobolText.find("+var2=B=2"), std::string::npos) << cobolText;
}

TEST(Creation, OptionsAreStoredWholeAndOtherScopesAreRefused) {
  ToolsProject fixture({});
  // Made by the library, so that its options file exists too.
  const std::string file = fixture.dir + "/Opt.pxp";
  ASSERT_EQ(PrjCreateProject(file.c_str(), "Opt", "proj.slx", "o.exe", "-x", "o.mak",
                             fixture.dir.c_str(), fixture.dir.c_str(), 0),
            1);
  const char *project = file.c_str();
  const std::string options = fixture.dir + "/Opt.PXO";
  const std::string before = readBytes(options);
  const char block[] = {'a', '\0', 'b'};
  EXPECT_EQ(PrjSetOptions(project, "Compile", static_cast<PrjToolScope>(2), block, 3), 0);
  const char *out = nullptr;
  unsigned long length = 99;
  EXPECT_EQ(PrjGetOptions(project, "Compile", static_cast<PrjToolScope>(2), &out, &length), 0);
  EXPECT_EQ(length, 99u);
  EXPECT_EQ(readBytes(options), before);

  ASSERT_EQ(PrjSetOptions(project, "Compile", PrjFileScope, block, 3), 1);
  ASSERT_EQ(PrjGetOptions(project, "Compile", PrjFileScope, &out, &length), 1);
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::string(out, 3), std::string(block, 3));
  PrjFreeMemory(const_cast<char *>(out));
  // An empty block: length 0 and the block pointer untouched.
  ASSERT_EQ(PrjSetOptions(project, "Link", PrjProjectScope, "", 0), 1);
  const char *untouched = reinterpret_cast<const char *>(5);
  ASSERT_EQ(PrjGetOptions(project, "Link", PrjProjectScope, &untouched, &length), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(untouched, reinterpret_cast<const char *>(5));
}

TEST(Creation, OpenProjectWindowQuotesANameWithABlank) {
  ToolsProject fixture({});
  const std::string spaced = fixture.dir + "/My Pay.PXP";
  std::filesystem::copy_file(fixture.project, spaced);
  EXPECT_EQ(PrjOpenProjectWindow(spaced.c_str()), 0); // phprep not on PATH
  fixture.install("phprep");
  ASSERT_EQ(PrjOpenProjectWindow(spaced.c_str()), 1);
  ASSERT_EQ(PrjOpenProjectWindow(fixture.project.c_str()), 1);
  // The two windows start side by side: either may log first.
  std::vector<std::string> lines = fixture.logged(2);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want{"phprep [" + spaced + "]", "phprep [" + fixture.project + "]"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
  EXPECT_EQ(PrjOpenProjectWindow("/no/such.pxp"), 0);
}
