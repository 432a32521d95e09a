// The build action's own options-library entries: the parameters of the
// build program for a project and an action, and the terminate entry.
#include "iphbldent.hpp"

#include <iphtrace.hpp>

#include <cstring>
#include <string>

namespace {
// Every failure path of the query entry returns this non-zero value after writing a trace line;
// success is 0.
constexpr IPH_ULONG reported = 8;

std::string targetText(const char *projectFile, const char *actionName) {
  return std::string("/project \"") + projectFile + "\" /toolName \"" + actionName + "\"";
}
} // namespace

extern "C" IPH_ULONG
IPHQUERYBUILDTARGET(IPH_PVOID * /*ppvInstance*/, IPH_HWND /*hwnd*/, IPH_HMODULE /*hmodOptionsDll*/,
                    IPH_PSZ pszProjectFile, IPH_PSZ /*pszProjectName*/, PIPH_ACTION pAction,
                    IPH_ULONG /*ulOptionSize*/, IPH_PVOID /*pOptions*/, IPH_ULONG ulCmdLineSize,
                    IPH_PSZ *ppszCmdLine, IPH_ULONG /*ulSearchPathSize*/,
                    IPH_PSZ * /*ppszSearchPath*/, LIST_OF_SOURCE * /*pstSourceObjects*/,
                    LIST_OF_TARGET ** /*ppstTargetObjects*/,
                    LIST_OF_DEPEND ** /*ppstDependObjects*/, IPH_REALLOC *pfnRealloc,
                    PLH_PRT_STATUS * /*pfnStatus*/, IPH_BOOLEAN /*fFileScope*/) {
  IPHTrace trace("IPHQUERYBUILDTARGET(IPH_PVOID*,IPH_HWND,IPH_HMODULE,IPH_PSZ,IPH_PSZ,PIPH_"
                 "ACTION,IPH_ULONG,IPH_PVOID,IPH_ULONG,IPH_PSZ*,IPH_ULONG,IPH_PSZ*,LIST_OF_"
                 "SOURCE*,LIST_OF_TARGET**,LIST_OF_DEPEND**,IPH_REALLOC*,PLH_PRT_STATUS*,IPH_"
                 "BOOLEAN)",
                 2, "");
  // These pointers are tested before targetText runs, because building a std::string from a null
  // pointer is undefined.
  if (pszProjectFile == nullptr || pAction == nullptr || pAction->pszName == nullptr ||
      ppszCmdLine == nullptr) {
    trace.write("Missing project, action or parameter buffer");
    return reported;
  }
  const std::string text = targetText(pszProjectFile, pAction->pszName);
  const auto length = static_cast<IPH_ULONG>(text.size());
  // The buffer needs one byte more than the text for its terminator: 40 characters fit a size of
  // 41 but not 40. A null buffer is allocated whatever size is passed.
  if (ulCmdLineSize <= length || *ppszCmdLine == nullptr) {
    // The extra 10 bytes cover the terminator and leave 9 spare. The caller's pointer is replaced
    // once the new block is known to exist, so a failed call leaves it unchanged.
    void *grown = pfnRealloc != nullptr ? pfnRealloc(*ppszCmdLine, length + 10) : nullptr;
    if (grown == nullptr) {
      trace.write("Out of memory for the parameters");
      return reported;
    }
    *ppszCmdLine = static_cast<IPH_PSZ>(grown);
  }
  // The added 1 copies the terminating zero.
  std::memcpy(*ppszCmdLine, text.c_str(), text.size() + 1);
  return 0;
}

extern "C" IPH_ULONG IPHBUILDTERMINATE(IPH_PVOID /*pvInstance*/, IPH_BOOLEAN /*fReserved*/,
                                       IPH_HWND /*hwnd*/, IPH_HMODULE /*hmodOptionsDll*/,
                                       IPH_PSZ /*pszProject*/, PIPH_ACTION /*pAction*/) {
  IPHTrace trace("IPHBUILDTERMINATE(IPH_PVOID,IPH_BOOLEAN,IPH_HWND,IPH_HMODULE,IPH_PSZ,PIPH_"
                 "ACTION)",
                 2, "");
  // The query entry above stores nothing through its instance parameter, so there is no instance
  // data to release here.
  return 0;
}
