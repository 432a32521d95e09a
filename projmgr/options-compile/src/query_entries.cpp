// The two entry points of ORXVCOPT and the queries behind them.
#include "options_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <cstring>
#include <memory>

namespace orxvcopt {

namespace {
// Shared by every query in the process, unlike the utility object, which is made anew for each
// call.
orxvopt::KeptLibrary resources;
} // namespace

// An alias of the holder's own pointer and not a second owner: resetting it takes the library away
// from resourceText too.
std::unique_ptr<IDynamicLinkLibrary> &pResLib = resources.library;

// Has to succeed before texts are fetched, so both queries return 8 when it does not.
bool loadResourceLibrary() { return resources.load("ORXVCORC"); }

IString resourceText(unsigned long id) { return resources.text(id); }

void showMessage(IWindow *owner, unsigned long title, const IString &text) {
  orxvopt::showMessageBox(owner, resourceText(title), text);
}

IWindow *PhActOptionsUtil::GetWindowPtrFmHWND(IPH_HWND hwnd) {
  return orxvopt::windowPtrFromHandle(hwnd);
}

// Prepares defaults and a full-size block, then lets the dialog edit that block in place. Returns
// 0 when the dialog ran, 8 when the resource library, memory or the dialog failed, and 87 when
// there is no place for the block pointer.
unsigned long PhActOptionsUtil::PhOptsQueryOptions(IPH_HWND hwnd, IPH_HMODULE, IPH_PSZ project,
                                                   IPH_PSZ title, PIPH_ACTION, IPH_ULONG newBlock,
                                                   IPH_PULONG length, COBOL_OPTIONS **ppOptions,
                                                   PIPH_REALLOC realloc, IPH_BOOLEAN) {
  if (!loadResourceLibrary())
    return 8;
  if (ppOptions == nullptr)
    return 87;
  sProject = IString(project != nullptr ? project : "");
  pOwnerWindow = orxvopt::ownerOf(hwnd);
  // The returned path is not used here; what remains is the message the user sees when the project
  // cannot be read. It relies on the two members set just above.
  GetProjectTarget();
  pDefaultOptions = &stDefaultOptions;
  // Must come before the copy below, which takes a fresh block's contents from stDefaultOptions.
  SetDefaultOptions(pDefaultOptions, pOwnerWindow);
  // A stored block shorter than the layout is grown and filled like a new
  // one: the dialog reads and writes the whole layout.
  const bool fresh = newBlock == 1 || *ppOptions == nullptr || *length < kOptionsSize;
  if (fresh) {
    // Memory is requested only when the block is missing or too short. With newBlock equal to 1
    // and a long enough block, the same memory is kept and just its contents are replaced.
    if (*ppOptions == nullptr || *length < kOptionsSize) {
      *ppOptions = static_cast<COBOL_OPTIONS *>(realloc(*ppOptions, kOptionsSize));
      if (*ppOptions == nullptr) {
        ShowMemErrMsg(pOwnerWindow);
        return 8;
      }
    }
    // Replaces the whole layout, so values from a shorter stored block are not carried over.
    std::memcpy(*ppOptions, &stDefaultOptions, kOptionsSize);
  }
  COBOL_OPTIONS *block = *ppOptions;
  std::unique_ptr<PhOptsOptionsDialog> dialog;
  try {
    dialog =
        std::make_unique<PhOptsOptionsDialog>(pDefaultOptions, block, title, project, pOwnerWindow);
    // "XY" marks a block that has a stored window position. Without it the four numbers are
    // ignored, the dialog keeps its own placement and the marker is set; the 3 bytes include the
    // terminator.
    if (fieldText(block->szXY) != "XY") {
      std::memcpy(block->szXY, "XY", 3);
    } else {
      // Position and size become two corners: x 100, y 50, width 400 and height 300 give (100,50)
      // and (500,350).
      const int x = static_cast<int>(block->ulX), y = static_cast<int>(block->ulY);
      const IRectangle place(IPoint(x, y), IPoint(x + static_cast<int>(block->ulWidth),
                                                  y + static_cast<int>(block->ulHeight)));
      dialog->moveSizeTo(place);
    }
    if (pOwnerWindow != IWindow::desktopWindow())
      dialog->showModally();
    else
      dialog->show();
  } catch (const IException &error) {
    showMessage(pOwnerWindow, 470, IString(error.text()));
    // The length is reported on this path as well, because the block may already have been
    // enlarged.
    dialog.reset();
    *length = kOptionsSize;
    return 8;
  }
  // Ends the dialog while the blocks it was given still exist.
  dialog.reset();
  *length = kOptionsSize;
  return 0;
}

// Chooses the option block, marks the sources, builds the compiler's parameter string and then
// lists the objects. Each step reads what the earlier ones left in the block, the source entries
// or this object, so the order matters. Any nonzero result ends the query early.
unsigned long PhActOptionsUtil::PhOptsQueryTarget(
    void **, IPH_HWND hwnd, IPH_HMODULE, IPH_PSZ project, IPH_PSZ, PIPH_ACTION action,
    IPH_ULONG optionsLength, COBOL_OPTIONS *options, IPH_ULONG bufferSize, IPH_PSZ *buffer,
    IPH_ULONG, IPH_PSZ *, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
    LIST_OF_DEPEND **depends, IPH_REALLOC *realloc, PLH_PRT_STATUS *, IPH_BOOLEAN fileScope) {
  // Work goes on in local pointers; the caller's are written only at the end, so an early return
  // leaves them as they were.
  LIST_OF_TARGET *targetList = targets != nullptr ? *targets : nullptr;
  LIST_OF_DEPEND *dependList = depends != nullptr ? *depends : nullptr;
  bFileScope = fileScope;
  sProject = IString(project != nullptr ? project : "");
  // Source masks and target types are read from pAction later, so it has to be set before those
  // steps.
  pAction = action;
  pDefaultOptions = &stDefaultOptions;
  if (!loadResourceLibrary())
    return 8;
  pOwnerWindow = orxvopt::ownerOf(hwnd);
  GetProjectTarget();
  SetDefaultOptions(pDefaultOptions, pOwnerWindow);
  COBOL_OPTIONS *block = nullptr;
  // The caller's block is used only if it has the full length and the right signature. Otherwise a
  // copy of the defaults in stWorkOptions takes its place, which lives as long as this object.
  if (options != nullptr && optionsLength >= kOptionsSize &&
      fieldText(options->szSignature) == kSignature) {
    block = options;
  } else {
    std::memcpy(&stWorkOptions, &stDefaultOptions, kOptionsSize);
    block = &stWorkOptions;
  }
  // Set before the sources are classified: with 1, classifySources stops at the first source it
  // takes, and buildTargetList can produce names.
  block->bC = 1;
  classifySources(SetDefaultSourceMask(), sources, *block);
  if (const unsigned long rc =
          CheckCmdLineBuffer(block, pDefaultOptions, realloc, pOwnerWindow, buffer, bufferSize, 0))
    return rc;
  if (targetList != nullptr && buildTargetList(sources, &targetList, *block, realloc) != 0)
    return 8;
  // No dependencies are reported; an existing list is just marked empty.
  if (dependList != nullptr)
    dependList->ulNumOfEntries = 0;
  if (targets != nullptr)
    *targets = targetList;
  if (depends != nullptr)
    *depends = dependList;
  return 0;
}

} // namespace orxvcopt

#define ORXVCOPT_EXPORT __attribute__((visibility("default")))

extern "C" {

ORXVCOPT_EXPORT IPH_ULONG IPHQUERYCOMPILEOPTIONS(IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                                 IPH_PSZ title, PIPH_ACTION action,
                                                 IPH_ULONG newBlock, IPH_PULONG length,
                                                 IPH_PVOID *ppOptions, PIPH_REALLOC realloc,
                                                 IPH_BOOLEAN fileScope) {
  // A new object per call keeps blocks, project name and owner window from leaking into the next
  // query.
  auto util = std::make_unique<orxvcopt::PhActOptionsUtil>();
  return static_cast<IPH_ULONG>(util->PhOptsQueryOptions(
      hwnd, module, project, title, action, newBlock, length,
      reinterpret_cast<orxvcopt::COBOL_OPTIONS **>(ppOptions), realloc, fileScope));
}

ORXVCOPT_EXPORT IPH_ULONG IPHQUERYCOMPILETARGET(IPH_PVOID *token, IPH_HWND hwnd, IPH_HMODULE module,
                                                IPH_PSZ project, IPH_PSZ project2,
                                                PIPH_ACTION action, IPH_ULONG optionsLength,
                                                IPH_PVOID options, IPH_ULONG bufferSize,
                                                IPH_PSZ *buffer, IPH_ULONG size2, IPH_PSZ *buffer2,
                                                LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                                                LIST_OF_DEPEND **depends, IPH_REALLOC *realloc,
                                                PLH_PRT_STATUS *status, IPH_BOOLEAN fileScope) {
  auto util = std::make_unique<orxvcopt::PhActOptionsUtil>();
  auto *block = static_cast<orxvcopt::COBOL_OPTIONS *>(options);
  // The result is held back because bC is set afterwards whatever it says, even if the query ended
  // before its own assignment. A block under 328 bytes is left alone.
  const IPH_ULONG rc = static_cast<IPH_ULONG>(util->PhOptsQueryTarget(
      token, hwnd, module, project, project2, action, optionsLength, block, bufferSize, buffer,
      size2, buffer2, sources, targets, depends, realloc, status, fileScope));
  // The caller's block always learns that each source is compiled on its own.
  if (block != nullptr && optionsLength >= 328)
    block->bC = 1;
  return rc;
}
}
