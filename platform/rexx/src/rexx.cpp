// REXX: running a program, handed to Regina.
#include "orxrexx.h"
#include "regina_forward.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool isFile(const std::string &path) { return ::access(path.c_str(), R_OK) == 0; }

// The folder of this library, which is the programs' folder.
std::string libraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&RexxStart), &info) == 0 || info.dli_fname == nullptr)
    return {};
  const std::string_view path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// A program named without a folder is looked for in the current folder,
// then in the folders of PATH, then beside the programs.
std::string programPath(const char *name) {
  if (name == nullptr || std::strpbrk(name, "/\\") != nullptr)
    return name != nullptr ? name : "";
  // Handed on with its folder, so that the current folder comes first.
  if (isFile(name))
    return std::filesystem::absolute(name).string();
  if (const char *path = std::getenv("PATH")) {
    std::string_view list = path;
    while (!list.empty()) {
      const size_t colon = list.find(':');
      const std::string_view folder = list.substr(0, colon);
      if (!folder.empty() && isFile(std::string(folder) + "/" + name))
        return std::string(folder) + "/" + name;
      if (colon == std::string_view::npos)
        break;
      list.remove_prefix(colon + 1);
    }
  }
  const std::string beside = libraryFolder();
  if (!beside.empty() && isFile(beside + "/" + name))
    return beside + "/" + name;
  return name;
}

} // namespace

int RexxStart(long argumentCount, PRXSTRING arguments, const char *programName, PRXSTRING inStorage,
              const char *environmentName, long callType, PRXSYSEXIT exits, short *returnCode,
              PRXSTRING result) {
  using Fn = int (*)(long, PRXSTRING, const char *, PRXSTRING, const char *, long, PRXSYSEXIT,
                     short *, PRXSTRING);
  auto fn = reinterpret_cast<Fn>(reginaEntry("RexxStart"));
  if (fn == nullptr)
    return -1;
  // Regina takes one argument only for a command; a command called with
  // several gets them as a subroutine does, each as its own ARG().
  if (callType == RXCOMMAND && argumentCount > 1)
    callType = RXSUBROUTINE;
  const std::string program = programPath(programName);
  return fn(argumentCount, arguments, program.c_str(), inStorage, environmentName, callType, exits,
            returnCode, result);
}
