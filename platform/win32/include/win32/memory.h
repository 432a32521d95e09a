// Memory shared through file mappings. Only mappings of the paging file
// (INVALID_HANDLE_VALUE) exist; named ones are shared between the processes
// of one user within the namespace given by ORX_OBJECT_NAMESPACE and last
// while any process holds a handle or a view.
#pragma once

#include "win32/base.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

// A new mapping starts zero-filled; an existing one of that name is opened
// (its size kept) with the last error ERROR_ALREADY_EXISTS.
WINBASEAPI HANDLE WINAPI CreateFileMappingA(
    HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
    DWORD maximum_size_high, DWORD maximum_size_low, LPCSTR name);
WINBASEAPI HANDLE WINAPI OpenFileMappingA(DWORD access, BOOL inherit,
                                          LPCSTR name);
// A length of 0 maps from the offset to the end of the mapping.
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access,
                                       DWORD offset_high, DWORD offset_low,
                                       SIZE_T length);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID base_address);

#define MEM_COMMIT 0x00001000u
#define MEM_MAPPED 0x00040000u

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

// Describes the pages of a view from the page holding `address` to the
// view's end. Only views of mappings are known: any other address answers 0
// with ERROR_INVALID_PARAMETER.
WINBASEAPI SIZE_T WINAPI VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer,
                                      SIZE_T length);
