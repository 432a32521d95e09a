// The 33 calling conventions.
#include "select/linkage.h"

#include "select/insn.h"
#include "symbols/symbol.h"

namespace {

// Describes each calling convention as one table row of registers and flags, and finds the row
// that belongs to a procedure. The linkage number stored with a procedure is the row's position,
// so moving or inserting a row changes the meaning of the numbers behind it. linkage_info reaches
// the table through linkage_of, while the last two functions work from the procedure's flag word.
constexpr uint8_t A = HW_EAX, B = HW_EBX, C = HW_ECX, D = HW_EDX, S0 = HW_ST0, S1 = HW_ST0 + 1,
                  S2 = HW_ST0 + 2, S3 = HW_ST0 + 3;

// Preserved flags: ebx edi esi (the common case) and the others.
#define KEEP3 {0, 1, 0, 0, 1, 1}, 3
// Each KEEP macro fills two fields, the flags and how many are set: {0, 1, 0, 0, 1, 1} goes with
// 3. The two must agree, also in rows that spell them out, such as {0, 0, 0, 0, 1, 1} with 2.
#define KEEP0 {0, 0, 0, 0, 0, 0}, 0
// Zero is no register's code, so an all-zero list names no registers.
#define NONE6                                                                                      \
  { 0, 0, 0, 0, 0, 0 }
#define NONE8                                                                                      \
  { 0, 0, 0, 0, 0, 0, 0, 0 }

} // namespace

// clang-format off
const LinkageInfo linkage_table[LINKAGE_COUNT] = {
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "BuiltIn", 0x0009},
    {KEEP3, 0, {A, D, C}, {S0, S1, S2, S3}, {1, 1, 1}, {1, 1, 1, 1}, A, D, S0, S1, "_Optlink", 0x01a9},
    {KEEP3, 0, {A}, NONE8, {0}, NONE8, A, D, S0, S1, "_System", 0x0099},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "CnlHndlr", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "ExpHndlr", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "MonExt", 0},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "TOV", 0x0009},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, 0, S0, S1, "_Far16_Cdecl", 0x000f},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, 0, S0, S1, "_Far16_Pascal", 0x0006},
    {{0, 0, 0, 0, 1, 1}, 2, 0, {A, D, B}, NONE8, {1, 1, 1}, NONE8, A, 0, S0, S1, "_Far16_Fastcall", 0x0022},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "PLI", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "Cobol", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "MTF", 0},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "_Pascal", 0x0080},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "Pascal48", 0},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "__stdcall", 0x0081},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "__cdecl", 0x0089},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "__NTstdcall", 0x0081},
    {{0, 1, 1, 1, 1, 1}, 5, 8, {A}, NONE8, {1}, NONE8, A, 0, 0, 0, "SelFlat", 0x0029},
    {{1, 1, 1, 1, 1, 1}, 6, 8, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "SaveAll", 0},
    {KEEP3, 0, {A, D, C}, {S0, S1, S2, S3}, {1, 1, 1}, {1, 1, 1, 1}, A, D, S0, S1, "Fortran", 0x0029},
    {KEEP3, 0, {A, D, C}, {S0, S1, S2, S3}, {1, 1, 1}, {1, 1, 1, 1}, A, D, S0, S1, "FortranIO", 0x0029},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "FstLink", 0},
    {KEEP3, 0, {C}, NONE8, {0}, NONE8, A, D, S0, S1, "ThisCall", 0x0061},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "Spc", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "SpcOS", 0},
    {KEEP3, 0, {A, D, C}, {S0, S1, S2, S3}, {0, 0, 0}, {0, 0, 0, 0}, A, D, S0, S1, "JavaInternal", 0x00e9},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "ZoqXpLink", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "ZoqOss", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "ZoqOsUpstack", 0},
    {KEEP0, 0, NONE6, NONE8, NONE6, NONE8, 0, 0, 0, 0, "ZoqCUpstack", 0},
    {KEEP3, 0, NONE6, NONE8, NONE6, NONE8, A, D, S0, S1, "SCO", 0x0389},
    {KEEP3, 0, {A, D}, {S0, S1, S2, S3}, {0, 0}, {0, 0, 0, 0}, A, D, S0, S1, "JavaInternal2", 0x00e9},
};
// clang-format on

uint8_t linkage_of(const IlSymbol *sym) {
  const ProcExt *p = sym != nullptr ? sym->proc() : nullptr;
  // A null symbol or one without procedure data gets 0, the "BuiltIn" row.
  return p != nullptr ? p->linkage : 0;
}

const LinkageInfo &linkage_info(const IlSymbol *sym) {
  uint8_t l = linkage_of(sym);
  // A number beyond the table also falls back to row 0, so the reference is valid for every
  // symbol.
  return linkage_table[l < LINKAGE_COUNT ? l : 0];
}

bool cg_proc_has_thunk_prolog(const IlSymbol *proc) {
  constexpr uint32_t kThunkPrologue = 0x100;
  const ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  if (p != nullptr && (proc_flag_word(p) & kThunkPrologue))
    return true;
  // An entry marked by bit 0x01 also takes the answer from its parent, one level up and no
  // further.
  const IlSymbol *owner = proc != nullptr && (proc->entry_flags() & 0x01) ? proc->parent : nullptr;
  const ProcExt *o = owner != nullptr ? owner->proc() : nullptr;
  return o != nullptr && (proc_flag_word(o) & kThunkPrologue);
}

int32_t cg_parm_offset_base(const IlSymbol *proc) {
  const ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  // Row 14 is "Pascal48". It starts from 8 and the others from 4; flag 0x100 then adds 8 instead
  // of 4. An ordinary procedure, or null, gives 4 + 4 = 8, and "Pascal48" with the flag gives 8 +
  // 8 = 16.
  int32_t base = linkage_of(proc) == 14 ? 8 : 4;
  return base + ((p != nullptr && (proc_flag_word(p) & 0x100)) ? 8 : 4);
}
