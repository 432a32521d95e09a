// The link-options library's per-call utility object.
#pragma once

#include "link_options.hpp"

#include <iph_plain_exports.hpp>
#include <options_common.hpp>

#include <idll.hpp>
#include <istring.hpp>

#include <memory>
#include <set>
#include <string>
#include <string_view>

// Declares the object that carries one call of the link-options library, together with the
// resource functions shared by its files. Both queries load the resource library, find the owner
// window and fill the default block, in that order, before they look at the caller's options. The
// blocks and pointers they work with are members, so the helpers depend on what the running query
// has already stored.
class IWindow;

namespace orxvlopt {

using orxvopt::fieldText;
using orxvopt::PLH_QT_FILE_DISCARD;
using orxvopt::PLH_QT_FILE_USED;
using orxvopt::SOURCE_MASK_LIST;
using orxvopt::stripped;

// ORXVLORC, opened by every entry call.
extern std::unique_ptr<IDynamicLinkLibrary> &pResLib;
bool loadResourceLibrary();
// Reads from the library opened by loadResourceLibrary, which has to be called first.
IString resourceText(unsigned long id);
void showMessage(IWindow *owner, unsigned long title, const IString &text);

// Made anew for each exported call, so nothing stored here lasts from one query to the next. The
// pointers among its members refer to its own blocks or to things the caller owns; it frees none
// of them.
class PhActOptionsUtil {
public:
  PhActOptionsUtil() = default;

  // Edits *ppOptions in place and may replace the pointer through realloc. On return from the
  // window *length is the current block size.
  unsigned long PhOptsQueryOptions(IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                   IPH_PSZ title, PIPH_ACTION action, IPH_ULONG useDefaults,
                                   IPH_PULONG length, void **ppOptions, PIPH_REALLOC realloc,
                                   IPH_BOOLEAN fileScope);
  unsigned long PhOptsQueryTarget(void **token, IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                  IPH_PSZ project2, PIPH_ACTION action, IPH_ULONG optionsLength,
                                  COBOL_OPTIONS *options, IPH_ULONG bufferSize, IPH_PSZ *buffer,
                                  IPH_ULONG size2, IPH_PSZ *buffer2, LIST_OF_SOURCE *sources,
                                  LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends,
                                  IPH_REALLOC *realloc, PLH_PRT_STATUS *status,
                                  IPH_BOOLEAN fileScope);
  static IWindow *GetWindowPtrFmHWND(IPH_HWND hwnd);

  // Must run before stDefaultOptions is copied or shown. The owner may be null.
  void SetDefaultOptions(COBOL_OPTIONS *block, IWindow *owner);
  void SetDefaultsFromHeader(COBOL_OPTIONS *block);
  // Callers fill the block with the defaults beforehand.
  int MapOptions(COBOL_OPTIONS *block, const OLD_COBOL_OPTIONS *old);
  int ShowMemErrMsg(IWindow *owner);
  void getPlexhallDLL() {}
  void freePlexhallDLL() {}

  // What a block handed in is: the current form, an old one, or neither.
  enum class Accept { current, shortCurrent, old, foreign };
  // Both queries replace a shortCurrent block with the defaults, as they do a foreign one; only an
  // old block has its values carried over.
  static Accept acceptance(const void *block, IPH_ULONG length);

  unsigned long CheckCmdLineBuffer(const COBOL_OPTIONS *block, const COBOL_OPTIONS *defaults,
                                   IPH_REALLOC *realloc, IWindow *owner, IPH_PSZ *buffer,
                                   IPH_ULONG bufferSize);
  // Depends on bFileScope as well as on the block, so the same block gives different text for file
  // and project scope.
  std::string parameterString(const COBOL_OPTIONS &block) const;
  IString ReadDEFFile(const IString &fileName, IWindow *owner);
  IString ReadProjectInfo();
  static IString GetUnqualifyFileName(IString name);
  static IString GetFileExtension(IString name);
  static IString GetFileName(IString name);
  static IString GetPath(IString name);
  static IString GetDefaultSourceMask(_IPH_ACTION *action);
  void SetDefaultSourceMask(SOURCE_MASK_LIST &masks);
  int IsInSourceMask(const SOURCE_MASK_LIST &masks, IPH_PSZ project, const IString &file,
                     const IString &path, IWindow *owner);
  static int DoesPercentAZExit(const IString &text);

  _IPH_ACTION *pAction = nullptr;
  COBOL_OPTIONS stDefaultOptions{};
  // Null until a query points it at stDefaultOptions.
  COBOL_OPTIONS *pDefaultOptions = nullptr;
  // The target query's own block, used when the caller's is not in the current form.
  COBOL_OPTIONS stWorkOptions{};
  OLD_COBOL_OPTIONS stOldOptions{};
  // Stays null unless the call met a block in the old form.
  OLD_COBOL_OPTIONS *pOldOptions = nullptr;
  IPH_BOOLEAN bFileScope = 0;
  // Set by the target query only, and read when a definition file has no full path.
  IString sProjectFile;
  IString sProjectEntry;
  IWindow *pOwnerWindow = nullptr;
};

} // namespace orxvlopt
