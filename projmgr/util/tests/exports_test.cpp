// The library's exported names, as nm lists them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs nm through the shell and collects the names of the defined dynamic symbols. The options go
// into the command unquoted, while the library path is quoted so that blanks in it do no harm.
std::set<std::string> exported(const std::string &options) {
  const std::string command =
      "nm -D --defined-only " + options + " '" + std::getenv("ORX_BIN_DIR") + "/ORXWUTL1.so'";
  FILE *pipe = ::popen(command.c_str(), "r");
  std::set<std::string> names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    // Drops the line feed. fgets returned a line, so the string holds at least one character.
    text.pop_back();
    // "ADDRESS TYPE NAME"; the name may hold blanks when demangled.
    const size_t first = text.find(' '), second = text.find(' ', first + 1);
    // Lines with fewer than two blanks carry no name and are skipped. With no blank at all, first
    // + 1 wraps to 0 and the second search finds nothing either.
    if (second != std::string::npos)
      names.insert(text.substr(second + 1));
  }
  // pclose gives the exit status of the command, so a library nm cannot read fails here and not
  // only through missing names.
  EXPECT_EQ(::pclose(pipe), 0);
  return names;
}

TEST(Exports, PlainFunctionNames) {
  // Without demangling, a name matches only if the function has C linkage; with C++ linkage it
  // would be listed in its mangled form and not be found.
  const std::set<std::string> names = exported("");
  for (const char *name : {"IPHOpenProject",
                           "IPHWriteProjectData",
                           "IPHQueryProjectDataLen",
                           "IPHQueryProjectData",
                           "IPHCloseProject",
                           "IphGetFullName",
                           "IphIsDirectoryOnHost",
                           "FindFirstFileHost",
                           "FindNextFileHost",
                           "FindCloseHost",
                           "IphStartProgram",
                           "IphGetEnvironment",
                           "UtilAddEnvironVar",
                           "UtilSetCurrentDir",
                           "IphCopyFile",
                           "IphGetAppType",
                           "getMyExecutableName",
                           "IphBeep",
                           "IphIsDBCS",
                           "isGerman",
                           "resourceFileName",
                           "IphExpandMetaString",
                           "IphIsMetaString",
                           "IphMetaQueryPercentAZ"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(Exports, ClassesAndData) {
  // Demangled functions carry their parameter types, so changing a signature makes the old entry
  // disappear, whereas data members are listed by name alone. A constructor can have several
  // symbols that demangle to the same text; the set folds them into one, which keeps the count at
  // 1.
  const std::set<std::string> names = exported("--demangle");
  for (const char *name :
       {"IphPlatform::isWin32()", "IphPlatform::isWinNT()", "IphPlatform::isNTNewShell()",
        "IphPlatform::isWin32S()", "IphPlatform::isWin95()", "IphPlatform::maxCmdLineLength()",
        "IphPlatform::fgWin32", "IphPlatform::fgWin95", "IPHUtilSharedMemory::Access_All",
        "IPHReadErrror::name() const", "IPHFoundCPPSLX::name() const",
        "IPHMessageText::IPHMessageText(unsigned long, char const*, char const*, char const*, "
        "char const*, char const*, char const*, char const*, char const*, char const*)",
        "IPHPjio::writeProjectData(char*, char*, void*, unsigned int, int)",
        "IPHTrace::write(IException const&)", "IPHFileSystem::findFirst2(unsigned int const&)",
        "IPHBitSet::intersect(IPHBitSet&)", "IPHCommandParser::optionInvalid()"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
