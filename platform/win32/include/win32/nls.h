// Code pages and locale identifiers.
//
// The code pages follow the environment's locale: LC_ALL, else LC_CTYPE,
// else LANG ("ll_CC.codeset"): UTF-8 is 65001, ISO-8859-1 1252, SJIS 932,
// and so on; a name without a codeset takes its language's usual Windows
// page; "C" and "POSIX" are 1252. The language identifiers come from LC_ALL,
// else LC_MESSAGES, else LANG (de_DE 0x0407, en_US 0x0409, a bare language
// its default country); "C", "POSIX" and unknown names give 0x0409. Nothing
// here changes the process locale.
#pragma once

#include "win32/base.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2
struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
};
typedef CPINFO *LPCPINFO;

WINBASEAPI UINT WINAPI GetACP(void);
WINBASEAPI UINT WINAPI GetOEMCP(void);
WINBASEAPI BOOL WINAPI GetCPInfo(UINT code_page, LPCPINFO info);
// Lead bytes of the double-byte pages 932, 936, 949 and 950.
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE byte);
WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT code_page, BYTE byte);

// Conversions through iconv. A LENGTH of -1 includes the NUL; a target size
// of 0 answers the size needed. A byte that is no character becomes U+FFFD
// (or fails with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS); a
// character the code page lacks becomes the default character ('?').
WINBASEAPI int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags,
                                          LPCSTR source, int length,
                                          LPWSTR target, int size);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags,
                                          LPCWSTR source, int length,
                                          LPSTR target, int size,
                                          LPCSTR default_char,
                                          LPBOOL used_default);

#define LANG_NEUTRAL_SUBLANG_DEFAULT 0x0400
WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void);
WINBASEAPI LANGID WINAPI GetSystemDefaultLangID(void);
WINBASEAPI LCID WINAPI GetUserDefaultLCID(void);
WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void);
