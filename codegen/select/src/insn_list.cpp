// The procedure's instruction list and the instruction constructors.
#include "select/insn.h"

#include "select/decimal.h"
#include "select/translate.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "machine/vreg.h"
#include "symbols/symbol.h"

#include <memory>
#include <vector>

// Builds and edits a procedure's machine instructions as one chain through next, in which
// list_head and list_tail bound the block being built. The append constructors add at the end of
// that block and keep the use and definition records of pseudo-registers; the mi_new ones insert
// at a given place. Both get a zero-filled record from a pool and link it through mi_new.
// mi_list_reset opens the next block, and mi_list_free gives the procedure's records back.
MachInsn *list_head = nullptr;
MachInsn *list_tail = nullptr;
MachInsn *proc_head = nullptr;
MachInsn *prev_block_tail = nullptr;
int32_t block_x87_count = 0;
uint32_t fill_pattern = 0;
int32_t current_line_index = 0;

const uint8_t operand_kind_attr[17] = {0x00, 0x58, 0x51, 0x71, 0x00, 0x04, 0x24, 0x6c, 0x65,
                                       0x26, 0x6e, 0x67, 0x26, 0x6e, 0x67, 0x6a, 0x63};

namespace {

// Records of one kind from chunks with a free list; zero-filled when taken.
template <typename T> class RecordPool {
public:
  T *take() {
    if (free_ != nullptr) {
      T *r = free_;
      free_ = *reinterpret_cast<T **>(r);
      *r = T{};
      return r;
    }
    // used_ counts records ever cut from chunks, not those in use. With one chunk and used_ at
    // 512, a second chunk is made and the record is its element 0. Growing the vector moves only
    // the chunk pointers, so records keep their addresses.
    if (used_ == chunks_.size() * kChunk)
      chunks_.push_back(std::make_unique<T[]>(kChunk));
    T *r = &chunks_[used_ / kChunk][used_ % kChunk];
    ++used_;
    *r = T{};
    return r;
  }
  // The free link overwrites the start of the record, so a caller must first read what it still
  // needs. Giving a record twice would make the free list loop.
  void give(T *r) {
    *reinterpret_cast<T **>(r) = free_;
    free_ = r;
  }

private:
  static constexpr size_t kChunk = 512;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t used_ = 0;
  T *free_ = nullptr;
};

RecordPool<MachInsn> g_insns;
RecordPool<MemOperand> g_mems;
RecordPool<MachInsnExtra> g_extras;
MachInsnExtra *g_first_extra = nullptr;

void count_use(PseudoReg *r) {
  if (r != nullptr) {
    ++r->uses;
    ++r->uses_left;
  }
}

bool writes_operand(int16_t op) { return (insn_table[op].flags & 0x100000) != 0; }

// dest names the written operand: 0 is the first (kind1, ref1), 1 the second (kind2, ref2). ref1
// can also hold a symbol, so the cast is valid only behind the K_REG test.
void note_defs(MachInsn *insn) {
  if (insn->kind1 == K_REG && insn->dest == 0 && writes_operand(insn->op))
    vreg_note_def(static_cast<PseudoReg *>(insn->ref1), insn);
  if (insn->kind2 == K_REG && insn->dest == 1 && writes_operand(insn->op))
    vreg_note_def(insn->ref2, insn);
}

void set_mem(MachInsn *insn, uint8_t kind, IlSymbol *sym, int32_t disp, PseudoReg *base,
             PseudoReg *index, uint8_t scale) {
  insn->kind2 = kind;
  if (operand_kind_attr[kind] & KA_MEMORY || kind == K_LABEL)
    insn->mem = mi_new_mem_operand(sym, disp);
  insn->ref2 = base;
  insn->index = index;
  insn->scale = scale;
  count_use(base);
  count_use(index);
}

} // namespace

int hw_class(uint8_t hw) {
  if (hw >= 1 && hw <= 8)
    return 0;
  if (hw >= 9 && hw <= 16)
    return 1;
  if ((hw >= 17 && hw <= 20) || (hw >= 25 && hw <= 28))
    return 2;
  if (hw >= 29 && hw <= 36)
    return 3;
  return -1;
}

uint8_t hw_full(uint8_t hw) {
  if (hw >= 1 && hw <= 8)
    return hw;
  if (hw >= 9 && hw <= 16)
    return hw - 8;
  if (hw >= 17 && hw <= 20)
    return hw - 16;
  if (hw >= 25 && hw <= 28)
    return hw - 24;
  return 0;
}

// Expects full to be 1 to 8. For ebx (2), class 1 gives bx (10) and class 2 gives bl (18); edi,
// esi, ebp and esp have no byte register and give 0.
uint8_t hw_in_class(uint8_t full, int cls) {
  if (cls == 1)
    return full + 8;
  if (cls == 2)
    return full <= 4 ? full + 16 : 0;
  return full;
}

uint8_t hw_encoding(uint8_t hw) {
  // eax ecx edx ebx esp ebp esi edi by code order eax ebx ecx edx edi esi ebp esp
  static const uint8_t enc[9] = {0, 0, 3, 1, 2, 7, 6, 5, 4};
  // The high bytes are encoded as 4 to 7: ch (27) gives enc[3] + 4 = 5. The test must precede
  // hw_full, which would fold ch into ecx and give 1.
  if (hw >= 25 && hw <= 28)
    return enc[hw - 24] + 4;
  if (hw >= HW_ST0 && hw < HW_ST0 + 8)
    return hw - HW_ST0;
  if (hw >= HW_SS && hw <= HW_GS) {
    static const uint8_t seg[6] = {2, 1, 3, 0, 4, 5}; // ss cs ds es fs gs
    return seg[hw - HW_SS];
  }
  if (hw >= HW_CR0 && hw < HW_DR0 + 8)
    return hw < HW_DR0 ? hw - HW_CR0 : hw - HW_DR0;
  uint8_t f = hw_full(hw);
  return enc[f];
}

const char *hw_name(uint8_t hw) {
  static const char *const names[] = {
      "",      "eax",   "ebx",   "ecx",   "edx",   "edi",   "esi",   "ebp", "esp", "ax",
      "bx",    "cx",    "dx",    "di",    "si",    "bp",    "sp",    "al",  "bl",  "cl",
      "dl",    "",      "",      "",      "",      "ah",    "bh",    "ch",  "dh",  "st(0)",
      "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "ss",  "cs",  "ds",
      "es",    "fs",    "gs",    "",      "",      "cr0",   "cr1",   "cr2", "cr3", "cr4",
      "dr0",   "dr1",   "dr2",   "dr3",   "dr4",   "dr5",   "dr6",   "dr7"};
  return hw < sizeof names / sizeof names[0] ? names[hw] : "";
}

uint8_t cg_type_successor(uint8_t kind) {
  switch (kind) {
  case K_REG:
    msg_cannot_generate();
  case K_BASE:
    return K_BASE_DISP;
  case K_BASE_INDEX:
    return K_BASE_INDEX_DISP;
  case K_BASE_SCALED:
    return K_BASE_SCALED_DISP;
  default:
    return kind;
  }
}

// Starts a new block and frees nothing: the old one stays reachable from proc_head. An empty block
// leaves prev_block_tail alone, so the next instruction is still chained to the last real one.
void mi_list_reset() {
  if (list_tail != nullptr)
    prev_block_tail = list_tail;
  block_x87_count = 0;
  list_head = list_tail = nullptr;
}

MachInsn *mi_link_after(MachInsn *insn, MachInsn *after) {
  if (after == nullptr) {
    insn->prev = nullptr;
    insn->next = list_head;
    if (list_head != nullptr)
      list_head->prev = insn;
    if (proc_head == nullptr || proc_head == list_head)
      proc_head = insn;
    if (prev_block_tail != nullptr)
      prev_block_tail->next = insn;
    list_head = insn;
    if (list_tail == nullptr)
      list_tail = insn;
    return insn;
  }
  insn->prev = after;
  insn->next = after->next;
  // Behind a block's tail, next can lead to the head of another block, whose prev must stay null.
  // Hence the back link is not set there.
  if (after->next != nullptr && after != list_tail && after != prev_block_tail)
    after->next->prev = insn;
  after->next = insn;
  if (after == list_tail)
    list_tail = insn;
  return insn;
}

// A block's head has no prev, so its predecessor in the earlier block is found by a walk from
// proc_head, which costs time in a long procedure.
MachInsn *mi_predecessor(MachInsn *insn) {
  if (insn->prev != nullptr)
    return insn->prev;
  if (insn == proc_head)
    return nullptr;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next)
    if (m->next == insn)
      return m;
  return nullptr;
}

MachInsn *mi_unlink(MachInsn *insn) {
  MachInsn *pred = mi_predecessor(insn);
  if (pred != nullptr)
    pred->next = insn->next;
  // The test fails at a block's tail, where next belongs to another block and its prev has to stay
  // null.
  if (insn->next != nullptr && insn->next->prev == insn)
    insn->next->prev = insn->prev;
  if (insn == proc_head)
    proc_head = insn->next;
  // list_head must be settled before list_tail, which goes null when the block has become empty.
  // prev_block_tail then still ties the next instruction to the procedure.
  if (insn == list_head)
    list_head = insn == list_tail ? nullptr : insn->next;
  if (insn == list_tail)
    list_tail = list_head != nullptr ? insn->prev : nullptr;
  if (insn == prev_block_tail)
    prev_block_tail = pred;
  insn->next = insn->prev = nullptr;
  return insn;
}

MachInsn *mi_delete(MachInsn *insn) {
  MachInsn *pred = mi_predecessor(insn);
  mi_unlink(insn);
  if (insn->mem != nullptr)
    g_mems.give(insn->mem);
  g_insns.give(insn);
  return pred;
}

void mi_release_mem(MachInsn *insn) {
  if (insn->mem != nullptr)
    g_mems.give(insn->mem);
  insn->mem = nullptr;
}

void mi_list_free() {
  for (MachInsn *m = proc_head; m != nullptr;) {
    // Read before the record is given back, since the pool writes its free link over it.
    MachInsn *next = m->next;
    if (m->mem != nullptr)
      g_mems.give(m->mem);
    g_insns.give(m);
    if (m == prev_block_tail || m == list_tail)
      break;
    m = next;
  }
  for (MachInsnExtra *e = g_first_extra; e != nullptr;) {
    MachInsnExtra *next = e->next;
    g_extras.give(e);
    e = next;
  }
  g_first_extra = nullptr;
  list_head = list_tail = proc_head = prev_block_tail = nullptr;
  block_x87_count = 0;
}

MemOperand *mi_new_mem_operand(IlSymbol *sym, int32_t disp) {
  MemOperand *m = g_mems.take();
  m->sym = sym;
  m->disp = disp;
  return m;
}

MachInsn *mi_new(MachInsn *after, int16_t op) {
  MachInsn *m = g_insns.take();
  mi_link_after(m, after);
  m->op = op;
  if (after != nullptr)
    m->line = after->line;
  else if (m->next != nullptr)
    m->line = m->next->line;
  else
    m->line = current_line_index;
  // Flag 0x40 marks the x87 instructions. uses_fpu is not cleared here, so from the first of them
  // on wait_before_call can act for the rest of the procedure.
  if (insn_table[op].flags & 0x40) {
    ++block_x87_count;
    if (sel_current_proc != nullptr && sel_current_proc->proc() != nullptr)
      sel_current_proc->proc()->uses_fpu = true;
  }
  return m;
}

namespace {

// A PL/I procedure that has used the x87 unit waits for it before each call,
// so that an exception of its last operation is reported in the procedure,
// not somewhere in the callee (unless the unit option for extended floating
// values is on).
void wait_before_call(int16_t op) {
  if (!insn_is_call(op) || backend_options.source_language != 3 ||
      backend_options.fp_extended_folding || sel_current_proc == nullptr ||
      sel_current_proc->proc() == nullptr || !sel_current_proc->proc()->uses_fpu)
    return;
  mi_append(I_FWAIT);
}

} // namespace

MachInsn *mi_append(int16_t op) {
  if (dec_program_open && !dec_appending)
    dec_flush_pending(0); // an ordinary instruction ends the decimal program
  // list_tail is read after the flush, so that anything the flush appends comes first. The line is
  // set again because mi_new copies it from the preceding instruction.
  MachInsn *m = mi_new(list_tail, op);
  m->line = current_line_index;
  return m;
}

void mi_set_extra(MachInsn *insn, uint32_t value, int n) {
  // n counts from 1. The record is made when the first slot is set and comes zero-filled, so an
  // unset slot reads as index 0, the null entry of g_extra_regs.
  if (insn->extra == nullptr) {
    insn->extra = g_extras.take();
    insn->extra->next = g_first_extra;
    g_first_extra = insn->extra;
  }
  insn->extra->slots[n - 1] = value;
}

namespace {
std::vector<PseudoReg *> g_extra_regs{nullptr}; // slot values index this table
}

void mi_set_extra_vreg(MachInsn *insn, PseudoReg *vreg, int n) {
  g_extra_regs.push_back(vreg);
  mi_set_extra(insn, static_cast<uint32_t>(g_extra_regs.size() - 1), n);
  count_use(vreg);
  // Bit n - 1 of def_slots says that slot n is written. For I_REGASGP this can also depend on the
  // single instruction, so MC_DEFINES_SLOTS must be in flags_c before its slots are filled.
  if ((insn_table[insn->op].def_slots & (1u << (n - 1))) ||
      (insn->op == I_REGASGP && (insn->flags_c & MC_DEFINES_SLOTS)))
    vreg_note_def(vreg, insn);
}

PseudoReg *mi_extra_vreg(const MachInsn *insn, int n) {
  if (insn->extra == nullptr)
    return nullptr;
  uint32_t i = insn->extra->slots[n - 1];
  return i < g_extra_regs.size() ? g_extra_regs[i] : nullptr;
}

MachInsn *mi_append_vreg(int16_t op, PseudoReg *reg) {
  wait_before_call(op);
  MachInsn *m = mi_append(op);
  m->kind2 = K_REG;
  m->ref2 = reg;
  m->dest = writes_operand(op) && !(insn_table[op].flags & 0x20000) ? 1 : 0;
  count_use(reg);
  note_defs(m);
  return m;
}

MachInsn *mi_append_slots(int16_t op, std::initializer_list<PseudoReg *> regs) {
  MachInsn *m = mi_append(op);
  int n = 1;
  // Null registers take no slot: {a, null, b} puts a in slot 1 and b in slot 2.
  for (PseudoReg *r : regs)
    if (r != nullptr)
      mi_set_extra_vreg(m, r, n++);
  return m;
}

// dest stays 0 from the zero-filled record, so dst is the operand written. A plain move also hands
// a known value of src on to dst.
MachInsn *mi_append_vreg_vreg(int16_t op, PseudoReg *dst, PseudoReg *src) {
  MachInsn *m = mi_append(op);
  m->kind1 = K_REG;
  m->ref1 = dst;
  m->kind2 = K_REG;
  m->ref2 = src;
  count_use(dst);
  count_use(src);
  note_defs(m);
  if (op == I_MOV && src != nullptr && src->has_known_value)
    vreg_known_value(dst, src->known_value);
  return m;
}

MachInsn *mi_append_vreg_const(int16_t op, int32_t value, IlSymbol *sym, PseudoReg *reg) {
  MachInsn *m = mi_append(op);
  m->kind1 = sym != nullptr ? K_SYMADDR : K_IMM;
  m->imm = value;
  m->ref1 = sym;
  m->kind2 = K_REG;
  m->ref2 = reg;
  m->dest = 1;
  count_use(reg);
  note_defs(m);
  if (op == I_MOV && sym == nullptr)
    vreg_known_value(reg, value);
  return m;
}

MachInsn *mi_append_const(int16_t op, int32_t value, IlSymbol *sym) {
  MachInsn *m = mi_append(op);
  m->kind1 = sym != nullptr ? K_SYMADDR : K_IMM;
  m->imm = value;
  m->ref1 = sym;
  return m;
}

MachInsn *mi_append_mem(int16_t op, uint8_t kind, IlSymbol *sym, int32_t disp, PseudoReg *base,
                        PseudoReg *index, uint8_t scale) {
  if (kind == K_REG)
    return mi_append_vreg(op, base);
  if (kind == K_IMM || kind == K_SYMADDR)
    return mi_append_const(op, disp, sym);
  // Placed behind the register case because mi_append_vreg does its own wait; a call through a
  // register would otherwise get two.
  wait_before_call(op);
  MachInsn *m = mi_append(op);
  set_mem(m, kind, sym, disp, base, index, scale);
  m->dest = writes_operand(op) ? 1 : 0;
  return m;
}

MachInsn *mi_append_reg_mem(int16_t op, PseudoReg *reg, uint8_t dest, uint8_t kind, IlSymbol *sym,
                            int32_t disp, PseudoReg *base, PseudoReg *index, uint8_t scale) {
  if (kind == K_REG) {
    MachInsn *m =
        dest == 0 ? mi_append_vreg_vreg(op, reg, base) : mi_append_vreg_vreg(op, base, reg);
    return m;
  }
  if (kind == K_IMM || kind == K_SYMADDR) {
    if (dest == 1)
      msg_cannot_generate();
    return mi_append_vreg_const(op, disp, sym, reg);
  }
  MachInsn *m = mi_append(op);
  m->kind1 = K_REG;
  m->ref1 = reg;
  count_use(reg);
  set_mem(m, kind, sym, disp, base, index, scale);
  m->dest = dest;
  note_defs(m);
  return m;
}

MachInsn *mi_append_const_mem(int16_t op, int32_t value, IlSymbol *value_sym, uint8_t kind,
                              IlSymbol *sym, int32_t disp, PseudoReg *base, PseudoReg *index,
                              uint8_t scale) {
  if (kind == K_REG)
    return mi_append_vreg_const(op, value, value_sym, base);
  MachInsn *m = mi_append(op);
  m->kind1 = value_sym != nullptr ? K_SYMADDR : K_IMM;
  m->imm = value;
  m->ref1 = value_sym;
  set_mem(m, kind, sym, disp, base, index, scale);
  m->dest = 1;
  return m;
}

// Takes a hardware register code and leaves ref2 null, so no pseudo-register use or definition is
// recorded, as in the constructors below.
MachInsn *mi_new_reg(MachInsn *after, int16_t op, uint8_t hw) {
  MachInsn *m = mi_new(after, op);
  m->kind2 = K_REG;
  m->hw2 = hw;
  m->dest = writes_operand(op) && !(insn_table[op].flags & 0x20000) ? 1 : 0;
  return m;
}

MachInsn *mi_new_reg_reg(MachInsn *after, int16_t op, uint8_t dst, uint8_t src) {
  MachInsn *m = mi_new(after, op);
  m->kind1 = K_REG;
  m->hw1 = dst;
  m->kind2 = K_REG;
  m->hw2 = src;
  return m;
}

MachInsn *mi_new_reg_const(MachInsn *after, int16_t op, uint8_t hw, int32_t value) {
  MachInsn *m = mi_new(after, op);
  m->kind1 = K_IMM;
  m->imm = value;
  m->kind2 = K_REG;
  m->hw2 = hw;
  m->dest = 1;
  return m;
}

MachInsn *mi_new_const(MachInsn *after, int16_t op, int32_t value) {
  MachInsn *m = mi_new(after, op);
  m->kind1 = K_IMM;
  m->imm = value;
  return m;
}

uint8_t mi_size_prefix(MachInsn *insn) {
  if (insn->size != 0)
    return insn->size;
  int cls = -1;
  // The extending moves have operands of two widths, and the source decides: movsx eax, bl looks
  // at bl (18), class 2, and gives 1. With a memory source no register tells, and the result is 0.
  if (insn->kind1 == K_REG && insn->op != I_MOVSX && insn->op != I_MOVZX)
    cls = hw_class(insn->hw1);
  else if (insn->kind2 == K_REG)
    cls = hw_class(insn->hw2);
  static const uint8_t sizes[4] = {4, 2, 1, 10};
  insn->size = cls >= 0 ? sizes[cls] : 0;
  return insn->size;
}

int mi_estimate_size(const MachInsn *insn) {
  static const int8_t table[6][17] = {{0, 4, 4, 5, 4, 1, 1, 5, 5, 2, 6, 6, 2, 6, 6, 6, 6},
                                      {4, 8, 8, 9, 8, 5, 5, 9, 9, 6, 10, 10, 6, 10, 10, 10, 10},
                                      {4, 8, 8, 9, 8, 5, 5, 9, 9, 6, 10, 10, 6, 10, 10, 10, 10},
                                      {5, 9, 9, 9, 9, 5, 5, 9, 9, 6, 10, 10, 6, 10, 10, 10, 10},
                                      {4, 8, 8, 9, 8, 5, 5, 9, 9, 6, 10, 10, 6, 10, 10, 10, 10},
                                      {1, 5, 5, 5, 5, 1, 1, 5, 5, 2, 6, 6, 2, 6, 6, 6, 6}};
  // The steps below correct this first sum. They don't read the value of a displacement or
  // constant, so the result is an estimate and not a bound.
  int n = insn_table[insn->op].opcode_bytes + (insn->imm2 != 0 ? 1 : 0) +
          table[insn->kind1 <= 5 ? insn->kind1 : 0][insn->kind2 <= 16 ? insn->kind2 : 0];
  if (operand_kind_attr[insn->kind2] & KA_DISP) {
    n -= 3;
    if (insn->kind1 >= 1 && insn->kind1 <= 4)
      n -= 3;
  }
  // On x86 a base of esp needs a SIB byte and the other bases save it. A base with no hardware
  // register yet (0) is counted as if it needed one.
  if (insn->kind2 >= K_BASE && insn->kind2 <= K_BASE_SYM && insn->hw2 != HW_ESP && insn->hw2 != 0)
    n -= 1;
  // ebp can't be encoded as a base without a displacement, so a zero byte is added.
  if ((insn->kind2 == K_BASE || insn->kind2 == K_BASE_INDEX || insn->kind2 == K_BASE_SCALED) &&
      insn->hw2 == HW_EBP)
    n += 1;
  // One byte for the 16-bit prefix, added once even if several of the tests hold.
  if (insn->size == 2 || (insn->kind1 == K_REG && hw_class(insn->hw1) == 1) ||
      ((operand_kind_attr[insn->kind2] & KA_BASE) && hw_class(insn->hw2) == 1))
    n += 1;
  return n;
}
