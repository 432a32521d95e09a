// The two options libraries export their query entries and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs nm on a built library and collects the dynamic symbols it defines, so the test can compare
// them with the entries callers rely on. ORX_BIN_DIR must name the folder with the libraries.
std::set<std::string> exported(const char *library) {
  const std::string command =
      std::string("nm -D --defined-only ") + std::getenv("ORX_BIN_DIR") + "/" + library + ".so";
  std::set<std::string> names;
  FILE *pipe = ::popen(command.c_str(), "r");
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    // The linker's own section markers are no entries.
    if (name != "__bss_start" && name != "_edata" && name != "_end" && name != "_init" &&
        name != "_fini")
      names.insert(name);
  }
  // A failing nm would otherwise look like a library without exports.
  EXPECT_EQ(::pclose(pipe), 0);
  return names;
}

// Whole sets are compared, so an extra symbol fails the test just as a missing one does.
TEST(OptionsExports, OnlyTheQueryEntries) {
  EXPECT_EQ(exported("ORXVCOPT"),
            (std::set<std::string>{"IPHQUERYCOMPILEOPTIONS", "IPHQUERYCOMPILETARGET"}));
  EXPECT_EQ(exported("ORXVLOPT"),
            (std::set<std::string>{"IPHQUERYLINKOPTIONS", "IPHQUERYLINKTARGET"}));
}

} // namespace
