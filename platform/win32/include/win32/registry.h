// The registry, kept as a file tree in the configuration folder
// ($ORX_CONFIG_DIR, else ~/.config/orx): each key is a folder under
// "registry/<root name>/", its values a file "values" in it, replaced whole
// (written aside and renamed) under a lock, so readers in other processes
// see either the old or the new values. Key and value names match without
// regard to case. Every call answers an error code (ERROR_SUCCESS = 0).
#pragma once

#include "win32/base.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
// Performance data: its values are kept in the tree like any key's (tests
// write the blocks there).
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)

typedef DWORD REGSAM;
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

WINBASEAPI LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved,
                                       LPSTR key_class, DWORD options,
                                       REGSAM access,
                                       LPSECURITY_ATTRIBUTES security,
                                       PHKEY result, LPDWORD disposition);
// A missing key answers ERROR_FILE_NOT_FOUND.
WINBASEAPI LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options,
                                     REGSAM access, PHKEY result);
WINBASEAPI LONG WINAPI RegCloseKey(HKEY key);
// NAME NULL or "" is the key's default value.
WINBASEAPI LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved,
                                      DWORD type, const BYTE *data, DWORD size);
// DATA NULL answers the size; a DATA too small answers ERROR_MORE_DATA with
// the size needed; a missing value ERROR_FILE_NOT_FOUND.
WINBASEAPI LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved,
                                        LPDWORD type, LPBYTE data,
                                        LPDWORD size);
WINBASEAPI LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name);
// Only a key without sub-keys is deleted (ERROR_ACCESS_DENIED otherwise).
WINBASEAPI LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR sub_key);

// Profiles (INI files) are real files. A file name without a folder part is
// looked for in the configuration folder; the profile calls without "Private"
// use "WIN.INI" there. Section and key names match without regard to case.
// Writes change only the lines concerned, so comments and the order of a
// file edited by hand stay; the file is replaced whole (written aside and
// renamed) under a lock on its folder, safe across processes. Keys, values
// and sections holding line breaks are refused (ERROR_INVALID_PARAMETER).
//
// SECTION NULL lists the section names, KEY NULL the keys of SECTION, each
// ended by a NUL, the list by a second NUL. A value or list cut to the buffer
// answers SIZE - 1 (value) or SIZE - 2 (list).
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key,
                                                 LPCSTR default_value,
                                                 LPSTR buffer, DWORD size,
                                                 LPCSTR file);
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key,
                                             INT default_value, LPCSTR file);
// KEY NULL deletes the section, VALUE NULL the key.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key,
                                                  LPCSTR value, LPCSTR file);
// Replaces the keys of SECTION with the "key=value" strings of DATA (each
// ended by a NUL, the list by a second NUL); DATA NULL deletes the section.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR data,
                                                   LPCSTR file);
WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key,
                                          LPCSTR default_value, LPSTR buffer,
                                          DWORD size);
WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key,
                                      INT default_value);
WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key,
                                           LPCSTR value);
WINBASEAPI BOOL WINAPI WriteProfileSectionA(LPCSTR section, LPCSTR data);
