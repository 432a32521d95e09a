// The library's plain entries, as the dynamic symbol table shows them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

// Runs nm over the built library and checks that each name in a hand-kept table stands in its
// dynamic symbol table exactly as spelled. The listing travels from a pipe into one string, then
// into a set holding the last word of each line, and the table is looked up in that set. The check
// goes one way: a symbol exported beyond the table fails nothing. ORX_BIN_DIR must name the
// library's folder.
TEST(Exports, ThePlainEntriesAreUndecorated) {
  const std::string library = std::string(std::getenv("ORX_BIN_DIR")) + "/ORXWTRW1.so";
  FILE *pipe = ::popen(("nm -D --defined-only " + library).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> chunk{};
  while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
    out.append(chunk.data(), n);
  // A status other than 0 means that nm did not run or could not read the library; stopping here
  // keeps that from showing up as a long list of absent names.
  ASSERT_EQ(::pclose(pipe), 0);
  std::set<std::string> names;
  std::istringstream lines(out);
  // A line holds address, type letter and name, so the text after the last blank is the name:
  // "00001a30 T PrjShowMenu" gives "PrjShowMenu". A decorated name goes in with its decoration and
  // so matches no plain one.
  for (std::string line; std::getline(lines, line);)
    names.insert(line.substr(line.rfind(' ') + 1));
  const char *wanted[] = {"PrjCreateMenu",
                          "PrjCreateTesselMenu",
                          "PrjCreateMenuData",
                          "PrjFilterAction",
                          "PrjFilterDataAction",
                          "PrjShowMenu",
                          "PrjPopulateMenuData",
                          "PrjEnableMenu",
                          "PrjDisableMenu",
                          "PrjRefreshActions",
                          "PrjRefreshData",
                          "PrjDestroyMenu",
                          "PrjDestroyMenuData",
                          "PrjLaunchAction",
                          "PrjShowContextHelp",
                          "PrjQuerySubProjects",
                          "PrjQueryMakefile",
                          "PrjQueryTarget",
                          "PrjQueryDefaultDir",
                          "PrjQueryDirectories",
                          "PrjListCompileTools",
                          "PrjFreeMemory",
                          "PrjEditFile",
                          "PrjRunCommand",
                          "PrjCreateProject",
                          "PrjCreateCobolProject",
                          "PrjOpenProjectWindow",
                          "PrjSetOptions",
                          "PrjGetOptions",
                          "setSolutionSupport",
                          "isBuildKenningEnabled",
                          "showBuildKenning",
                          "getBuildKenningBuildOptions",
                          "do_ndx_help",
                          "get_ndx_help",
                          "dump_ndx_help",
                          "logoStartedBefore",
                          "logoUp",
                          "resetLogoUpSemaphore",
                          "storeHandle",
                          "storeOwnerHandle",
                          "getHandle",
                          "getOwnerHandle",
                          "HelpCreateMenu",
                          "HelpShowMenu",
                          "HelpEnableMenu",
                          "HelpDisableMenu",
                          "HelpDestroyMenu",
                          "LaunchHelp",
                          "ADDCATALOG",
                          "ADDMANUAL",
                          "ProductInformation",
                          "isProductInfoEnabled"};
  // EXPECT lets the loop go on after a miss, so one run names all the absent entries.
  for (const char *name : wanted)
    EXPECT_TRUE(names.count(name) == 1) << name;
}
