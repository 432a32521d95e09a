// What options libraries and the build engine share with the project
// manager: the action record, the file, target and dependency records, the
// callbacks, the three entry points of an options library and the plain
// exports. Options libraries include this header. Records hold native
// pointers in the field order of the interface.
#pragma once

#include <iphmeta.hpp>
#include <iphtypes.hpp>

#include <cstdint>

// A file path: the full name and the length of its directory part.
typedef struct _UI_FILENAME {
  char szFilePathName[1020];
  IPH_ULONG ulFileNameOffset; // characters before the file name
} UI_FILENAME, *PUI_FILENAME;

// An element of the front end's array of project files.
typedef struct _UIFILES_LIST {
  UI_FILENAME File;
  IPH_BOOLEAN fInserted;
  IPH_BOOLEAN fFileValidForAType;
} UI_FILES_LIST, UIFILES_LIST, *PUIFILES_LIST;

// Names one after another, each ended by NUL; a list takes ulBufferSize + 9
// bytes (head, names area and one byte more). Packed: a result block holds
// its lists at any byte offset, right after the texts before them.
#pragma pack(push, 1)
typedef struct _LIST_OF_TARGET {
  IPH_ULONG ulNumOfEntries;
  IPH_ULONG ulBufferSize;
  char cBuffer[1];
} LIST_OF_TARGET;

typedef struct _LIST_OF_DEPEND {
  IPH_ULONG ulNumOfEntries;
  IPH_ULONG ulBufferSize;
  char cBuffer[1];
} LIST_OF_DEPEND;
#pragma pack(pop)
static_assert(sizeof(LIST_OF_TARGET) == 9 && sizeof(LIST_OF_DEPEND) == 9);

// An action's options library between its target query and its termination.
typedef struct _TOOL_INFO {
  IPH_ULONG ulToolId;
  IPH_HANDLE hmodOptionsDll; // 0 when none is loaded
  IPH_PVOID pvInstance;
} TOOL_INFO;

typedef void *IPH_HWND;
typedef void *IPH_HMODULE;

// An action as an options library sees it. Every string is non-null.
typedef struct _IPH_ACTION {
  IPH_PSZ pszName;
  IPH_PSZ pszReserved1;
  IPH_PSZ pszProgram;
  IPH_PSZ pszSrcTypes; // source type names, one per line; empty for project actions
  IPH_PSZ pszTgtTypes;
  IPH_PSZ pszOptionsDll;
  IPH_PSZ pszEntryPoint;
  IPH_PSZ pszHelpCmd;
  IPH_PSZ pszHelpTopic;
  uint8_t bReserved1;
  uint8_t bScope; // 1 project action, 2 file action
  uint8_t bReserved2;
  uint8_t bRunMode; // 3 monitored, 1, 2 window, 255 other
  IPH_PSZ pszReserved2;
  IPH_PSZ pszReserved3;
  IPH_PSZ pszReserved4;
  uint8_t bReserved3;
  char chAccelerator;
  IPH_PSZ pszReserved5;
  IPH_PSZ pszReserved6;
  IPH_ULONG ulReserved1;
  IPH_ULONG ulReserved2;
  IPH_ULONG ulReserved3;
  uint16_t usReserved; // 50
  uint8_t abReserved[8];
} IPH_ACTION, *PIPH_ACTION;

extern "C" {
// Moves or grows BLOCK to SIZE bytes keeping its contents (a null block
// allocates); null when the memory cannot be had, the old block then stays.
typedef IPH_PVOID IPH_REALLOC(IPH_PVOID block, IPH_ULONG size);
typedef IPH_REALLOC *PIPH_REALLOC;
// A status line from a library; no caller supplies one.
typedef void PLH_PRT_STATUS(IPH_PSZ text);

// "IPHQUERY<entryPoint>OPTIONS": shows and edits the option block.
typedef IPH_ULONG IPH_OPTIONS_ENTRY(IPH_HWND hwndOwner, IPH_HMODULE hmodOptionsDll,
                                    IPH_PSZ pszProjectFile, IPH_PSZ pszTitle, PIPH_ACTION pAction,
                                    IPH_ULONG fUseDefaults, IPH_PULONG pulOptionSize,
                                    IPH_PVOID *ppOptions, PIPH_REALLOC pfnRealloc,
                                    IPH_BOOLEAN fFileScope);
// "IPHQUERY<entryPoint>TARGET": the parameters, targets, dependencies and
// search path of the action over the sources.
typedef IPH_ULONG
IPH_TARGET_ENTRY(IPH_PVOID *ppvInstance, IPH_HWND hwnd, IPH_HMODULE hmodOptionsDll,
                 IPH_PSZ pszProjectFile, IPH_PSZ pszProjectName, PIPH_ACTION pAction,
                 IPH_ULONG ulOptionSize, IPH_PVOID pOptions, IPH_ULONG ulCmdLineSize,
                 IPH_PSZ *ppszCmdLine, IPH_ULONG ulSearchPathSize, IPH_PSZ *ppszSearchPath,
                 LIST_OF_SOURCE *pstSourceObjects, LIST_OF_TARGET **ppstTargetObjects,
                 LIST_OF_DEPEND **ppstDependObjects, IPH_REALLOC *pfnRealloc,
                 PLH_PRT_STATUS *pfnStatus, IPH_BOOLEAN fFileScope);
// "PLH<entryPoint>TERMINATE": releases what the target call kept.
typedef IPH_ULONG IPH_TERMINATE_ENTRY(IPH_PVOID pvInstance, IPH_BOOLEAN fReserved, IPH_HWND hwnd,
                                      IPH_HMODULE hmodOptionsDll, IPH_PSZ pszProject,
                                      PIPH_ACTION pAction);

// The plain exports of ORXWDLL1. Codes: 0 success (yes), 1 no, 31 failed,
// 87 an argument missing; IphQueryTarget also passes on a library's code.
IPH_ULONG IphGetOption(IPH_PSZ pszProject, IPH_PSZ pszToolName, IPH_BOOLEAN fProjectScope,
                       IPH_ULONG *pulOptionSize, IPH_PVOID *ppOptionData, IPH_ULONG *pulDate,
                       IPH_ULONG *pulTime);
void IphFreeMemory(IPH_PVOID block);
IPH_ULONG IphQueryTarget(IPH_PSZ pszProject, IPH_PSZ pszUnused, IPH_PSZ pszToolName,
                         TOOL_INFO *pToolInfo, IPH_ULONG ulOptionSize, void **ppvOptions,
                         IPH_ULONG ulCmdLineSize, IPH_PSZ *ppszCmdLine, IPH_ULONG ulSearchPathSize,
                         IPH_PSZ *ppszSearchPath, LIST_OF_SOURCE *pstSourceObjects,
                         LIST_OF_TARGET **ppstTargetObjects, LIST_OF_DEPEND **ppstDependObjects);
IPH_PVOID OptBuffRealloc(IPH_PVOID block, IPH_ULONG size);
IPH_ULONG IphTerminate(IPH_PSZ pszProject, IPH_PSZ pszToolName, TOOL_INFO *pToolInfo);
IPH_ULONG IphMasksEqual(const char *pszProject, const char *pszType1, const char *pszType2);
IPH_ULONG IphQueryObject(const char *pszProject, const char *pszTypeName, const char *pszObjectName,
                         const char *pszObjectPath);
IPH_ULONG IphFilesInTypes(const char *pszProject, const char *pszTypes, PUIFILES_LIST pFiles,
                          IPH_ULONG ulFileCount);
}
