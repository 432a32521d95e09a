// The project model's classes are visible to the project tools library.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs nm over ORXWDLL1.so in the directory named by ORX_BIN_DIR and searches the demangled
// dynamic symbols for each listed member. A missing member fails under its own name, and the loop
// goes on to the rest.
TEST(ModelExports, ClassesTheToolsLibraryUses) {
  // The option -C demangles, so the strings below must match nm's spelling, spaces and const
  // included.
  const std::string command =
      std::string("nm -DC --defined-only '") + std::getenv("ORX_BIN_DIR") + "/ORXWDLL1.so'";
  const std::string symbols = commandOutput(command);
  for (const char *member :
       {"IPHProject::find(IString const&)", "IPHProject::Ptr::~Ptr()",
        "IPHProject::Ptr::Ptr(IPHProject*, IPHProject::Ptr::Explicit)", "IPHProject::environment()",
        "IPHProject::loadFiles()", "IPHProjectWalker::findNext2()", "IPHProjectWalker::lock()",
        "IPHFile::name() const", "IPHFile::fullNameWithHostness() const",
        "IPHType::matches(IPHFile const&) const", "IPHType::fileMasks() const",
        "IPHSolutionConfig::find(IString const&)", "IPHSolutionConfig::writeConfigFile()",
        "OProfile::elementWithKey(char const*, char const*) const",
        "OProfile::Cursor::setToNext()"})
    EXPECT_NE(symbols.find(member), std::string::npos) << member;
}

} // namespace
