// The compile-options library's per-call utility object: the two queries and
// the operations they are made of.
#pragma once

#include "cobol_options.hpp"

#include <iph_plain_exports.hpp>
#include <options_common.hpp>

#include <idll.hpp>
#include <istring.hpp>

#include <memory>
#include <set>
#include <string>
#include <string_view>

class IWindow;
struct _IPHBASEPROJECT;

namespace orxvcopt {

using orxvopt::fieldText;
using orxvopt::PLH_QT_FILE_DISCARD;
using orxvopt::PLH_QT_FILE_USED;
using orxvopt::SOURCE_MASK_LIST;
using orxvopt::stripped;

// The resource library ORXVCORC of the last query; texts are looked up in it by number.
extern std::unique_ptr<IDynamicLinkLibrary> &pResLib;
// Text ID of the resource library, or the empty text when it has none.
IString resourceText(unsigned long id);
// Shows TEXT with the title TITLE (texts of the resource library) owned by OWNER.
void showMessage(IWindow *owner, unsigned long title, const IString &text);

class PhActOptionsUtil {
public:
  PhActOptionsUtil() = default;

  unsigned long PhOptsQueryOptions(IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                   IPH_PSZ title, PIPH_ACTION action, IPH_ULONG newBlock,
                                   IPH_PULONG length, COBOL_OPTIONS **ppOptions,
                                   PIPH_REALLOC realloc, IPH_BOOLEAN fileScope);
  unsigned long PhOptsQueryTarget(void **token, IPH_HWND hwnd, IPH_HMODULE module, IPH_PSZ project,
                                  IPH_PSZ project2, PIPH_ACTION action, IPH_ULONG optionsLength,
                                  COBOL_OPTIONS *options, IPH_ULONG bufferSize, IPH_PSZ *buffer,
                                  IPH_ULONG size2, IPH_PSZ *buffer2, LIST_OF_SOURCE *sources,
                                  LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends,
                                  IPH_REALLOC *realloc, PLH_PRT_STATUS *status,
                                  IPH_BOOLEAN fileScope);
  static IWindow *GetWindowPtrFmHWND(IPH_HWND hwnd);

  // The block and its defaults.
  void SetDefaultOptions(COBOL_OPTIONS *block, IWindow *owner);
  void SetDefaultsFromHeader(COBOL_OPTIONS *block);
  void FreeDefaultOptionsDLL();
  static int is_empty(const char *text);
  static unsigned bin_to_int(unsigned char byte);

  // The compiler's parameter string.
  unsigned long CheckCmdLineBuffer(const COBOL_OPTIONS *block, const COBOL_OPTIONS *defaults,
                                   IPH_REALLOC *realloc, IWindow *owner, IPH_PSZ *buffer,
                                   IPH_ULONG bufferSize, unsigned long unused);
  static int DoesPercentAZExit(const IString &text);
  // The default block, made once.
  static const COBOL_OPTIONS &defaults();
  // The parameter string of BLOCK for this object's scope.
  std::string parameterString(const COBOL_OPTIONS &block) const;
  // TEXT with the database password of BLOCK made unreadable, for traces.
  static std::string maskedForTrace(std::string text, const COBOL_OPTIONS &block);

  // Sources and targets.
  SOURCE_MASK_LIST SetDefaultSourceMask();
  static IString GetDefaultSourceMask(_IPH_ACTION *action);
  int IsInSourceMask(const SOURCE_MASK_LIST &masks, IPH_PSZ project, const IString &file,
                     const IString &path, IWindow *owner);
  static IString GetUnqualifyFileName(IString name);
  static IString GetPath(IString name);
  static IString GetFileExtension(IString name);
  static IString GetFileName(IString name);
  int ShowMemErrMsg(IWindow *owner);
  void getPlexhallDLL() {}
  void freePlexhallDLL() {}
  // Marks the sources the run compiles.
  void classifySources(const SOURCE_MASK_LIST &masks, LIST_OF_SOURCE *sources,
                       const COBOL_OPTIONS &block);
  // Lists the objects of the used sources in *TARGETS; 8 when it cannot be grown.
  unsigned long buildTargetList(LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                                const COBOL_OPTIONS &block, IPH_REALLOC *realloc);

  // The project's target and the options file.
  IString GetProjectTarget();
  IString ReadProjectTarget(_IPHBASEPROJECT *project);
  _IPHBASEPROJECT *ReadProjectInfo() { return nullptr; }
  void FreeProjectInfo(_IPHBASEPROJECT *) {}
  int WriteOptsToFile(IWindow *owner, const IString &fileName, const IString texts[13]);

  _IPH_ACTION *pAction = nullptr;
  COBOL_OPTIONS stDefaultOptions{};
  COBOL_OPTIONS *pDefaultOptions = nullptr;
  COBOL_OPTIONS stWorkOptions{};
  IWindow *pOwnerWindow = nullptr;
  IPH_BOOLEAN bFileScope = 0;
  IString sProject;
};

// Loads ORXVCORC into pResLib; false when it cannot be loaded.
bool loadResourceLibrary();

} // namespace orxvcopt
