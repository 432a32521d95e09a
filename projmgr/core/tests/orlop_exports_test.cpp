// The engine's plain exports stand undecorated in the library (nm -D).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

// Collects the dynamic symbols LIBRARY defines, from nm's lines of address, kind and name. Without
// --defined-only there would also be lines that lack an address, and their fields would shift by
// one. If the pipe cannot be opened the set stays empty.
std::set<std::string> definedSymbols(const std::string &library) {
  std::set<std::string> names;
  FILE *pipe = popen(("nm -D --defined-only " + library).c_str(), "r");
  char line[1024];
  while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    names.insert(name);
  }
  if (pipe != nullptr)
    pclose(pipe);
  return names;
}

TEST(OrlopExports, PlainNamesForOptionsLibrariesAndFrontEnds) {
  const std::set<std::string> names =
      definedSymbols(std::string(getenv("ORX_BIN_DIR")) + "/ORXWDLL1.so");
  // An empty set means that nm gave nothing to read, for instance because the library is not
  // there. Stopping here avoids a failure for each name below.
  ASSERT_FALSE(names.empty());
  // The comparison is exact, so a function exported under its C++ mangled name counts as absent.
  // EXPECT lets one run report all the names that are gone.
  for (const char *name : {"dezoviruGlobal",
                           "IPHQUERYBUILDOPTIONS",
                           "IPHQUERYBUILDTARGET",
                           "IPHBUILDTERMINATE",
                           "longProjectName",
                           "bw",
                           "orlopfill_pszCmdLine",
                           "orlopfill_pstTargetList",
                           "orlopfill_pstDependList",
                           "orlopfill_pszSearchPath",
                           "orlopfill_toolInfo",
                           "OrlopFill_hwndDlg",
                           "LocalRealloc",
                           "LocalPrintStatus",
                           "MU_RegisteredMalloc",
                           "MU_RegisteredRealloc",
                           "MU_RegisteredFree",
                           "MU_RegisteredStrdup",
                           "MU_RegisteredFreeAll",
                           "MU_MaskMasksEqual",
                           "MU_MaskGetNextListItem",
                           "MU_MaskIsNameInListOfMasks",
                           "MU_TokenizeList",
                           "MU_strtok",
                           "MU_EnvInterpretPath"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
