// The build action's own options-library entries: the parameters of the
// build program for a project and an action, and the terminate entry.
#include "iph_build_entries.hpp"

#include "iph_build_options.hpp"

#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>
#include <iexcept.hpp>
#include <imsgbox.hpp>
#include <iwindow.hpp>

#include <cstring>
#include <iostream>
#include <string>

namespace {
// Offers the build action's entry points to a caller that works with plain C buffers.
// IPHQUERYBUILDOPTIONS lets the person edit the options and returns them as text,
// IPHQUERYBUILDTARGET writes the build program's parameters, and IPHBUILDTERMINATE has nothing to
// release. The first two grow the caller's buffer through the caller's own reallocation function
// and return 8 when they fail.
constexpr IPH_ULONG reported = 8;

// A failure shown on the desktop under string 10030; on the standard error
// stream when no box can be shown.
void report(const std::string &text) {
  try {
    IMessageBox box(nullptr);
    const IString title = IDynamicLinkLibrary(resourceFileName()).loadString(10030);
    box.setTitle(title.data());
    box.show(text.c_str(), IMessageBox::okButton | IMessageBox::errorIcon);
  } catch (...) {
    std::cerr << text << std::endl;
  }
}

// Both names are quoted so that blanks in them survive: app.prj and Build give /project "app.prj"
// /toolName "Build".
std::string targetText(const char *projectFile, const char *actionName) {
  return std::string("/project \"") + projectFile + "\" /toolName \"" + actionName + "\"";
}
} // namespace

// Returns 0 when new options text was stored, 1 when the person changed nothing, and 8 after a
// failure that has been shown. Exceptions are caught here and turned into that code, so they do
// not reach the caller.
extern "C" IPH_ULONG IPHQUERYBUILDOPTIONS(IPH_HWND hwndOwner, IPH_HMODULE /*hmodOptionsDll*/,
                                          IPH_PSZ pszProjectFile, IPH_PSZ pszTitle,
                                          PIPH_ACTION pAction, IPH_ULONG fUseDefaults,
                                          IPH_PULONG pulOptionSize, IPH_PVOID *ppOptions,
                                          PIPH_REALLOC pfnRealloc, IPH_BOOLEAN /*fFileScope*/) {
  IPHTrace trace("IPHQUERYBUILDOPTIONS(IPH_HWND,IPH_HMODULE,IPH_PSZ,IPH_PSZ,PIPH_ACTION,IPH_"
                 "ULONG,IPH_PULONG,IPH_PVOID*,PIPH_REALLOC,IPH_BOOLEAN)",
                 2, "");
  try {
    if (pszProjectFile == nullptr || pAction == nullptr || pAction->pszName == nullptr ||
        pulOptionSize == nullptr || ppOptions == nullptr)
      ITHROW(IPHError(IPHMessageText(10022).data(), 0));
    IPHBuildOptionsMgr manager(pszProjectFile, pAction->pszName, 0);
    // Defaults are put in before the window opens, so the person edits those.
    if (fUseDefaults == 1)
      manager.resetToDefaults();
    manager.query(pszTitle != nullptr ? pszTitle : "",
                  IWindow::windowWithHandle(static_cast<HWND__ *>(hwndOwner)));
    // Without a change the caller's buffer and size are left as they were.
    if (manager.optionsChanged == 0)
      return 1;
    IString text;
    manager.save(text);
    // The size counts the terminator: a text of 20 characters needs 21 bytes.
    const auto size = static_cast<IPH_ULONG>(text.length() + 1);
    void *block = *ppOptions;
    // A null block is allocated even if the size given looks large enough. The caller's pointer is
    // replaced only once the new block is there, so a failed allocation leaves it unchanged.
    if (*pulOptionSize < size || block == nullptr) {
      block = pfnRealloc != nullptr ? pfnRealloc(*ppOptions, size) : nullptr;
      if (block == nullptr)
        ITHROW(IPHError(IPHMessageText(12050).data(), 0));
      *ppOptions = block;
    }
    std::memcpy(block, text.data(), size - 1);
    static_cast<char *>(block)[size - 1] = '\0';
    *pulOptionSize = size;
    return 0;
  } catch (const IException &e) {
    report(e.text() != nullptr ? e.text() : "");
  } catch (...) {
    report(IPHMessageText(10022).str());
  }
  return reported;
}

// Returns 0 with the parameters in *ppszCmdLine, or 8. Problems are written to the trace only,
// with no message box, unlike in the options entry.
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
  if (pszProjectFile == nullptr || pAction == nullptr || pAction->pszName == nullptr ||
      ppszCmdLine == nullptr) {
    trace.write("Missing project, action or parameter buffer");
    return reported;
  }
  const std::string text = targetText(pszProjectFile, pAction->pszName);
  const auto length = static_cast<IPH_ULONG>(text.size());
  // Equal sizes are too small because of the terminator: for 40 characters a buffer of 41 is used
  // as it is, while one of 40 is grown to 50. The new size is not reported back, as the size came
  // in by value.
  if (ulCmdLineSize <= length || *ppszCmdLine == nullptr) {
    void *grown = pfnRealloc != nullptr ? pfnRealloc(*ppszCmdLine, length + 10) : nullptr;
    if (grown == nullptr) {
      trace.write("Out of memory for the parameters");
      return reported;
    }
    *ppszCmdLine = static_cast<IPH_PSZ>(grown);
  }
  // The extra byte copies the terminator along with the text.
  std::memcpy(*ppszCmdLine, text.c_str(), text.size() + 1);
  return 0;
}

extern "C" IPH_ULONG IPHBUILDTERMINATE(IPH_PVOID /*pvInstance*/, IPH_BOOLEAN /*fReserved*/,
                                       IPH_HWND /*hwnd*/, IPH_HMODULE /*hmodOptionsDll*/,
                                       IPH_PSZ /*pszProject*/, PIPH_ACTION /*pAction*/) {
  IPHTrace trace("IPHBUILDTERMINATE(IPH_PVOID,IPH_BOOLEAN,IPH_HWND,IPH_HMODULE,IPH_PSZ,PIPH_"
                 "ACTION)",
                 2, "");
  return 0;
}
