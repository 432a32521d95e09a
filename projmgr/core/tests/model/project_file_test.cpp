// The build side's project handle, and the programs a project starts.
#include "argdump.h"
#include "project_files.h"

#include <iph_project_file.hpp>
#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

TEST(ProjectFile, FixProjectName) {
  // The ending is added only to a name without any dot. The dot in the folder "my.dir" is enough
  // to leave the third name alone, and an empty name stays empty.
  const struct {
    const char *given, *fixed;
  } rows[] = {
      {"pay", "pay.pxp"}, {"pay.pxp", "pay.pxp"}, {"c:\\my.dir\\pay", "c:\\my.dir\\pay"}, {"", ""}};
  for (const auto &row : rows) {
    // The name is changed in place, so each row works on its own copy.
    IString name = row.given;
    IPHProjectFile::fixProjectName(name);
    EXPECT_EQ(name.str(), row.fixed) << row.given;
  }
}

TEST(ProjectFile, SettingsSourceAndBuildActions) {
  ProjectFixture fixture;
  writeBytes(
      fixture.dir + "/Config/proj.slx",
      sectionKeyText(minimalSolution(
          {{"Types::Cobol", {{"mask", "*.cbl"}}},
           {"Types::Obj", {{"mask", "*.obj"}}},
           {"FileTools::Edit", {{"title", "Edit it"}, {"program", "ed"}, {"input", "Cobol"}}},
           {"FileTools::Compile",
            {{"title", "Compile it"},
             {"program", "cc"},
             {"input", "Cobol"},
             {"output", "Obj"}}}})));
  // The source list ends in a semicolon: "c:\\a;c:\\b" gets one added, while "c:\\a;" already has
  // it and gets no second one. The directories stay as written.
  const struct {
    std::string dirs, source;
  } rows[] = {{"c:\\a;c:\\b", "c:\\a;c:\\b;"}, {"c:\\a;", "c:\\a;"}};
  int n = 0;
  for (const auto &row : rows) {
    std::vector<Section> sections = fixture.common();
    // Section 2 of the common ones is LocationInfo, and its key 1 is "dirs".
    sections[2].keys[1].second = row.dirs;
    // Every row gets a file of its own, p1.pxp and p2.pxp.
    const std::string file = fixture.dir + "/p" + std::to_string(++n) + ".pxp";
    writeBytes(file, sectionKeyText(sections));
    IPHProjectFile project(file.c_str());
    EXPECT_EQ(project.source().str(), row.source);
    EXPECT_EQ(project.directories().str(), row.dirs);
    EXPECT_EQ(project.name().str(), "Payroll");
    EXPECT_EQ(project.target().str(), "pay.exe");
    EXPECT_EQ(project.targetParameters().str(), "-x");
    EXPECT_EQ(project.makefile().str(), "pay.mak");
    EXPECT_EQ(project.home().str(), fixture.dir + "/Mixed/Src");
    // The caller owns the array, and an empty string marks its end. Of the two tools only Compile
    // is listed, the one with an output. Passing true, as below, gives the titles instead of the
    // names.
    const std::unique_ptr<IString[]> names(project.actions(false));
    EXPECT_EQ(names[0].str(), "Compile");
    EXPECT_EQ(names[1].str(), "");
    const std::unique_ptr<IString[]> titles(project.actions(true));
    EXPECT_EQ(titles[0].str(), "Compile it");
  }
}

TEST(ProjectFile, RefreshRequestStartsTheMainProgram) {
  ProjectFixture fixture;
  const std::string dir = fixture.dir + "/with blank";
  // Puts a program called phprep into the folder that becomes the whole PATH, so the request can
  // start nothing else. It records the arguments it was given.
  const ArgDump program(fixture.dir + "/bin", "phprep");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (fixture.dir + "/bin").c_str(), 1);
  IString name = (dir + "/pay.pxp").c_str();
  IPHProject::requestPHAction(IPHProject::refreshRequest, name);
  ::setenv("PATH", oldPath.c_str(), 1);
  const std::vector<std::string> arguments = program.arguments();
  // The folder's blank must not split the name: it arrives as one argument, between the program
  // and the two words of the request.
  EXPECT_EQ(arguments,
            (std::vector<std::string>{program.program(), dir + "/pay.pxp", "/CM", "REFRESH"}));
}

TEST(ProjectFile, AForeignProductsProjectPassesThroughFind) {
  ProjectFixture fixture;
  const std::string file = fixture.dir + "/with blank/cpp.pxp";
  std::filesystem::create_directories(fixture.dir + "/with blank");
  writeBytes(file, "-Info\r\n+type=DRCPP.SLX\r\n");
  const std::string oldPath = std::getenv("PATH");
  {
    const ArgDump program(fixture.dir + "/bin", "IPHWPH35.EXE");
    ::setenv("PATH", (fixture.dir + "/bin").c_str(), 1);
    // Find starts the other program and then leaves by an exception of its own type, which callers
    // can tell from a failed load.
    EXPECT_THROW(IPHProject::find(file.c_str()), IPHFoundCPPSLX);
    ::setenv("PATH", oldPath.c_str(), 1);
    const std::vector<std::string> arguments = program.arguments();
    ASSERT_EQ(arguments.size(), 2u);
    // Compared without case, as only the file matters here and not the spelling in which its name
    // is handed on.
    EXPECT_EQ(IString::lowerCase(IString(arguments[1])).str(),
              IString::lowerCase(IString(file)).str());
  }
  ::setenv("PATH", (fixture.dir + "/nothing").c_str(), 1);
  // Now PATH leads to no such program, and find ends in the ordinary error for a project that
  // cannot be opened.
  try {
    IPHProject::find(file.c_str());
    ADD_FAILURE() << "no error";
  } catch (const IPHError &error) {
    EXPECT_EQ(std::string(error.text()), IPHMessageText(16414, file.c_str()).str());
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
