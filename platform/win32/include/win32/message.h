// Message texts by number.
//
// A message library on Linux is a text file "NAME.msg": either the file
// LoadLibraryA found for "NAME" (when there is no NAME.so), or the file of
// that name beside a loaded NAME.so (any case). Its lines:
//
//   ; a comment (also "#"); blank lines are skipped
//   <number> <text>        the message of <number> (decimal, or hex with 0x)
//   <blank or tab><text>   a further line of the message above
//
// FormatMessageA answers a message's lines joined by CR LF and ended by
// CR LF, as a message table gives them, unless the text ends with "%0".
// The language argument is not used: a message file holds one language.
//
// Inserts: %1 to %99, each optionally followed by !format! (a printf
// conversion: s, c, d, i, u, x, X, o, with flags, width, precision and the
// I64 or l size); %0 ends the text; %% %n %r %t "% " %. %! give % CR LF, CR,
// tab, blank, '.' and '!'. FORMAT_MESSAGE_IGNORE_INSERTS leaves the text as
// written. With FORMAT_MESSAGE_ARGUMENT_ARRAY the arguments are an array of
// DWORD_PTR values; otherwise a va_list. A width of
// FORMAT_MESSAGE_MAX_WIDTH_MASK joins the lines with blanks and drops the
// final CR LF; other widths are not applied.
//
// A missing number answers 0 with ERROR_MR_MID_NOT_FOUND; a module without
// a message file answers 0 with ERROR_RESOURCE_TYPE_NOT_FOUND.
#pragma once

#include "win32/base.h"

#include <cstdarg>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub)                                               \
  ((WORD)((((WORD)(sub)) << 10) | (WORD)(primary)))

// Without FORMAT_MESSAGE_ALLOCATE_BUFFER, BUFFER holds SIZE characters; a
// text that does not fit answers 0 with ERROR_INSUFFICIENT_BUFFER. With it,
// BUFFER is a char** that receives a block of at least SIZE bytes, freed
// with LocalFree. Answers the length of the text without the NUL.
WINBASEAPI DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source,
                                       DWORD message_id, DWORD language_id,
                                       LPSTR buffer, DWORD size,
                                       va_list *arguments);

// Local memory blocks (for the buffers FormatMessageA allocates).
typedef void *HLOCAL;
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
// Answers NULL on success, the block on failure.
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL block);
