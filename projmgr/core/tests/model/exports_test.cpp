// The project model's classes are visible to the project tools library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(ModelExports, ClassesTheToolsLibraryUses) {
  const std::string command =
      std::string("nm -DC --defined-only '") + std::getenv("ORX_BIN_DIR") + "/ORXWDLL1.so'";
  FILE *pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string symbols;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    symbols.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0);
  for (const char *member :
       {"IPHProject::find(IString const&)", "IPHProject::Ptr::~Ptr()",
        "IPHProject::Ptr::Ptr(IPHProject*, IPHProject::Ptr::Explicit)",
        "IPHProject::environment()", "IPHProject::loadFiles()",
        "IPHProjectWalker::findNext2()", "IPHProjectWalker::lock()", "IPHFile::name() const",
        "IPHFile::fullNameWithHostness() const", "IPHType::matches(IPHFile const&) const",
        "IPHType::fileMasks() const", "IPHSolutionConfig::find(IString const&)",
        "IPHSolutionConfig::writeConfigFile()",
        "OProfile::elementWithKey(char const*, char const*) const",
        "OProfile::Cursor::setToNext()"})
    EXPECT_NE(symbols.find(member), std::string::npos) << member;
}

} // namespace
