// The environment block of an action, the working directory and the build
// side's command runner.
#include "argdump.h"
#include "project_files.h"
#include "trace_capture.h"

#include <iph_action_environment.hpp>
#include <iph_project.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Set before the first project of the process takes the environment.
const bool kStaleNames =
    ::setenv("IPH.PROJECT", "stale", 1) == 0 && ::setenv("IPH.ACTION", "stale", 1) == 0;

std::vector<std::string> entries(const IString &block) {
  std::vector<std::string> out;
  const std::string &text = block.str();
  size_t at = 0;
  while (at < text.size() && text[at] != '\0') {
    const size_t end = text.find('\0', at);
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The entries of BLOCK whose name is NAME in any case.
std::vector<std::string> named(const IString &block, const std::string &name) {
  std::vector<std::string> out;
  for (const std::string &entry : entries(block))
    if (IString::upperCase(IString(entry.substr(0, entry.find('=', 1)))) ==
        IString::upperCase(IString(name)))
      out.push_back(entry);
  return out;
}

IString blockFor(const std::vector<std::pair<std::string, std::string>> &variables) {
  ProjectFixture fixture;
  std::vector<Section> sections = fixture.common();
  sections.push_back({"Environment", variables});
  writeBytes(fixture.project, sectionKeyText(sections));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IString block;
  GetEnviroment(project, block, "Compile : cc");
  return block;
}

TEST(ActionEnvironment, ProjectVariablesExpandAndOverride) {
  ASSERT_TRUE(kStaleNames);
  const IString block = blockFor({{"var1", "path=%PATH%;D:\\TOOLS"},
                                  {"var2", "LIB=%NOSUCH%;%PATH%"},
                                  {"var3", "IPHT1=1"},
                                  {"var4", "IPHT2=2"},
                                  {"var5", "IPHT3=3"},
                                  {"var6", "IPHT4=4"},
                                  {"var7", "IPHT5=5"},
                                  {"var8", "IPHT6=6"},
                                  {"var9", "SIX=%IPHT1%%IPHT2%%IPHT3%%IPHT4%%IPHT5%%IPHT6%"},
                                  {"var10", "IPHTB=%IPHTA%2"},
                                  {"var11", "IPHTA=1"},
                                  {"var12", "IPHTC=%IPHTA%2"}});
  // The start-up environment is taken when the first project opens.
  const MyString start(IPHProject::origEnvTable());
  const unsigned long at = start.varIndexOf("PATH=");
  ASSERT_NE(at, 0u);
  const size_t from = at - 1 + 5;
  const std::string startPath = start.str().substr(from, start.str().find('\0', from) - from);

  const std::string text = block.str();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), std::string("\0\0", 2));
  EXPECT_EQ(named(block, "PATH"), std::vector<std::string>{"PATH=" + startPath + ";D:\\TOOLS"});
  EXPECT_EQ(named(block, "LIB"), std::vector<std::string>{"LIB=%NOSUCH%;%PATH%"});
  EXPECT_EQ(named(block, "SIX"), std::vector<std::string>{"SIX=12345%IPHT6%"});
  EXPECT_EQ(named(block, "IPHTB"), std::vector<std::string>{"IPHTB=%IPHTA%2"});
  EXPECT_EQ(named(block, "IPHTC"), std::vector<std::string>{"IPHTC=12"});
  EXPECT_EQ(named(block, "IPH.ACTION"), std::vector<std::string>{"IPH.ACTION=Compile : cc"});
  ASSERT_EQ(named(block, "IPH.PROJECT").size(), 1u);
  EXPECT_NE(named(block, "IPH.PROJECT")[0], "IPH.PROJECT=stale");
  EXPECT_EQ(named(block, "=C:").size(), 1u);
}

TEST(ActionEnvironment, EntriesFoundByPrefixInAnyCase) {
  const MyString block(IString(std::string("A=1\0path=x\0PATHEXT=y\0\0", 22)));
  EXPECT_EQ(block.varIndexOf("PATH="), 5u);
  EXPECT_EQ(block.varIndexOf("pathext="), 12u);
  EXPECT_EQ(block.varIndexOf("a="), 1u);
  EXPECT_EQ(block.varIndexOf("B="), 0u);
}

TEST(ActionEnvironment, ChangeDirRefusesNetworkNamesAndMissingDrives) {
  const std::string dir = folder();
  std::filesystem::create_directories(dir + "/Work");
  const auto before = std::filesystem::current_path();
  OrxMapDrive('Q', nullptr);
  struct Row {
    std::string directory;
    bool succeeds;
    int rc;
  } rows[] = {
      {"\\\\server\\share\\dir", false, 1},
      {"Q:\\DIR", false, -1},
      {"C:\\NOSUCH\\DIR", false, -1},
  };
  for (const Row &row : rows) {
    const int rc = ChangeDir(row.directory.c_str());
    EXPECT_NE(rc, 0) << row.directory;
    if (row.rc > 0) {
      EXPECT_EQ(rc, row.rc) << row.directory;
    }
    EXPECT_EQ(std::filesystem::current_path(), before) << row.directory;
  }
  ASSERT_TRUE(OrxMapDrive('Q', dir.c_str()));
  {
    CurrentDir guard;
    EXPECT_EQ(ChangeDir("q:\\work"), 0);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir + "/Work"));
  }
  OrxMapDrive('Q', nullptr);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(ActionEnvironment, IphSystemSplitsTheCommandAndPassesTheBlock) {
  ProjectFixture fixture;
  const ArgDump program(fixture.dir + "/bin", "NMAKE");
  // A plain file instead of the pipe: the run is waited for.
  std::filesystem::remove(program.program() + ".dump");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (fixture.dir + "/bin").c_str(), 1);
  const int rc = IphSystem(fixture.project.c_str(), "NMAKE /f X.MAK", 0);
  const int none = IphSystem(fixture.project.c_str(), "   ", 0);
  const int empty = IphSystem(fixture.project.c_str(), "", 0);
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(none, 87);
  EXPECT_EQ(empty, 87);
  const std::string dump = readBytes(program.program() + ".dump");
  std::vector<std::string> parts;
  for (size_t at = 0; at < dump.size();) {
    const size_t end = dump.find('\0', at);
    parts.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  const auto gap = std::find(parts.begin(), parts.end(), "");
  ASSERT_NE(gap, parts.end());
  EXPECT_EQ(std::vector<std::string>(parts.begin() + 1, gap),
            (std::vector<std::string>{"/f", "X.MAK"}));
  EXPECT_NE(std::find(gap, parts.end(), "IPH.ACTION=IphSystem"), parts.end());
}

} // namespace
