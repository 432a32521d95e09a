// Machine instructions, memory operands and the instruction table.
#pragma once

#include <cstdint>
#include <initializer_list>

struct IlSymbol;
struct ListCell;
struct PseudoReg;

// Hardware register codes.
enum HwReg : uint8_t {
  HW_NONE = 0,
  HW_EAX = 1,
  HW_EBX = 2,
  HW_ECX = 3,
  HW_EDX = 4,
  HW_EDI = 5,
  HW_ESI = 6,
  HW_EBP = 7,
  HW_ESP = 8,
  HW_AX = 9, // 9..16 the 16-bit forms in the same order
  HW_AL = 17,
  HW_BL = 18,
  HW_CL = 19,
  HW_DL = 20,
  HW_AH = 25,
  HW_BH = 26,
  HW_CH = 27,
  HW_DH = 28,
  HW_ST0 = 29, // 29..36 st(0)..st(7)
  HW_SS = 37,
  HW_CS = 38,
  HW_DS = 39,
  HW_ES = 40,
  HW_FS = 41,
  HW_GS = 42,
  HW_FRAME = 43,   // frame base before layout: becomes ebp
  HW_FRAME16 = 44, // becomes bp
  HW_CR0 = 45,     // 45..49 cr0..cr4
  HW_DR0 = 50,     // 50..57 dr0..dr7
};

// Register class of a hardware code: 0 dword, 1 word, 2 byte, 3 x87, -1 other.
int hw_class(uint8_t hw);
// The 32-bit register of a code of any integer class (0 when none).
uint8_t hw_full(uint8_t hw);
// The code of register `full` (1..8) in class `cls`.
uint8_t hw_in_class(uint8_t full, int cls);
// The processor's 3-bit register number.
uint8_t hw_encoding(uint8_t hw);
const char *hw_name(uint8_t hw);

// Instruction numbers used by name.
enum InsnOp : int16_t {
  I_BADOP = 0,
  I_ADC = 1,
  I_ADD = 2,
  I_AND = 3,
  I_BSF = 4,
  I_BSR = 5,
  I_CALL = 9,
  I_CALL_FAR = 10,
  I_CBW = 11,
  I_CDQ = 12,
  I_CMP = 34,
  I_CWD = 41,
  I_DEC = 43,
  I_DIV = 44,
  I_FABS = 45,
  I_FADD = 46,
  I_FCHS = 50,
  I_FCOS = 64,
  I_FDIV = 66,
  I_FDIVR = 68,
  I_FILD = 77,
  I_FIST = 80,
  I_FISTP = 81,
  I_FLD = 84,
  I_FLDCW = 85,
  I_FLDLG2 = 87,
  I_FLDLN2 = 88,
  I_FLDL2E = 89,
  I_FLD1 = 93,
  I_FMUL = 94,
  I_FPATAN = 98,
  I_FPTAN = 101,
  I_FRNDINT = 102,
  I_FSCALE = 105,
  I_FSIN = 106,
  I_FSINCOS = 107,
  I_FSQRT = 108,
  I_FST = 109,
  I_FSTP = 110,
  I_FSTCW = 111,
  I_FSUB = 115,
  I_FSUBR = 117,
  I_FUCOMI = 123,
  I_FXCH = 126,
  I_FYL2X = 128,
  I_FYL2XP1 = 129,
  I_F2XM1 = 130,
  I_IDIV = 132,
  I_IMUL = 133,  // imul r, r/m and imul r, r/m, imm (imm2)
  I_IMUL1 = 134, // imul r/m with eax alone
  I_IMUL2 = 135, // imul r/m with the edx:eax result
  I_INC = 136,
  I_INT = 142,
  I_INTO = 144,
  I_JA = 147,
  I_JAE = 148,
  I_JB = 149,
  I_JBE = 150,
  I_JE = 151,
  I_JG = 152,
  I_JGE = 153,
  I_JL = 154,
  I_JLE = 155,
  I_JNE = 156,
  I_JNO = 157,
  I_JNS = 158,
  I_JO = 159,
  I_JPE = 160,
  I_JPO = 161,
  I_JS = 162,
  I_JMP = 163,
  I_LEA = 164,
  I_LEAVE = 165,
  I_MOV = 174,
  I_MOVSB = 177,
  I_MOVSW = 178,
  I_MOVSD = 179,
  I_MOVSX = 180,
  I_MOVZX = 181,
  I_MUL = 182,
  I_NEG = 183,
  I_NOP = 184,
  I_NOT = 185,
  I_OR = 186,
  I_POP = 192,
  I_PUSH = 195,
  I_RET = 207,
  I_RETF = 208,
  I_SAR = 216, // by an immediate
  I_SAR_1 = 217,
  I_SAR_CL = 218,
  I_SBB = 219,
  I_SETA = 223,
  I_SETAE = 224,
  I_SETB = 225,
  I_SETG = 228,
  I_SETLE = 231,
  I_SHL = 240,
  I_SHL_1 = 241,
  I_SHL_CL = 242,
  I_SHR = 245,
  I_SHR_1 = 246,
  I_SHR_CL = 247,
  I_SUB = 259,
  I_JMP_PROC = 260,
  I_TEST = 261,
  I_FWAIT = 262,
  I_XCHG = 265,
  I_XOR = 266,
  I_BEGEPIL = 267,
  I_DB = 268,
  I_DD = 269,
  I_DIR = 270,
  I_EDIR = 275,
  I_ENDP = 276,
  I_ENDPROL = 277,
  I_FENCE = 278,
  I_LAB = 279,
  I_PARMALIGN = 280,
  I_PARMCLEANUP = 281,
  I_PLAB = 282,
  I_PROC = 283,
  I_REGASFP = 284,
  I_REGASGP = 285,
  I_REGCMUL = 287,
  I_REGRSZ = 289,
  INSN_COUNT = 291,
};

// Operand kinds (kind2; kind1 uses 0..5).
enum OperandKind : uint8_t {
  K_NONE = 0,
  K_IMM = 1,
  K_SYMADDR = 2,
  K_ABS = 3,
  K_LABEL = 4,
  K_REG = 5,
  K_BASE = 6,
  K_BASE_DISP = 7,
  K_BASE_SYM = 8,
  K_BASE_INDEX = 9,
  K_BASE_INDEX_DISP = 10,
  K_BASE_INDEX_SYM = 11,
  K_BASE_SCALED = 12,
  K_BASE_SCALED_DISP = 13,
  K_BASE_SCALED_SYM = 14,
  K_SCALED_DISP = 15,
  K_SCALED_SYM = 16,
};

// Attribute byte of an operand kind.
extern const uint8_t operand_kind_attr[17];
enum : uint8_t {
  KA_SYMBOL = 0x01,
  KA_INDEX = 0x02,
  KA_BASE = 0x04,
  KA_NUMBER = 0x08,
  KA_NO_REG = 0x10,
  KA_MEMORY = 0x20,
  KA_DISP = 0x40,
};
// The kind with a displacement for one without (6 -> 7, 9 -> 10, 12 -> 13).
uint8_t cg_type_successor(uint8_t kind);

struct MemOperand {
  IlSymbol *sym;
  int32_t disp;
  ListCell *alias;
};

struct MachInsnExtra {
  uint32_t slots[16];
  MachInsnExtra *next;
};

// flags_a bits.
enum : uint8_t {
  MA_TEST_MODRM = 0x40, // test with an immediate in its f7 /0 (f6 /0) form, also for eax
  MA_THREE_OPERAND = 0x80,
};
// flags_b bits.
enum : uint8_t {
  MB_NO_SIZE_PREFIX = 0x01,
  MB_16BIT = 0x02,
  MB_SHORT = 0x04,
  MB_FRAME_FINAL = 0x08,
  MB_FAR = 0x20,
};
// flags_c bits.
enum : uint8_t {
  MC_DEFINES_SLOTS = 0x01, // regasgp, regasfp at the entry: its slot registers arrive there
};
// flags_d bits declared once for the encoder.
enum : uint8_t {
  MD_HIGH_BYTE = 0x02,        // the byte register operand is its high byte (ah, bh, ch, dh)
  MD_HIGH_BYTE_SECOND = 0x04, // only the second operand is the high byte (xchg al, ah)
  MD_SEG_RELATIVE = 0x10,
  MD_ADDRESS_CONST = 0x20,
  MD_PTR16 = 0x40,
  MD_CL_THIRD = 0x80,
};

struct MachInsn {
  MachInsn *next;
  MachInsn *prev;
  int16_t op;
  uint16_t live_regs;
  uint8_t kind1;
  uint8_t kind2;
  uint8_t dest;
  uint8_t size;
  int32_t imm;
  int32_t imm2; // beside imm: the record takes 88 bytes, not 96
  void *ref1;   // PseudoReg (kind 5) or IlSymbol (kinds 2 and 4)
  MemOperand *mem;
  PseudoReg *ref2;
  PseudoReg *index;
  MachInsnExtra *extra;
  int32_t line;
  uint8_t flags_a;
  uint8_t flags_b;
  uint8_t flags_c;
  uint8_t flags_d;
  uint8_t segment;
  uint8_t prefix;
  uint8_t scale;
  uint8_t hw1;
  uint8_t hw2;
  uint8_t hw_index;
  uint8_t est_size; // the size pass's estimate (bytes)
};
static_assert(sizeof(MachInsn) == 88, "every procedure's instructions are walked many times");

struct InsnInfo {
  char mnemonic[12];
  uint32_t flags;
  uint8_t sched[4];
  uint16_t def_slots;
  uint16_t implicit_regs;
  uint8_t cc_effect[4]; // ZF, SF, OF, CF
  uint8_t opcode_bytes;
  uint8_t mnemonic_len;
  int16_t inverse;
};

extern const InsnInfo insn_table[INSN_COUNT];

inline bool insn_is_pseudo(int op) { return (insn_table[op].flags >> 24) & 0x08; }
inline bool insn_is_jump(int op) { return (insn_table[op].flags >> 24) & 0x02; }
inline bool insn_is_call(int op) { return (insn_table[op].flags >> 24) & 0x04 && op != I_JMP_PROC; }

// The procedure's instruction list.
extern MachInsn *list_head;
extern MachInsn *list_tail;
extern MachInsn *proc_head;
extern MachInsn *prev_block_tail;
extern int32_t block_x87_count;
extern uint32_t fill_pattern;
extern int32_t current_line_index;

void mi_list_reset();
MachInsn *mi_link_after(MachInsn *insn, MachInsn *after);
MachInsn *mi_unlink(MachInsn *insn);
MachInsn *mi_delete(MachInsn *insn);
// Gives back the memory operand of an instruction whose operand became a register.
void mi_release_mem(MachInsn *insn);
void mi_list_free();
// The instruction before `insn` in the procedure (walking from proc_head
// when `insn` opens a block).
MachInsn *mi_predecessor(MachInsn *insn);

MachInsn *mi_new(MachInsn *after, int16_t op);
MachInsn *mi_append(int16_t op);
MemOperand *mi_new_mem_operand(IlSymbol *sym, int32_t disp);
void mi_set_extra(MachInsn *insn, uint32_t value, int n);
void mi_set_extra_vreg(MachInsn *insn, PseudoReg *vreg, int n);
PseudoReg *mi_extra_vreg(const MachInsn *insn, int n);

// Constructors (pseudo-registers).
MachInsn *mi_append_vreg(int16_t op, PseudoReg *reg);
MachInsn *mi_append_vreg_vreg(int16_t op, PseudoReg *dst, PseudoReg *src);
// `op` with the registers in extra slots 1, 2, ... (null entries skipped).
MachInsn *mi_append_slots(int16_t op, std::initializer_list<PseudoReg *> regs);
MachInsn *mi_append_vreg_const(int16_t op, int32_t value, IlSymbol *sym, PseudoReg *reg);
MachInsn *mi_append_const(int16_t op, int32_t value, IlSymbol *sym);
// Memory operand of `kind` with optional base and index; kind 4 is the label
// form of jumps and calls.
MachInsn *mi_append_mem(int16_t op, uint8_t kind, IlSymbol *sym, int32_t disp, PseudoReg *base,
                        PseudoReg *index = nullptr, uint8_t scale = 1);
MachInsn *mi_append_reg_mem(int16_t op, PseudoReg *reg, uint8_t dest, uint8_t kind, IlSymbol *sym,
                            int32_t disp, PseudoReg *base, PseudoReg *index = nullptr,
                            uint8_t scale = 1);
MachInsn *mi_append_const_mem(int16_t op, int32_t value, IlSymbol *value_sym, uint8_t kind,
                              IlSymbol *sym, int32_t disp, PseudoReg *base,
                              PseudoReg *index = nullptr, uint8_t scale = 1);
// Hardware-register constructors (prologue and epilogue).
MachInsn *mi_new_reg(MachInsn *after, int16_t op, uint8_t hw);
MachInsn *mi_new_reg_reg(MachInsn *after, int16_t op, uint8_t dst, uint8_t src);
MachInsn *mi_new_reg_const(MachInsn *after, int16_t op, uint8_t hw, int32_t value);
MachInsn *mi_new_const(MachInsn *after, int16_t op, int32_t value);

// Operand size in bytes, computed once from the register classes.
uint8_t mi_size_prefix(MachInsn *insn);
int mi_estimate_size(const MachInsn *insn);
