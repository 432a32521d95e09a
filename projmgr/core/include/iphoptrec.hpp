// Records that cross to options libraries and the build engine's file
// records: a file path, the front end's file array element and the target
// and dependency lists.
#pragma once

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
// bytes (head, names area and one byte more).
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

// An action's options library between its target query and its termination.
typedef struct _TOOL_INFO {
  IPH_ULONG ulToolId;
  IPH_HANDLE hmodOptionsDll; // 0 when none is loaded
  IPH_PVOID pvInstance;
} TOOL_INFO;
