// String built-ins over bytes and the helpers they share.
#pragma once

#include <cstdint>

struct IlNode;
struct PseudoReg;

// The value of operand `n` in a register the caller may change: the node's
// own when this is its last use, else a copy (also when the register is
// bound, or has a preferred register and `also_preferred`).
PseudoReg *bi_fresh_copy(IlNode *n, bool also_preferred);

// For the value `v` of an evaluation statement followed by `next`: true when
// `v` is an in-line copy or concatenation whose only other user is the
// destination of an in-line concatenation standing as `next`, whose value is
// not used (or is in turn the destination of the statement after it). The
// statement's use is then dropped and `v` is left to the concatenation, which
// translates it to end where it wrote and appends there without a scan.
bool bi_defer_chained_call(IlNode *v, const IlNode *next);

// Stores `bytes` bytes at offsets from `base`, which stays: doublewords,
// then a word and a byte of the tail, from `reg`, or of the constant `value`
// when `reg` is null.
void bi_store_pattern(int32_t bytes, PseudoReg *base, PseudoReg *reg, int32_t value);
// Copies `bytes` bytes from esi to edi with movsd (rep movsd from 3
// doublewords on), movsw and movsb; both registers end past the copy.
void bi_copy_bytes_const(int32_t bytes, PseudoReg *edi, PseudoReg *esi);
// The same copy from the end down, for the direction flag set: both
// registers start at the first byte and end below it, edi back at the
// first byte when `value_needed`.
void bi_copy_bytes_down(int32_t bytes, PseudoReg *edi, PseudoReg *esi, bool value_needed);
// Copies the `ecx` bytes (a register bound to ecx, changed) from esi to edi:
// rep movsd of the doublewords, then rep movsb of the rest of `saved`, a
// copy of the count.
void bi_copy_bytes_rep(PseudoReg *ecx, PseudoReg *edi, PseudoReg *esi, PseudoReg *saved);

struct ScanResult {
  PseudoReg *count; // bytes scanned, the terminator included
  PseudoReg *zero;  // a register known to be zero
};
// Scans the string at p for its terminator: a byte loop, or repne scasb on
// processors 2 and 3 (p must then be bound to edi and ends past the
// terminator).
ScanResult bi_scan_string(PseudoReg *p);

// For an operand that is the address of a read-only string constant: the
// bytes from the addressed one up to its terminator of `unit` bytes (1 or 2),
// the terminator not counted. -1 for any other operand.
int32_t bi_constant_string_length(const IlNode *n, uint8_t unit);

void *expand_strlen(IlNode *call);
void *expand_strcmp(IlNode *call);
void *expand_strncmp(IlNode *call);
void *expand_strchr(IlNode *call);
void *expand_strrchr(IlNode *call);
void *expand_strcpy(IlNode *call);
void *expand_strcat(IlNode *call);
void *expand_strncpy(IlNode *call);
void *expand_strncat(IlNode *call);
void *expand_memcmp(IlNode *call);
void *expand_memchr(IlNode *call);

// The same over strings of 16-bit units ending in a zero unit; the count in
// units.
ScanResult bi_scan_wide_string(PseudoReg *p);
void *expand_wcslen(IlNode *call);
void *expand_wcscmp(IlNode *call);
void *expand_wcsncmp(IlNode *call);
void *expand_wcschr(IlNode *call);
void *expand_wcsrchr(IlNode *call);
void *expand_wcscpy(IlNode *call);
void *expand_wcscat(IlNode *call);
void *expand_wcsncpy(IlNode *call);
void *expand_wcsncat(IlNode *call);
