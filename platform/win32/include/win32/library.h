// Libraries by name.
//
// LoadLibraryA("NAME") and LoadLibraryA("NAME.DLL") (any case) open NAME.so
// from the program's folder, then from the folder of libwin32.so, then from
// the folders of LD_LIBRARY_PATH; a name with a folder part loads from that
// folder only. File names match without regard to case. Where there is no
// NAME.so but a message file NAME.msg, the handle is a message library that
// only FormatMessageA reads (see message.h). Loading one file twice answers
// the same handle.
#pragma once

#include "win32/base.h"

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004u
#define SEM_NOOPENFILEERRORBOX 0x8000u

// Missing library: NULL with ERROR_MOD_NOT_FOUND; a file that is no library
// for this machine: NULL with ERROR_BAD_EXE_FORMAT.
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR name);
// The flags defer symbol binding; otherwise as LoadLibraryA.
WINBASEAPI HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE reserved,
                                         DWORD flags);
// Unloads when the last load is freed. The handle value stays reserved for
// that file, so a later load of it answers the same handle.
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE module);
// Test support: the outstanding loads of MODULE; -1 for no module.
WINBASEAPI int WINAPI OrxModuleLoadCount(HMODULE module);
// Ordinals: a library that numbers its entries exports, under this symbol, a
// null-terminated table of entry names; entry i of it has ordinal i + 1.
#define ORX_ORDINAL_TABLE "OrxOrdinalTable"

// dlsym; a missing entry answers NULL with ERROR_PROC_NOT_FOUND. A name below
// 0x10000 is an ordinal, looked up through the library's ordinal table.
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
// NULL answers the program's handle (never NULL). A name answers a library
// loaded through LoadLibraryA (by file name, with or without ".dll", any case);
// NULL with ERROR_MOD_NOT_FOUND otherwise.
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR name);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, NAME is an address inside the module: the
// program, this library, or a shared library the process has loaded however it was loaded.
// Otherwise NAME is a name as for GetModuleHandleA. The module's load count grows by one
// (FreeLibrary undoes it) unless UNCHANGED_REFCOUNT is given. FALSE with
// ERROR_MOD_NOT_FOUND when no module is found, ERROR_INVALID_PARAMETER without MODULE.
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u
WINBASEAPI BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE *module);
// The file of MODULE (NULL: the program). A name longer than the buffer is
// cut, NUL-terminated, and answers SIZE with ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer,
                                           DWORD size);
// Remembers the mode and answers the previous one; Linux shows no boxes.
WINBASEAPI UINT WINAPI SetErrorMode(UINT mode);

// Strings of a module's string table. The table is the compiled resource
// file ("NAME.res", as llvm-rc writes it) beside the module's file, found by
// the module's name without its extension (any case); NULL stands for the
// program. Characters above 0xFF become '?'. Answers the length copied (cut
// to SIZE - 1, NUL-terminated), or 0 with ERROR_RESOURCE_NAME_NOT_FOUND for a
// missing number and ERROR_RESOURCE_DATA_NOT_FOUND when there is no table.
WINBASEAPI int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

// Raw resources of a module's compiled resource file by numeric TYPE
// (MAKEINTRESOURCEA) and a numeric or text NAME. The data stays valid while
// the process runs; FreeResource does nothing.
typedef struct HRSRC__ *HRSRC;
#ifndef ORX_HGLOBAL_DEFINED
#define ORX_HGLOBAL_DEFINED
typedef HANDLE HGLOBAL;
#endif
WINBASEAPI HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL loaded);
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL loaded);
