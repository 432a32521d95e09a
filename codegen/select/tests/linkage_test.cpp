// The calling conventions: every row of the linkage table, rendered as a
// table line and compared with the conventions as the code generator's
// callers rely on them.
#include "select/insn.h"
#include "select/linkage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Turns each entry of linkage_table into one line of text and compares it with a literal whose
// position is the convention's number. Register codes become names on the way, with the x87
// registers numbered from HW_ST0 and the rest named by hw_name. A changed flag, register or count
// therefore shows up as a readable difference in a single row. The extra word is not part of the
// text and is checked in a loop of its own.
std::string reg(uint8_t code) {
  if (code >= HW_ST0 && code < HW_ST0 + 8)
    return "st" + std::to_string(code - HW_ST0);
  return hw_name(code);
}

// "a b c (1 1 1)" for registers and their home flags, "-" for none.
std::string registers(const uint8_t *codes, const uint8_t *homes, int count) {
  std::string regs, flags;
  // A zero code ends the list before count is reached, so the registers must be packed at the
  // front. The home flags are read at the same index as the codes.
  for (int i = 0; i < count && codes[i] != 0; ++i) {
    regs += (regs.empty() ? "" : " ") + reg(codes[i]);
    flags += (flags.empty() ? "" : " ") + std::to_string(homes[i]);
  }
  return regs.empty() ? "-" : regs + " (" + flags + ")";
}

std::string row_text(int n) {
  const LinkageInfo &l = linkage_table[n];
  char flags[16];
  // No flags print as a plain 0, others as four hex digits, so 0x81 becomes 0x0081.
  std::snprintf(flags, sizeof flags, l.flags == 0 ? "%u" : "0x%04x", l.flags);
  std::string results;
  // Without a first integer or floating result register the whole column is a dash. Otherwise all
  // four places are written, with a dash for each missing one, as in "eax - - -" for row 18.
  if (l.result_reg != 0 || l.fp_result_reg != 0)
    for (uint8_t r : {l.result_reg, l.result_reg2, l.fp_result_reg, l.fp_result_reg2})
      results += (results.empty() ? "" : " ") + (r != 0 ? reg(r) : std::string("-"));
  // Gives the meaning of each index of preserved; the names must stay in the array's order or the
  // wrong registers would be listed as kept.
  static const uint8_t order[6] = {HW_EAX, HW_EBX, HW_ECX, HW_EDX, HW_EDI, HW_ESI};
  std::string kept;
  for (int i = 0; i < 6; ++i)
    if (l.preserved[i])
      kept += (kept.empty() ? "" : " ") + reg(order[i]);
  // The stored count is printed beside the names and not derived from them, so a count that
  // disagrees with the preserved flags makes the row differ.
  return "| " + std::to_string(n) + " | \"" + l.name + "\" | " + flags + " | " +
         registers(l.gp_param_regs, l.gp_home, 6) + " | " +
         registers(l.fp_param_regs, l.fp_home, 8) + " | " + (results.empty() ? "-" : results) +
         " | " + (kept.empty() ? "none" : kept) + " (" + std::to_string(l.preserved_count) + ") |";
}

TEST(Linkage, EveryRow) {
  // The index is the linkage number, so a new convention needs its literal at the matching
  // position.
  static const char *const rows[LINKAGE_COUNT] = {
      R"(| 0 | "BuiltIn" | 0x0009 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 1 | "_Optlink" | 0x01a9 | eax edx ecx (1 1 1) | st0 st1 st2 st3 (1 1 1 1) | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 2 | "_System" | 0x0099 | eax (0) | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 3 | "CnlHndlr" | 0 | - | - | - | none (0) |)",
      R"(| 4 | "ExpHndlr" | 0 | - | - | - | none (0) |)",
      R"(| 5 | "MonExt" | 0 | - | - | - | none (0) |)",
      R"(| 6 | "TOV" | 0x0009 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 7 | "_Far16_Cdecl" | 0x000f | - | - | eax - st0 st1 | ebx edi esi (3) |)",
      R"(| 8 | "_Far16_Pascal" | 0x0006 | - | - | eax - st0 st1 | ebx edi esi (3) |)",
      R"(| 9 | "_Far16_Fastcall" | 0x0022 | eax edx ebx (1 1 1) | - | eax - st0 st1 | edi esi (2) |)",
      R"(| 10 | "PLI" | 0 | - | - | - | none (0) |)",
      R"(| 11 | "Cobol" | 0 | - | - | - | none (0) |)",
      R"(| 12 | "MTF" | 0 | - | - | - | none (0) |)",
      R"(| 13 | "_Pascal" | 0x0080 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 14 | "Pascal48" | 0 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 15 | "__stdcall" | 0x0081 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 16 | "__cdecl" | 0x0089 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 17 | "__NTstdcall" | 0x0081 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 18 | "SelFlat" | 0x0029 | eax (1) | - | eax - - - | ebx ecx edx edi esi (5) |)",
      R"(| 19 | "SaveAll" | 0 | - | - | - | eax ebx ecx edx edi esi (6) |)",
      R"(| 20 | "Fortran" | 0x0029 | eax edx ecx (1 1 1) | st0 st1 st2 st3 (1 1 1 1) | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 21 | "FortranIO" | 0x0029 | eax edx ecx (1 1 1) | st0 st1 st2 st3 (1 1 1 1) | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 22 | "FstLink" | 0 | - | - | - | none (0) |)",
      R"(| 23 | "ThisCall" | 0x0061 | ecx (0) | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 24 | "Spc" | 0 | - | - | - | none (0) |)",
      R"(| 25 | "SpcOS" | 0 | - | - | - | none (0) |)",
      R"(| 26 | "JavaInternal" | 0x00e9 | eax edx ecx (0 0 0) | st0 st1 st2 st3 (0 0 0 0) | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 27 | "ZoqXpLink" | 0 | - | - | - | none (0) |)",
      R"(| 28 | "ZoqOss" | 0 | - | - | - | none (0) |)",
      R"(| 29 | "ZoqOsUpstack" | 0 | - | - | - | none (0) |)",
      R"(| 30 | "ZoqCUpstack" | 0 | - | - | - | none (0) |)",
      R"(| 31 | "SCO" | 0x0389 | - | - | eax edx st0 st1 | ebx edi esi (3) |)",
      R"(| 32 | "JavaInternal2" | 0x00e9 | eax edx (0 0) | st0 st1 st2 st3 (0 0 0 0) | eax edx st0 st1 | ebx edi esi (3) |)",
  };
  for (int n = 0; n < LINKAGE_COUNT; ++n)
    EXPECT_EQ(row_text(n), rows[n]);
  // The conventions that keep the eight x87 registers over a call.
  for (int n = 0; n < LINKAGE_COUNT; ++n)
    EXPECT_EQ(linkage_table[n].extra_word, n == 18 || n == 19 ? 8u : 0u) << n;
}

} // namespace
