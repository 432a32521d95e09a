// The Orlop build engine: its graph of action and file tokens, the lists it
// shares with the DezoViru front ends, its walks and checks.
#pragma once

#include <iph_plain_exports.hpp>
#include <iphmeta.hpp>
#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>
#include <set>

class IPHMMake;

// Kinds of action (vatActionType), one bit each.
enum : IPH_ULONG {
  ORLOP_KIND_COMPILER = 1,    // "C++ Compiler"
  ORLOP_KIND_IMPORT_LIB = 2,  // "Import Lib (from def)"
  ORLOP_KIND_LINKER = 4,      // "Linker"
  ORLOP_KIND_MAKE_DEF = 8,    // "Make Def file"
  ORLOP_KIND_MAKE_EXP = 16,   // "Make Exp file"
  ORLOP_KIND_STATIC_LIB = 32, // "Build Static Library"
  ORLOP_KIND_OTHER = 64
};

// Type lists: project form "A;B;", token form "A\0B\0\0".
typedef struct _ORLOP_IPH_ACTION {
  char *pszActionName;
  char *pszActionTitle;
  char *pszCommand;
  char *pszPrjSrcMask;
  char *pszPrjSrcAltMask; // compiler only: sources and "LinkerInBase"
  char *pszPrjTgtMask;
  char *pszPrjTgtAltMask; // compiler only: targets and "LinkerOut"
  char *pszTokSrcMask;
  char *pszTokSrcAltMask;
  char *pszTokTgtMask;
  char *pszTokTgtAltMask;
  IPH_ULONG vatActionType;
} ORLOP_IPH_ACTION;

struct _ORLOP_ACTION_TOKEN;

typedef struct _ORLOP_ACTIONS_LIST {
  ORLOP_IPH_ACTION *pAction;
  _ORLOP_ACTION_TOKEN *pActTok; // null until the graph reaches the action
  _ORLOP_ACTIONS_LIST *pNext;
  IPH_BOOLEAN bUsed;
} ORLOP_ACTIONS_LIST;

typedef struct _ORLOP_FILENAMES_LIST {
  UI_FILENAME *pFile;
  _ORLOP_FILENAMES_LIST *pNext;
  IPH_BOOLEAN bUsed; // project list: the file went to a file token
} ORLOP_FILENAMES_LIST;

typedef struct _ORLOP_FILE_TOKEN {
  char *Mask; // points into the creating action's token-form list
  IPH_BOOLEAN fStartOfLink;
  IPH_BOOLEAN fEndOfLink;
  uint32_t FilesNum;
  ORLOP_FILENAMES_LIST *lFiles; // newest first
  uint32_t SActTokNum;
  _ORLOP_ACTION_TOKEN **apSActTok; // producers
  uint32_t TActTokNum;
  _ORLOP_ACTION_TOKEN **apTActTok; // consumers
  IPH_BOOLEAN fTokenProcessed;
  _ORLOP_ACTION_TOKEN *pRecursivePast;
} ORLOP_FILE_TOKEN;

struct _ORLOP_DETAIL;

typedef struct _ORLOP_ACTION_TOKEN {
  ORLOP_IPH_ACTION *pAction;
  IPH_BOOLEAN fActiveLink;
  IPH_BOOLEAN fEmitsLinkedFile;
  _ORLOP_DETAIL *pDetail; // newest first
  uint32_t SFileTokNum;
  ORLOP_FILE_TOKEN **apSFileTok;
  uint32_t TFileTokNum;
  ORLOP_FILE_TOKEN **apTFileTok;
  IPH_BOOLEAN fTokenProcessed;
  ORLOP_FILE_TOKEN *pRecursivePast; // ORLOP_ROOT_PAST at the root of a walk
} ORLOP_ACTION_TOKEN;

// The entry of a walk's root: no token.
#define ORLOP_ROOT_PAST (reinterpret_cast<ORLOP_FILE_TOKEN *>(uintptr_t{1}))

// One answer of an action's options library for a group of sources.
typedef struct _ORLOP_DETAIL {
  LIST_OF_TARGET *pstTargetList;
  LIST_OF_SOURCE *pstSourceList;
  LIST_OF_DEPEND *pstDependList;
  char *pszCmdLine;
  char *pszSearchPath;
  char *pszLiteralSearchPath;
  IPH_ULONG ulMLEInsertPoint;
  IPH_BOOLEAN fDepFile;
  ORLOP_ACTION_TOKEN *pActTok;
  _ORLOP_DETAIL *pNext;
} ORLOP_DETAIL;

struct _ORLOP_INFERENCE_RULES;

// Argument and result of one run.
typedef struct _ORLOP_ARG_RC {
  void *pvData;
  char *pszInsert1;
  char *pszInsert2;
  char *pszInsert3;
  void *pvInsertMem; // plain heap block holding the inserts, or null
  IPH_ULONG ulRC;    // message to report; 0 nothing
  IPH_HANDLE hwndDlg;
  IString *pstrText1;
  IString *pstrText2;
  IString *pstrText3;
  IString *pstrText4;
  _ORLOP_INFERENCE_RULES *pRules;
} ORLOP_ARG_RC;

typedef int (*ORLOP_ACTION_FN)(ORLOP_ACTION_TOKEN *, ORLOP_ARG_RC *);
typedef int (*ORLOP_FILE_FN)(ORLOP_FILE_TOKEN *, ORLOP_ARG_RC *);

// Step codes of a walk.
enum : uint8_t {
  ORLOP_STEP_NONE = 0,
  ORLOP_STEP_SOURCES = 1,
  ORLOP_STEP_TARGETS = 2,
  ORLOP_STEP_SELF = 3
};

typedef struct _ORLOP_ITERATE {
  ORLOP_ACTION_FN pfnAction;
  ORLOP_FILE_FN pfnFile;
  uint8_t bOrder; // bits 0-1 first step, 2-3 second, 4-5 third
  ORLOP_ACTION_FN pfnRecursion;
  ORLOP_ARG_RC *pArgRc;
} ORLOP_ITERATE;

typedef enum {
  VPT_ORLOP_DETAIL = 0,
  VPT_ORLOP_FILENAMES_LIST = 1,
  VPT_ORLOP_FILE_TOKEN = 2,
  VPT_ORLOP_IPH_ACTION = 3,
  VPT_ORLOP_ACTION_TOKEN = 4,
  VPT_ORLOP_ACTIONS_LIST = 5,
  VPT_UI_FILENAME = 6,
  VPT_UI_FILES_LIST = 7
} ORLOP_PRINT_TYPE;

// An answer of the type-equality cache.
class IPHMMakeTypeSetItem {
public:
  IString strType1;
  IString strType2;
  int fEqual = 0;
  bool operator==(const IPHMMakeTypeSetItem &other) const {
    return strType1 == other.strType1 && strType2 == other.strType2;
  }
  bool operator<(const IPHMMakeTypeSetItem &other) const;
};

class IPHOrlop {
public:
  IPHOrlop() = default;

  // One run: graph, checks, fill, records, records file and script. 0 when
  // the makefile was produced, else 8, 95, a message number or the result of
  // an options library or of the writer.
  int orlopMain();

  int makeOrlop(ORLOP_ACTION_TOKEN *root, ORLOP_ACTIONS_LIST *list);
  int addFileToks(ORLOP_ACTION_TOKEN *action, ORLOP_ACTIONS_LIST *list);
  int addActToks(ORLOP_FILE_TOKEN *file, ORLOP_ACTIONS_LIST *list);
  int checkForFileLink(ORLOP_FILE_TOKEN *file);
  int setLink(ORLOP_FILE_TOKEN *input, ORLOP_FILE_TOKEN *output, ORLOP_ACTION_TOKEN *action);
  int IsFileSource(ORLOP_ACTION_TOKEN *action, ORLOP_FILE_TOKEN *file);
  int IsFileTarget(ORLOP_ACTION_TOKEN *action, ORLOP_FILE_TOKEN *file);
  // 1 when the types (names or project-form lists) match for linking.
  int typesAreEqual(IString type1, IString type2);

  IPH_HANDLE hwndDlg = nullptr;
  ORLOP_FILENAMES_LIST *pFilesList = nullptr;
  ORLOP_ACTIONS_LIST *pActionsList = nullptr;
  IPHMMake *pMMake = nullptr;
  std::set<IPHMMakeTypeSetItem> typeSet;
};

// The action's source or target types, project form when PROJECTFORM is set;
// a compiler's alternative lists unless a Linker action is selected.
char *OrlopUtil_GetSrcMask(ORLOP_IPH_ACTION *action, bool projectForm);
char *OrlopUtil_GetTgtMask(ORLOP_IPH_ACTION *action, bool projectForm);

// Walks the graph from the first entry's token; 0 or the first non-zero result.
int OrlopUtil_Iterate(ORLOP_ACTIONS_LIST *list, uint8_t first, uint8_t second, uint8_t third,
                      ORLOP_ACTION_FN action, ORLOP_FILE_FN file, ORLOP_ARG_RC *record);
int ResetIterationFlags(ORLOP_ACTIONS_LIST *list, ORLOP_ARG_RC *record);
int IterateOverAction(ORLOP_ACTION_TOKEN *action, ORLOP_ITERATE *walk, ORLOP_FILE_TOKEN *from);
int IterateOverFile(ORLOP_FILE_TOKEN *file, ORLOP_ITERATE *walk, ORLOP_ACTION_TOKEN *from);
// 0, 95 (stop), 17391 (loop refused) or 17402 (an action without token).
int OrlopUtil_CheckLoops(ORLOP_ACTIONS_LIST *list, ORLOP_ARG_RC *record);
int OrlopChk_RecurseChk(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
int OrlopChk_FixLinks(ORLOP_FILE_TOKEN *file, ORLOP_ARG_RC *record);
int OrlopChk_Action(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
int CheckAllDependencies(ORLOP_ARG_RC *record, ORLOP_DETAIL *first, const char *path);

void OrlopUtil_PrintTitle(ORLOP_PRINT_TYPE type, const IString &prefix);
// Writes the record and everything nested in it to standard output.
void OrlopUtil_Print(ORLOP_PRINT_TYPE type, const void *record, IString prefix);

extern "C" {
// The project and the front end of the running engine.
extern char longProjectName[1020];
extern IPHMMake *bw;
}

// Filling the tokens: the walk functions, their helpers and the services of
// options libraries.
int OrlopFill_File(ORLOP_FILE_TOKEN *file, ORLOP_ARG_RC *record);
// The files the last run made (its records' targets, in full with "/"): the fill takes such a
// file of a type an action makes only when an action makes it again, so that an object whose
// source is gone is not linked.
void OrlopFill_SetMadeBefore(std::set<std::string> files);
// After the fill: removes each file the last run made, for the input of a further action, that
// no action makes now (an object whose source was removed or renamed), with its list of headers.
void OrlopFill_RemoveStale(ORLOP_ACTIONS_LIST *list);
int OrlopFill_Action(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
// 0, 8, 17401 (no target type fits) or 17404 (only a linker's type fits).
int AddTargetFile(ORLOP_ACTION_TOKEN *action, const char *path);
void mSetFilePath(UI_FILENAME *file, const char *path);
// Replaces both lists by the engine's copies with meta names expanded,
// targets qualified and quotes removed; 0, 8 or the expansion's result.
int ExpandMetaStrings(IPH_HANDLE hwnd, IString &scratch, LIST_OF_SOURCE *sources,
                      LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends);
// ".\NAME" in BUFFER (1024 bytes) for a name without a directory, else NAME.
const char *QualifyTarget(const char *name, char *buffer);
char *OrlopUtil_NixQuotes(char *text);

extern "C" {
// The buffers of the running query; null outside a query.
extern char *orlopfill_pszCmdLine;
extern LIST_OF_TARGET *orlopfill_pstTargetList;
extern LIST_OF_DEPEND *orlopfill_pstDependList;
extern char *orlopfill_pszSearchPath;
extern TOOL_INFO orlopfill_toolInfo;
extern IPH_HANDLE OrlopFill_hwndDlg;
// Grows one of the running query's buffers; null for any other block.
void *LocalRealloc(void *block, IPH_ULONG size);
// Status line 2 of the running engine's front end.
void LocalPrintStatus(const char *text);
}
