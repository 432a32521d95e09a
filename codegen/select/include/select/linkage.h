// Calling conventions by linkage number.
#pragma once

#include <cstdint>

struct IlSymbol;

enum : uint16_t {
  LK_OPERANDS_ASCENDING = 0x0001,
  LK_FAR16 = 0x0002,
  LK_FAR_RETURN = 0x0004,
  LK_CALLER_POPS = 0x0008,
  LK_PASS_DWORD_COUNT = 0x0010,
  LK_REGISTER_PARAMS = 0x0020,
  LK_NO_DOUBLE_ALIGN = 0x0040,
  LK_INLINE_OK = 0x0080,
  LK_PARM_DESCRIPTOR = 0x0100,
  LK_CALLEE_POPS_RESULT_ADDR = 0x0200,
};

struct LinkageInfo {
  uint8_t preserved[6]; // eax ebx ecx edx edi esi
  uint32_t preserved_count;
  uint32_t extra_word;
  uint8_t gp_param_regs[6];
  uint8_t fp_param_regs[8];
  uint8_t gp_home[6];
  uint8_t fp_home[8];
  uint8_t result_reg;
  uint8_t result_reg2;
  uint8_t fp_result_reg;
  uint8_t fp_result_reg2;
  const char *name;
  uint16_t flags;
};

constexpr int LINKAGE_COUNT = 33;
extern const LinkageInfo linkage_table[LINKAGE_COUNT];

// The linkage number of a procedure or procedure-type symbol.
uint8_t linkage_of(const IlSymbol *sym);
// Its row (row 0 for a number outside the table).
const LinkageInfo &linkage_info(const IlSymbol *sym);
// Bytes between the frame base and the first parameter.
int32_t cg_parm_offset_base(const IlSymbol *proc);
// Whether the procedure opens with the thunk prologue: its own flag, or for a
// secondary entry point its owner's.
bool cg_proc_has_thunk_prolog(const IlSymbol *proc);
