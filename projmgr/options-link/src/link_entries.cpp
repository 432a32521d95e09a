// The two entry points of ORXVLOPT, the options query and the resource library.
#include "link_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <iframe.hpp>

#include <cstring>

namespace orxvlopt {

namespace {
// Holds the resource library the whole module reads its texts from, and runs the options query
// behind the exported functions. The query brings the caller's buffer to the current block form,
// lets the notebook edit it in place and reports the block's length. The target query is only
// forwarded from here. Every exported call makes its own utility object, so the resource library
// is the state shared between calls. loadResourceLibrary has to succeed before texts are asked
// for.
orxvopt::KeptLibrary resources;
} // namespace

// A reference to the holder's own pointer, not a second owner. It has to stay below resources,
// which is then initialised first.
std::unique_ptr<IDynamicLinkLibrary> &pResLib = resources.library;

bool loadResourceLibrary() { return resources.load("ORXVLORC"); }

IString resourceText(unsigned long id) { return resources.text(id); }

void showMessage(IWindow *owner, unsigned long title, const IString &text) {
  orxvopt::showMessageBox(owner, resourceText(title), text);
}

IWindow *PhActOptionsUtil::GetWindowPtrFmHWND(IPH_HWND hwnd) {
  return orxvopt::windowPtrFromHandle(hwnd);
}

// Returns 0 when the window ran, 87 for a null ppOptions, and 8 when the resource library, the
// memory or the window fails.
unsigned long PhActOptionsUtil::PhOptsQueryOptions(IPH_HWND hwnd, IPH_HMODULE, IPH_PSZ,
                                                   IPH_PSZ title, PIPH_ACTION,
                                                   IPH_ULONG useDefaults, IPH_PULONG length,
                                                   void **ppOptions, PIPH_REALLOC realloc,
                                                   IPH_BOOLEAN) {
  if (!loadResourceLibrary())
    return 8;
  if (ppOptions == nullptr)
    return 87;
  pOwnerWindow = orxvopt::ownerOf(hwnd);
  pDefaultOptions = &stDefaultOptions;
  SetDefaultOptions(pDefaultOptions, pOwnerWindow);

  // With useDefaults equal to 1 the block handed in is not examined at all, so its content may be
  // anything.
  const Accept kind = useDefaults == 1 ? Accept::foreign : acceptance(*ppOptions, *length);
  if (kind != Accept::current) {
    // A buffer that is long enough is reused only when defaults were asked for or the block is a
    // shortCurrent one; a length of 0 always leads to realloc.
    const bool grow =
        kind == Accept::old || (useDefaults != 1 && kind == Accept::foreign) || *length < kLinkSize;
    if (kind == Accept::old) {
      // The old block is saved before realloc, which cuts its 6200 bytes down to 5192 and would
      // lose the tail of szLinkOptions.
      std::memcpy(&stOldOptions, *ppOptions, kOldSize);
      pOldOptions = &stOldOptions;
    }
    if (grow) {
      *ppOptions = realloc(*ppOptions, kLinkSize);
      if (*ppOptions == nullptr) {
        ShowMemErrMsg(pOwnerWindow);
        return 8;
      }
    }
    auto *block = static_cast<COBOL_OPTIONS *>(*ppOptions);
    // Defaults go in first, so MapOptions starts from a fully filled block.
    std::memcpy(block, &stDefaultOptions, kLinkSize);
    if (kind == Accept::old)
      MapOptions(block, pOldOptions);
  }
  auto *block = static_cast<COBOL_OPTIONS *>(*ppOptions);
  unsigned long result = 0;
  try {
    PhOptsOptionsDialog frame(pDefaultOptions, block, title, pOwnerWindow);
    // The marker says that the geometry members hold a real place. With it, lX 100 and lWidth 400
    // give a right edge of 500. Without it the window keeps its default place, and the marker is
    // set for the next opening; "XY" and its NUL fill the three bytes exactly.
    if (fieldText(block->szPosMarker) == "XY")
      frame.moveSizeTo(IRectangle(IPoint(block->lX, block->lY),
                                  IPoint(block->lX + block->lWidth, block->lY + block->lHeight)));
    else
      std::memcpy(block->szPosMarker, "XY", 3);
    if (pOwnerWindow == IWindow::desktopWindow())
      frame.show();
    else
      frame.showModally();
  } catch (const IException &error) {
    showMessage(pOwnerWindow, 412, IString(error.text()));
    // The length is still reported after a failed window, because the buffer already holds a
    // complete block by then.
    result = 8;
  }
  *length = kLinkSize;
  return result;
}

} // namespace orxvlopt

// Keeps a symbol visible to callers even where the library is built with hidden visibility.
#define ORXVLOPT_EXPORT __attribute__((visibility("default")))

extern "C" {

// C linkage gives the plain name that callers look up.
ORXVLOPT_EXPORT IPH_ULONG IPHQUERYLINKOPTIONS(IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                              IPH_PSZ title, PIPH_ACTION action,
                                              IPH_ULONG useDefaults, IPH_PULONG length,
                                              IPH_PVOID *ppOptions, PIPH_REALLOC realloc,
                                              IPH_BOOLEAN fileScope) {
  // The object carries two current blocks and one old one, over 16000 bytes, which the heap
  // allocation keeps off the caller's stack.
  auto util = std::make_unique<orxvlopt::PhActOptionsUtil>();
  return static_cast<IPH_ULONG>(util->PhOptsQueryOptions(
      hwnd, module, project, title, action, useDefaults, length, ppOptions, realloc, fileScope));
}

// Same pattern as the options query: a fresh object per call, with the untyped options pointer
// cast to the block type. The cast checks nothing; acceptance decides later what the bytes are.
ORXVLOPT_EXPORT IPH_ULONG IPHQUERYLINKTARGET(IPH_PVOID *token, IPH_HWND hwnd, IPH_HMODULE module,
                                             IPH_PSZ project, IPH_PSZ project2, PIPH_ACTION action,
                                             IPH_ULONG optionsLength, IPH_PVOID options,
                                             IPH_ULONG bufferSize, IPH_PSZ *buffer, IPH_ULONG size2,
                                             IPH_PSZ *buffer2, LIST_OF_SOURCE *sources,
                                             LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends,
                                             IPH_REALLOC *realloc, PLH_PRT_STATUS *status,
                                             IPH_BOOLEAN fileScope) {
  auto util = std::make_unique<orxvlopt::PhActOptionsUtil>();
  return static_cast<IPH_ULONG>(util->PhOptsQueryTarget(
      token, hwnd, module, project, project2, action, optionsLength,
      static_cast<orxvlopt::COBOL_OPTIONS *>(options), bufferSize, buffer, size2, buffer2, sources,
      targets, depends, realloc, status, fileScope));
}
}
