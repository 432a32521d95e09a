// The engine's queries answered by the project model while no table is
// registered.
#include "project_files.h"
#include "test_support.h"

#include <iph_project.hpp>
#include <query_entries.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProjectQueries, TheProjectModelAnswersWhenNothingIsRegistered) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
  iphRegisterQueryEntries(nullptr);
  const std::string file = IPHProject::find(fixture.project.c_str())->projectFile().str();
  const char *project = file.c_str();
  IPHProject::find(project)->setOptions("Compile", IPHProject::fileScope, "-O2");
  EXPECT_EQ(iphqry::target(project).str(), "pay.exe");
  EXPECT_EQ(iphqry::targetParameters(project).str(), "-x");
  EXPECT_EQ(iphqry::sourceDirectories(project).str(), fixture.dir + "/Mixed/Src;");
  EXPECT_EQ(iphqry::fileOptions(project, "Compile").str(), "-O2");
  EXPECT_EQ(iphqry::fileOptions(project, "Other").str(), "");
  // Types of the solution: Cobol is *.cbl, Any is *.
  EXPECT_EQ(iphqry::masksEqual(project, "Cobol", "Cobol;"), 0u);
  EXPECT_EQ(iphqry::queryObject(project, "Cobol;", "pay.cbl", "/src/"), 0u);
  EXPECT_EQ(iphqry::queryObject(project, "Cobol;", "pay.txt", "/src/"), 1u);
  // A project that cannot be had: failures and empty values, no exception.
  const std::string missing = fixture.dir + "/Missing.pxp";
  EXPECT_EQ(iphqry::target(missing.c_str()).str(), "");
  EXPECT_EQ(iphqry::sourceDirectories(missing.c_str()).str(), "");
  EXPECT_NE(iphqry::masksEqual(missing.c_str(), "Cobol", "Cobol;"), 0u);
}

TEST(ProjectQueries, ARegisteredTableIsUsedAsItStands) {
  static const IPHQueryEntries partial{};
  iphRegisterQueryEntries(&partial);
  EXPECT_EQ(iphqry::masksEqual("p", "A", "A;"), 31u);
  EXPECT_EQ(iphqry::target("p").str(), "");
  iphRegisterQueryEntries(nullptr);
}

} // namespace
