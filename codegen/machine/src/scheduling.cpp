// Scheduling of assigned code: per window, a dependency matrix over
// registers, memory and condition flags, then a list schedule that issues
// at each step the ready instruction that can start first (before
// assignment the one that lets values die soonest and starts new ones
// last; then the longer path to the window's end, then the incoming order).
#include "machine/scheduling.h"

#include "machine/flags.h"
#include "machine/sched_model.h"

#include "chain_reassoc.h"
#include "driver/options.h"
#include "insn_refs.h"
#include "opt/lists.h"
#include "sched_pressure.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace {

constexpr int kWindow = 32;
constexpr int kFstp = 110;
constexpr int kRegloop = 288;

// The first run, before register assignment, works on pseudo-registers: each
// gets a bit of its own in the window (bits 1 to 48), and one that must have
// a given hardware register also names that register (bits 49 to 56), so
// that two values wanting one register keep their order.
bool g_pseudo = false;
constexpr int kPseudoBits = 48;
std::map<const PseudoReg *, int> g_keys;
// Chain reassociation in the first run (units of source languages 1 and 2)
// and its queues and done list for the run.
ReassocWork *g_reassoc = nullptr;

// test eax, k right after a call: the result's test stays with the call.
bool tests_result_of_call(const MachInsn *call, const MachInsn *m) {
  return insn_is_call(call->op) && m->op == I_TEST && m->kind1 == K_IMM && m->kind2 == K_REG &&
         m->hw2 == HW_EAX;
}

bool integer_store(const MachInsn *m) {
  return m->op == I_MOV && m->dest == 1 && (operand_kind_attr[m->kind2] & KA_MEMORY);
}

// fbstp, fist, fistp, fst, fstp.
bool x87_store(const MachInsn *m) {
  return m->op == 49 || m->op == I_FIST || m->op == I_FISTP || m->op == I_FST || m->op == I_FSTP;
}

bool is_boundary(const MachInsn *m) {
  return m->op == I_LAB || m->op == I_PROC || m->op == I_ENDP || m->op == I_DIR ||
         m->op == I_EDIR || m->op == I_PLAB;
}
// x87 instructions: the table marks them by their unit (flags 0x40), the
// scheduling byte's 0x01 where it has one.
bool is_x87(const MachInsn *m) {
  return (insn_table[m->op].sched[0] & 0x01) || (insn_table[m->op].flags & 0x40);
}
bool has_mem(uint8_t kind) { return operand_kind_attr[kind] & KA_MEMORY; }

struct Effects {
  uint64_t reads = 0, writes = 0; // register masks, bit r for register index r (1..8)
  bool mem_read = false, mem_write = false;
  bool flags_read = false, flags_write = false;
  bool barrier = false;
  bool x87 = false;
  bool string =
      false; // movs, stos, cmps, scas, lods: memory through esi/edi and the direction flag
  bool direction = false;         // cld, std
  bool port = false;              // in, out
  bool segment = false;           // names a segment register
  bool rep_compare = false;       // a repeated cmps/scas: the flags stay when the count is 0
  uint64_t base = 0, index = 0;   // the address registers of the memory operand
  const MachInsn *mem = nullptr;  // the instruction's own memory operand, if that is all it touches
  const MachInsn *call = nullptr; // a call: its memory is what its alias list says
};

// After the frame is laid out a frame operand's displacement is its whole
// offset from the base register, whatever item it names.
bool frame_final(const MachInsn *m) {
  auto based = [](uint8_t k) { return k == K_BASE || k == K_BASE_DISP || k == K_BASE_SYM; };
  return !g_pseudo && based(m->kind2) && (m->flags_b & MB_FRAME_FINAL);
}

// Two memory operands on the same base (or none) and symbol whose bytes do
// not overlap are independent; so are two laid-out frame operands on the
// same base register.
bool disjoint(const MachInsn *a, const MachInsn *b) {
  if (a == nullptr || b == nullptr || a->mem == nullptr || b->mem == nullptr)
    return false;
  auto plain = [](uint8_t k) { return k == K_ABS || k == K_BASE_DISP || k == K_BASE_SYM; };
  // [r] is [r + 0].
  auto kind = [](uint8_t k) { return k == K_BASE ? uint8_t{K_BASE_DISP} : k; };
  bool frame = frame_final(a) && frame_final(b) && a->hw2 == b->hw2;
  if (!frame) {
    if (!plain(kind(a->kind2)) || kind(a->kind2) != kind(b->kind2) || a->mem->sym != b->mem->sym)
      return false;
    if (a->kind2 != K_ABS && (a->hw2 != b->hw2 || (g_pseudo && a->ref2 != b->ref2)))
      return false;
  }
  int64_t da = a->mem->disp, db = b->mem->disp;
  int sa = a->size == 0 ? 4 : a->size, sb = b->size == 0 ? 4 : b->size;
  return da + sa <= db || db + sb <= da;
}

// Two accesses whose alias lists (the storage each may reach) do not meet
// are independent, wherever their addresses come from.
bool apart_by_alias(const MachInsn *a, const MachInsn *b) {
  if (a == nullptr || b == nullptr || a->mem == nullptr || b->mem == nullptr ||
      a->mem->alias == nullptr || b->mem->alias == nullptr)
    return false;
  return !opt_lists_may_alias(a->mem->alias, b->mem->alias, nullptr);
}

// Where a named access lies: in a stack frame (automatics, parameters and
// temporaries) or in static storage, the item that owns the bytes (a
// member's structure), and the bytes themselves where the item's place is
// known.
struct Place {
  enum Area : uint8_t { NONE, FRAME, STATIC } area = NONE;
  const IlSymbol *root = nullptr;
  bool at_known = false;
  int64_t at = 0;        // the first byte, from the root's start
  bool laid_out = false; // `where` holds the position in the frame or segment
  int64_t where = 0;     // frame offset, or offset in the root's segment
  int64_t size = 0;
};

bool volatile_item(const IlSymbol *s) {
  return (s->attributes & 0x08000000) || (s->storage_attributes & 0x08000000);
}

// Bytes touched: the operand's size; without one the symbol's, at most 4
// for an integer instruction, else 4.
int64_t access_size(const MachInsn *m) {
  if (m->size != 0)
    return m->size;
  int64_t s = m->mem->sym->size > 0 ? m->mem->sym->size : 4;
  return is_x87(m) ? s : std::min<int64_t>(s, 4);
}

// The current procedure's frame base: before assignment the fixed register
// selection names, after it ebp.
bool own_frame_base(const MachInsn *m) {
  if (!g_pseudo)
    return hw_full(m->hw2) == HW_EBP;
  const PseudoReg *b = m->ref2;
  return b != nullptr && (b->flags & VREG_FIXED) && hw_full(b->hw) == HW_EBP;
}

// The place of a memory operand that names its item directly: a static item
// at its address, or a frame item on a frame base. Storage reached through
// a pointer (based items, import pointers) or an index has no place.
Place place_of(const MachInsn *m) {
  Place p;
  const IlSymbol *s = m->mem != nullptr ? m->mem->sym : nullptr;
  if (s == nullptr)
    return p;
  int64_t at = m->mem->disp;
  const IlSymbol *root = s;
  while ((root->flags & SYM_MEMBER) && root->parent != nullptr) {
    at += root->offset;
    root = root->parent;
  }
  if (root->base != nullptr || s->base != nullptr || root->import_pointer != nullptr)
    return p;
  uint8_t c = root->storage_class;
  p.root = root;
  p.size = access_size(m);
  if (c >= 4 && c <= 7 && m->kind2 == K_ABS) {
    p.area = Place::STATIC;
    p.at_known = true;
    p.at = at;
    // Items of the unit's own segments have their offsets there.
    p.laid_out = c != 6 && (root->flags & SYM_PLACED) && !(root->flags & SYM_COMMUNAL);
    p.where = root->offset + at;
    return p;
  }
  bool based = m->kind2 == K_BASE || m->kind2 == K_BASE_DISP || m->kind2 == K_BASE_SYM;
  if ((c == 1 || c == 2) && based) {
    p.area = Place::FRAME;
    // Within the current frame: before the frame is laid out the operand's
    // displacement is from the item, after it from the frame base.
    if (!own_frame_base(m) || s != root)
      return p;
    if (frame_final(m)) {
      p.laid_out = true;
      p.where = m->mem->disp;
    } else if (g_pseudo && (s->flags & SYM_PLACED)) {
      p.laid_out = true;
      p.where = s->offset + m->mem->disp;
    }
    p.at_known = true;
    p.at = m->mem->disp;
  }
  return p;
}

bool ranges_meet(int64_t a, int64_t sa, int64_t b, int64_t sb) { return a < b + sb && b < a + sa; }

// Named storage apart by its storage class and place: a frame item and a
// static item never share bytes; two items of one area do not when their
// places in it (frame offsets, or offsets in one segment) are apart, or,
// where places are not comparable, when both accesses stay within their own
// distinct items. Items the alias sets may overlay, and two volatile items,
// keep their order.
bool storage_apart(const MachInsn *a, const MachInsn *b) {
  if (a == nullptr || b == nullptr)
    return false;
  Place x = place_of(a), y = place_of(b);
  if (x.area == Place::NONE || y.area == Place::NONE)
    return false;
  if (volatile_item(a->mem->sym) && volatile_item(b->mem->sym))
    return false;
  IlSymbol *rx = const_cast<IlSymbol *>(x.root), *ry = const_cast<IlSymbol *>(y.root);
  if (rx != ry && (sym_may_alias(rx, ry) || sym_may_alias(a->mem->sym, b->mem->sym)))
    return false;
  if (x.area != y.area)
    return true;
  if (rx == ry) {
    bool comparable =
        x.at_known && y.at_known && x.laid_out == y.laid_out && frame_final(a) == frame_final(b);
    if (!comparable)
      return false;
    int64_t px = x.laid_out ? x.where : x.at, py = y.laid_out ? y.where : y.at;
    return !ranges_meet(px, x.size, py, y.size);
  }
  if (x.laid_out && y.laid_out && (x.area == Place::FRAME || rx->segment == ry->segment))
    return !ranges_meet(x.where, x.size, y.where, y.size);
  if (x.area == Place::FRAME)
    return false; // a place not known yet may still be shared
  auto within = [](const Place &p) {
    return p.root->size > 0 && p.at >= 0 && p.at + p.size <= p.root->size;
  };
  return within(x) && within(y);
}

// Whether the memory operand is addressed through esp: the call's own
// arguments and return address live there.
bool through_esp(const MachInsn *x) {
  if (!(operand_kind_attr[x->kind2] & KA_BASE))
    return false;
  if (!g_pseudo)
    return hw_full(x->hw2) == HW_ESP;
  const PseudoReg *b = x->ref2;
  return b != nullptr && hw_full(b->bound_reg != 0 ? b->bound_reg : b->hw) == HW_ESP;
}

// The run-time routines the code generator calls on its own (64-bit
// arithmetic, stack probes, profiling hooks) carry an alias list that names
// only the routine: they touch none of the program's storage.
bool own_routine_only(const MachInsn *call, const ListCell *list) {
  return list != nullptr && list->next == nullptr && call->mem != nullptr &&
         list->value == call->mem->sym;
}

// Whether a call and another instruction's memory access are apart: the
// access has a memory operand of its own, not through esp, and the call's
// alias list says the call cannot reach it. A list that does not tell what
// the call touches (no alias sets among its symbols) proves nothing.
bool call_apart(const MachInsn *call, const struct Effects &o);

void add_reg(uint64_t &mask, uint8_t hw) {
  uint8_t f = hw_full(hw);
  if (f >= 1 && f <= 8)
    mask |= uint64_t{1} << f;
}

// A pseudo-register's bits; false when the window has no bit left for it.
bool add_vreg(uint64_t &mask, const PseudoReg *r) {
  if (r == nullptr)
    return true;
  auto it = g_keys.find(r);
  if (it == g_keys.end()) {
    if (static_cast<int>(g_keys.size()) == kPseudoBits)
      return false;
    it = g_keys.emplace(r, static_cast<int>(g_keys.size()) + 1).first;
  }
  mask |= uint64_t{1} << it->second;
  uint8_t hw = r->bound_reg != 0 ? r->bound_reg : (r->flags & VREG_FIXED) ? r->hw : 0;
  uint8_t f = hw_full(hw);
  if (f >= 1 && f <= 8)
    mask |= uint64_t{1} << (kPseudoBits + f);
  return true;
}

// The register of one operand position: hardware code after assignment, the
// pseudo-register before.
bool add_operand(uint64_t &mask, uint8_t hw, const void *vreg, bool &barrier) {
  if (!g_pseudo) {
    add_reg(mask, hw);
    return true;
  }
  if (!add_vreg(mask, static_cast<const PseudoReg *>(vreg)))
    barrier = true;
  return !barrier;
}

// A table row that only names the unit (bswap, cld, cmpxchg ...) says
// nothing of what the instruction reads and writes: it keeps its place.
bool described(const InsnInfo &info) { return (info.flags & ~0x61u) != 0; }

constexpr int kCld = 14, kStd = 253;
constexpr int kIn = 137, kIn8 = 138, kOut = 187, kOut8 = 188;
bool is_string(int op) { return (insn_table[op].flags >> 24) & 0x01; }

// What an instruction does with its extra slots 1 to 3 (two bits a slot:
// 1 read, 2 written); -1 where the slots are not described, which keeps the
// instruction in its place.
int slot_access(int op) {
  constexpr int R = 1, W = 2, B = 3;
  auto s = [](int a, int b = 0, int c = 0) { return a | b << 2 | c << 4; };
  switch (op) {
  case 11: // cbw, cwde
  case 42:
  case 134: // imul, one operand, 16 bits
    return s(B);
  case 12: // cdq, cwd
  case 41:
    return s(R, W);
  case 35: // cmps, movs
  case 36:
  case 37:
  case 177:
  case 178:
  case 179:
    return s(B, B, B);
  case 44: // div, idiv
  case 132:
    return s(B, B);
  case 114: // fnstsw ax
  case kIn8:
    return s(W);
  case 135: // imul, mul
  case 182:
    return s(B, W);
  case kIn:
    return s(W, R);
  case kOut:
    return s(R, R);
  case kOut8:
  case 200: // the rotates and shifts by cl, sahf
  case 203:
  case 211:
  case 214:
  case 215:
  case 218:
  case 242:
  case 244:
  case 247:
  case 249:
    return s(R);
  case 220: // scas: eax, ecx, edi
  case 221:
  case 222:
    return s(R, B, B);
  case 255: // stos: ecx (counted down under rep), edi, eax
  case 256:
  case 257:
    return s(B, B, R);
  default:
    return -1;
  }
}

// The register a slot names: its pseudo-register before assignment, the
// register given to it after. False when that cannot be told.
bool add_slot(uint64_t &mask, const PseudoReg *r, bool &barrier) {
  if (g_pseudo) {
    if (!add_vreg(mask, r))
      barrier = true;
    return !barrier;
  }
  if (r->hw == 0)
    barrier = true;
  else
    add_reg(mask, r->hw);
  return !barrier;
}

// The bit of hardware register r (1..8) named by the instruction itself.
uint64_t hw_bit(int r) { return uint64_t{1} << (g_pseudo ? kPseudoBits + r : r); }

// 1: the x87 instruction reads its memory operand (loads, arithmetic and
// compares on memory); 2: it stores into it; 0: neither is known.
int x87_memory_access(int op) {
  switch (op) {
  case 84: // fld, fild, fbld
  case 77:
  case 48:
  case 46: // fadd, fmul, fsub, fsubr, fdiv, fdivr
  case 94:
  case 115:
  case 117:
  case 66:
  case 68:
  case 71: // fiadd, fimul, fisub, fisubr, fidiv, fidivr
  case 78:
  case 82:
  case 83:
  case 75:
  case 76:
  case 59: // fcom, fcomp, ficom, ficomp
  case 60:
  case 72:
  case 73:
    return 1;
  case 109: // fst, fstp, fist, fistp, fbstp
  case 110:
  case 80:
  case 81:
  case 49:
    return 2;
  default:
    return 0;
  }
}

// setpe, setpo, jpe, jpo, cmovpe and cmovpo.
bool reads_parity(int op) {
  return op == 236 || op == 237 || op == I_JPE || op == I_JPO || op == 31 || op == 32;
}

bool call_apart(const MachInsn *call, const Effects &o) {
  const MachInsn *x = o.mem;
  if (x == nullptr || x->mem == nullptr || o.string || through_esp(x))
    return false;
  ListCell *list = call->mem != nullptr ? call->mem->alias : nullptr;
  if (list == nullptr)
    return false;
  if (own_routine_only(call, list))
    return true;
  if (!opt_alias_list_informative(list))
    return false;
  ListCell *access = x->mem->alias;
  IlSymbol *sym = x->mem->sym;
  if (access == nullptr && sym == nullptr)
    return false;
  if (access != nullptr && opt_lists_may_alias(list, access, nullptr))
    return false;
  return sym == nullptr || !opt_list_may_alias_symbol(list, sym);
}

// A call passes its argument registers (slots 3 to 6 and 9 to 15, and its
// linkage's argument registers), gets its results in slots 1, 2, 7 and 8,
// and destroys the general registers its callee's linkage does not keep
// (every one through a pointer, whose linkage is not known here). It moves
// esp: a callee that removes its arguments, a stack probe. Its memory is
// judged against each access apart (call_apart).
Effects call_effects(const MachInsn *m) {
  Effects e;
  e.call = m;
  e.mem_read = e.mem_write = true;
  e.flags_write = true;
  const IlSymbol *callee = m->kind2 == K_LABEL && m->mem != nullptr ? m->mem->sym : nullptr;
  const LinkageInfo *l = callee != nullptr ? &linkage_info(callee) : nullptr;
  if (m->kind1 == K_REG)
    add_operand(e.reads, m->hw1, m->ref1, e.barrier);
  if (operand_kind_attr[m->kind2] & KA_BASE)
    add_operand(e.reads, m->hw2, m->ref2, e.barrier);
  if (operand_kind_attr[m->kind2] & KA_INDEX)
    add_operand(e.reads, m->hw_index, m->index, e.barrier);
  if (m->extra != nullptr) {
    auto both = [&](int n) {
      const PseudoReg *r = mi_extra_vreg(m, n);
      if (r != nullptr) {
        add_slot(e.reads, r, e.barrier);
        add_slot(e.writes, r, e.barrier);
      }
      return r != nullptr;
    };
    for (int n = 3; n <= 6 && both(n); ++n) {
    }
    for (int n = 9; n <= 15 && both(n); ++n) {
    }
    for (int n : {1, 2, 7, 8})
      if (const PseudoReg *r = mi_extra_vreg(m, n))
        add_slot(e.writes, r, e.barrier);
  }
  if (l != nullptr) {
    for (int k = 0; k < 6 && l->gp_param_regs[k] != 0; ++k)
      if (uint8_t f = hw_full(l->gp_param_regs[k]); f >= 1 && f <= 8) {
        e.reads |= hw_bit(f);
        e.writes |= hw_bit(f);
      }
    for (uint8_t hw : {l->result_reg, l->result_reg2})
      if (uint8_t f = hw_full(hw); hw != 0 && f >= 1 && f <= 8)
        e.writes |= hw_bit(f);
  }
  for (int code = 1; code <= 6; ++code)
    if (l == nullptr || !l->preserved[code - 1])
      e.writes |= hw_bit(code);
  e.reads |= hw_bit(HW_ESP);
  e.writes |= hw_bit(HW_ESP);
  return e;
}

// The pseudo-instructions that stand for code of their own: the argument
// area's esp adjustments, a resize or a constant product (both become
// instructions that may set the flags) and the loop mark, which stays glued
// to the store after it.
bool plain_pseudo(int op) {
  return op == I_PARMALIGN || op == I_PARMCLEANUP || op == I_REGRSZ || op == I_REGCMUL ||
         op == kRegloop;
}

// A resize or a constant product: the value of the second register in the
// first; the same register is read as well.
Effects value_pseudo_effects(const MachInsn *m) {
  Effects e;
  e.flags_write = true;
  if (m->kind1 != K_REG || (m->op == I_REGRSZ && !(operand_kind_attr[m->kind2] & KA_BASE)) ||
      (m->op == I_REGCMUL && m->kind2 != K_REG)) {
    e.barrier = true;
    return e;
  }
  add_operand(e.reads, m->hw2, m->ref2, e.barrier);
  add_operand(e.writes, m->hw1, m->ref1, e.barrier);
  bool same = g_pseudo ? m->ref1 == m->ref2 : hw_full(m->hw1) == hw_full(m->hw2);
  if (same || (m->op == I_REGCMUL && m->imm2 == 0))
    add_operand(e.reads, m->hw1, m->ref1, e.barrier);
  return e;
}

// leave: esp from ebp, ebp from the stack. The frame is gone after it, so
// every memory access keeps its side.
Effects leave_effects() {
  Effects e;
  e.reads = e.writes = hw_bit(HW_EBP) | hw_bit(HW_ESP);
  e.mem_read = e.mem_write = true;
  return e;
}

Effects effects_of(const MachInsn *m) {
  Effects e;
  const InsnInfo &info = insn_table[m->op];
  e.x87 = is_x87(m);
  e.string = is_string(m->op);
  e.direction = m->op == kCld || m->op == kStd;
  e.port = m->op == kIn || m->op == kIn8 || m->op == kOut || m->op == kOut8;
  // Serialising, x87 control and system instructions (second scheduling
  // byte 0x08 or 0x04) and locked or segment-prefixed ones keep their place.
  bool repeat = e.string && (m->prefix & ~0x07) == 0;
  if (m->op == I_CALL && m->prefix == 0 && m->segment == 0)
    return call_effects(m);
  if (m->op == I_LEAVE)
    return leave_effects();
  if (m->op == I_REGRSZ || m->op == I_REGCMUL)
    return value_pseudo_effects(m);
  if ((insn_is_pseudo(m->op) && !plain_pseudo(m->op)) || insn_is_call(m->op) ||
      m->op == I_JMP_PROC || (m->prefix != 0 && !repeat) || m->segment != 0 || m->op == I_LEAVE ||
      m->op == I_RET || m->op == I_RETF || m->op == I_INT || (info.sched[1] & 0x0C) ||
      (m->extra != nullptr && slot_access(m->op) < 0) || (!described(info) && !e.direction)) {
    e.barrier = true;
    return e;
  }
  if (e.direction)
    return e;
  e.rep_compare = m->prefix != 0 && (m->op == 35 || m->op == 36 || m->op == 37 || m->op == 220 ||
                                     m->op == 221 || m->op == 222);
  bool writes = info.flags & 0x100000;
  if (m->kind1 == K_REG) {
    add_operand(e.reads, m->hw1, m->ref1, e.barrier);
    if (writes && m->dest == 0)
      add_operand(e.writes, m->hw1, m->ref1, e.barrier);
  }
  if (m->kind1 == K_ABS)
    e.mem_read = true;
  if (m->kind2 == K_REG) {
    add_operand(e.reads, m->hw2, m->ref2, e.barrier);
    if (writes && m->dest == 1)
      add_operand(e.writes, m->hw2, m->ref2, e.barrier);
  } else if (has_mem(m->kind2)) {
    if (operand_kind_attr[m->kind2] & KA_BASE) {
      add_operand(e.reads, m->hw2, m->ref2, e.barrier);
      add_operand(e.base, m->hw2, m->ref2, e.barrier);
    }
    if (operand_kind_attr[m->kind2] & KA_INDEX) {
      add_operand(e.reads, m->hw_index, m->index, e.barrier);
      add_operand(e.index, m->hw_index, m->index, e.barrier);
    }
    if (m->op != I_LEA) {
      e.mem_read = true;
      e.mem_write = writes && m->dest == 1;
      e.mem = m;
    }
  }
  if (m->op == I_XCHG) {
    add_operand(e.writes, m->hw1, m->ref1, e.barrier);
    if (m->kind2 == K_REG)
      add_operand(e.writes, m->hw2, m->ref2, e.barrier);
    else
      e.mem_write = true;
  }
  for (uint8_t r = 1; r <= 8; ++r) {
    if (info.implicit_regs & (1u << (2 * (r - 1))))
      e.reads |= hw_bit(r);
    if (info.implicit_regs & (2u << (2 * (r - 1))))
      e.writes |= hw_bit(r);
  }
  if (m->extra != nullptr) {
    int access = slot_access(m->op);
    for (int n = 1; n <= 3; ++n) {
      const PseudoReg *r = mi_extra_vreg(m, n);
      int a = (access >> (2 * (n - 1))) & 3;
      if (r == nullptr || a == 0)
        continue;
      if (a & 1)
        add_slot(e.reads, r, e.barrier);
      if (a & 2)
        add_slot(e.writes, r, e.barrier);
    }
    if (e.barrier)
      return e;
  }
  // Segment registers: ordered against every memory access.
  auto segment_reg = [](uint8_t hw) { return hw >= HW_SS && hw <= HW_GS; };
  e.segment =
      (m->kind1 == K_REG && segment_reg(m->hw1)) || (m->kind2 == K_REG && segment_reg(m->hw2));
  if (e.string) {
    // Through esi and edi: any place.
    bool stores = m->op == 177 || m->op == 178 || m->op == 179 || m->op == 255 || m->op == 256 ||
                  m->op == 257;
    e.mem_read = !(m->op == 255 || m->op == 256 || m->op == 257);
    e.mem_write = stores;
    // What it reaches is only what its alias list names, when it has one.
    e.mem = m->mem != nullptr && m->mem->alias != nullptr ? m : nullptr;
  }
  // The stack instructions touch memory at esp. An x87 load, arithmetic
  // on memory or store of a sized operand touches that operand only; other
  // x87 instructions may touch any memory.
  int x87_access = e.x87 && e.mem != nullptr && m->size != 0 ? x87_memory_access(m->op) : 0;
  if (m->op == I_PUSH || m->op == I_POP || m->kind1 == K_ABS || (e.x87 && x87_access == 0)) {
    e.mem_read = e.mem_write = true;
    e.mem = nullptr;
  } else if (x87_access != 0) {
    e.mem_read = x87_access == 1;
    e.mem_write = x87_access == 2;
  }
  const uint8_t *cc = info.cc_effect;
  e.flags_read = ((cc[0] | cc[1] | cc[2] | cc[3]) & 0x01) != 0;
  e.flags_write = ((cc[0] | cc[1] | cc[2] | cc[3]) & 0x3E) != 0;
  // The x87 rows do not say which compares set the flags (fcomi, fucomi) or
  // which moves read them (fcmov): all count as both.
  if (e.x87)
    e.flags_read = e.flags_write = true;
  // PF is not among the table's flags: its readers read the flags.
  if (reads_parity(m->op) || mi_reads_carry_unlisted(m->op))
    e.flags_read = true;
  // A repeated compare that runs no round leaves the flags as they were.
  if (e.rep_compare)
    e.flags_read = true;
  return e;
}

// The processor model of the run (pass 0 before assignment, pass 1 after).
SchedModel current_model() {
  return sched_select_model(backend_options.processor_model, g_pseudo ? 0 : 1);
}

enum Pairing : uint8_t { PAIR_U = 0x08, PAIR_V = 0x10, PAIR_UV = 0x20, PAIR_NONE = 0x40 };

bool shifts_by_one(int op) {
  switch (op) {
  case 199: // rcl, rcr, rol, ror by one
  case 202:
  case 210:
  case 213:
  case I_SAR_1:
  case I_SHL_1:
  case I_SHR_1:
    return true;
  default:
    return false;
  }
}

uint8_t pairing_of(const MachInsn *m, const SchedModel &model) {
  const InsnInfo &info = insn_table[m->op];
  if (insn_is_pseudo(m->op))
    return PAIR_NONE;
  if (is_x87(m)) {
    // Two x87 units pair an fxch (second unit only) with the x87
    // instruction before it.
    if (model.x87_units < 2)
      return PAIR_U;
    if (!(info.sched[0] & 0x80)) {
      uint8_t c = info.sched[0] & 0xF8;
      return c == 0 ? static_cast<uint8_t>(PAIR_NONE) : c;
    }
    return m->op == I_FLD && !(m->size == 10 && has_mem(m->kind2)) ? PAIR_U : PAIR_NONE;
  }
  // One integer unit: every integer instruction issues alone.
  if (model.int_units == 1)
    return PAIR_U;
  uint8_t c;
  bool number_and_disp = m->kind1 == K_IMM && (operand_kind_attr[m->kind2] & KA_DISP);
  if (!(info.sched[0] & 0x80)) {
    c = number_and_disp ? static_cast<uint8_t>(PAIR_NONE)
                        : static_cast<uint8_t>(info.sched[0] & 0xF8);
  } else if (m->op == I_MOV) {
    bool segment = (m->kind1 == K_REG && m->hw1 >= HW_SS && m->hw1 <= HW_GS) ||
                   (m->kind2 == K_REG && m->hw2 >= HW_SS && m->hw2 <= HW_GS);
    c = segment || number_and_disp ? PAIR_NONE : PAIR_UV;
  } else if (m->op == I_PUSH || m->op == I_POP) {
    c = has_mem(m->kind2) ? PAIR_NONE : PAIR_UV;
  } else if (info.flags & 0x800000) {
    c = shifts_by_one(m->op) ? PAIR_U : PAIR_NONE;
  } else if (m->op == I_TEST) {
    c = m->kind1 == K_IMM ? PAIR_NONE : PAIR_UV;
  } else {
    c = PAIR_NONE;
  }
  if (c == 0)
    c = PAIR_NONE;
  // Operand-size and segment prefixes keep an instruction in the first pipe
  // (known only once registers are assigned).
  if (g_pseudo)
    return c;
  bool word = m->size == 2 || hw_class(m->hw1) == 1 || hw_class(m->hw2) == 1;
  if (c != PAIR_NONE && (word || m->segment != 0 || m->prefix != 0))
    c = PAIR_U;
  return c;
}

std::vector<SchedIssue> g_last_issues;

class Window {
public:
  Window(MachInsn *first, int count) : n_(count), model_(current_model()) {
    g_keys.clear();
    MachInsn *m = first;
    for (int i = 0; i < n_; ++i, m = m->next) {
      insn_[i] = m;
      fx_[i] = effects_of(m);
      lat_[i] = sched_model_latency(m, model_);
      x87_delay_[i] = sched_x87_delay(m, model_);
      pair_[i] = pairing_of(m, model_);
      if (sched_is_chain_op(m->op)) {
        for (int k = 0; k < i; ++k)
          repeated_chain_op_ |= insn_[k]->op == m->op;
      }
    }
  }

  // Schedules the window; false when chain reassociation rewrote it instead
  // (the issued instructions first, the queues applied): the caller then
  // schedules the code from the window's start afresh.
  bool schedule(MachInsn *before_first) {
    size_t issues_before = g_last_issues.size();
    build();
    // The critical path from each instruction, and the cycles of it that
    // are waits beyond latencies (address generation, x87 results).
    std::array<int, kWindow> path{}, delay_path{};
    for (int i = n_ - 1; i >= 0; --i) {
      path[i] = lat_[i];
      for (int j = i + 1; j < n_; ++j)
        if (dep_[i][j] != 0) {
          path[i] = std::max(path[i], (dep_[i][j] == 2 ? lat_[i] + delay_[i][j] : 0) + path[j]);
          delay_path[i] =
              std::max(delay_path[i], (dep_[i][j] == 2 ? delay_[i][j] : 0) + delay_path[j]);
        }
    }
    // How many instructions each one alone still holds back: among equals
    // the one that frees the most goes first.
    std::array<bool, kWindow> done{};
    std::array<int, kWindow> sole_succs{};
    auto last_pred = [&](int j) {
      int left = 0, k = -1;
      for (int i = 0; i < j; ++i)
        if (dep_[i][j] != 0 && !done[i])
          ++left, k = i;
      return left == 1 ? k : -1;
    };
    for (int j = 0; j < n_; ++j)
      if (int k = last_pred(j); k >= 0)
        ++sole_succs[k];
    // Cycle by cycle: the first pipe takes the best ready instruction that
    // may go there, the second pipe an instruction that may pair with it.
    std::array<int, kWindow> ready_at{};
    std::array<int, kWindow> order{};
    std::array<int, kWindow> issue_cycle{};
    // Runs of stores and of x87 operations, and of flds, issued in a row:
    // past them another kind of instruction goes first.
    int stores_in_row = 0, x87_in_row = 0, flds_in_row = 0;
    // On the 80386, after assignment and until the window's first real
    // instruction issues, the smallest of the ready instructions go first.
    bool by_size = !g_pseudo && model_.pipe == 0;
    std::array<bool, kWindow> smallest{};
    // Before assignment: the references not yet issued, each ready
    // instruction's pressure score, and the instructions that start live
    // ranges, numbered in the incoming order.
    RefsLeft left;
    WindowSaved saved(insn_.data(), g_pseudo ? n_ : 0);
    std::array<int, kWindow> score{}, start_no{};
    int starts_issued = 0, starts = 0;
    for (int i = 0; i < n_; ++i)
      if (g_pseudo && !fx_[i].x87 && pressure_starts_range(insn_[i]))
        start_no[i] = ++starts;
    BlockPressure pressure_before = block_pressure();
    // The ready list as scoring walks it: the latest to become ready first.
    std::vector<int> ready_list;
    auto became_ready = [&](int j) {
      if (!done[j] && preds_done(j, done) &&
          std::find(ready_list.begin(), ready_list.end(), j) == ready_list.end())
        ready_list.insert(ready_list.begin(), j);
    };
    for (int i = 0; i < n_; ++i)
      became_ready(i);
    // Live-range starts held back for a cycle, and those whose issue grows
    // the block's estimate.
    std::array<bool, kWindow> postponed{}, postpone_next{}, grows{};
    auto better = [&](int a, int b) {
      if (b < 0)
        return true;
      if (by_size && smallest[a] != smallest[b])
        return smallest[a];
      if (stores_in_row > 1 || x87_in_row > 1) {
        if (x87_store(insn_[a]) != x87_store(insn_[b]))
          return x87_store(insn_[b]);
        if (integer_store(insn_[a]) != integer_store(insn_[b]))
          return integer_store(insn_[b]);
      }
      if (flds_in_row > 2 && (insn_[a]->op == I_FLD) != (insn_[b]->op == I_FLD))
        return insn_[b]->op == I_FLD;
      if (g_pseudo && score[a] != score[b])
        return score[a] < score[b];
      if (delay_path[a] != delay_path[b])
        return delay_path[a] > delay_path[b];
      if (path[a] != path[b])
        return path[a] > path[b];
      if (sole_succs[a] != sole_succs[b])
        return sole_succs[a] > sole_succs[b];
      return a < b;
    };
    // The integer and x87 units: an instruction keeps its unit busy for its
    // latency, and a kind of instruction issues only when every unit of
    // that kind is idle (-1: no such unit).
    std::array<int, 2> int_busy{0, model_.int_units > 1 ? 0 : -1};
    std::array<int, 2> fp_busy{0, model_.x87_units > 1 ? 0 : -1};
    auto units_of = [&](int i) -> std::array<int, 2> & { return fx_[i].x87 ? fp_busy : int_busy; };
    auto idle = [&](int i) {
      const std::array<int, 2> &u = units_of(i);
      return u[0] <= 0 && u[1] <= 0;
    };
    int issued = 0;
    int glued_next = -1; // the instruction that must issue next
    for (int cycle = 0; issued < n_; ++cycle) {
      if (g_reassoc != nullptr && repeated_chain_op_ &&
          reassociate(cycle, ready_at, done, issue_cycle)) {
        g_last_issues.resize(issues_before);
        block_pressure() = pressure_before;
        int k = issued;
        for (int i = 0; i < n_; ++i)
          if (!done[i])
            order[k++] = i;
        relink(before_first, order);
        sched_apply_reassoc_queues(*g_reassoc);
        return false;
      }
      std::array<int, kWindow> ready{};
      int nready = 0;
      postponed = postpone_next;
      postpone_next = {};
      for (int i = 0; i < n_; ++i)
        if (!done[i] && ready_at[i] <= cycle && preds_done(i, done) &&
            (glued_next < 0 || i == glued_next) && idle(i) && !postponed[i])
          ready[nready++] = i;
      if (g_pseudo) {
        int least = INT32_MAX;
        for (int i : ready_list)
          score[i] = pressure_score(insn_[i], i, left, saved, least);
      }
      if (by_size) {
        std::array<int, kWindow> size{};
        int least = INT32_MAX;
        for (int k = 0; k < nready; ++k) {
          int i = ready[k];
          size[i] = mi_estimate_size(insn_[i]) + (glue_[i] ? mi_estimate_size(insn_[i + 1]) : 0);
          least = std::min(least, size[i]);
        }
        for (int k = 0; k < nready; ++k)
          smallest[ready[k]] = size[ready[k]] == least;
      }
      std::sort(ready.begin(), ready.begin() + nready, [&](int a, int b) { return better(a, b); });
      int u = -1, v = -1;
      // Integer and x87 instructions pair only with their own kind.
      auto same_kind = [&](int a, int b) { return a < 0 || fx_[a].x87 == fx_[b].x87; };
      for (int k = 0; k < nready; ++k) {
        int i = ready[k];
        uint8_t c = pair_[i];
        if (u < 0 && c != PAIR_V && same_kind(v, i)) {
          u = i;
        } else if (u >= 0 && c == PAIR_U && pair_[u] == PAIR_UV && v < 0 && same_kind(u, i)) {
          v = u; // the first pipe goes to the instruction that needs it
          u = i;
        } else if (v < 0 && (c == PAIR_V || c == PAIR_UV) && same_kind(u, i)) {
          v = i;
        }
      }
      if (u < 0) { // alone in the first pipe
        u = v;
        v = -1;
      }
      if (u >= 0 && (pair_[u] == PAIR_NONE || glue_[u]))
        v = -1;
      bool v_attached = false;
      if (u >= 0 && v < 0 && glued_next < 0 && pair_[u] != PAIR_NONE && !glue_[u]) {
        v = attached(u, cycle, ready_at, done, better);
        v_attached = v >= 0;
      }
      // A live range started ahead of the ones before it waits while the
      // block already keeps many values live, or while x87 work runs
      // beside many live values.
      if (g_pseudo && glued_next < 0) {
        BlockPressure &p = block_pressure();
        bool x87_busy = fp_busy[0] > 0 || fp_busy[1] > 0;
        for (int *c : {&u, &v}) {
          if (*c < 0 || fx_[*c].x87 || start_no[*c] - 1 <= starts_issued)
            continue;
          if (p.largest < 6 && !(p.live > 4 && x87_busy)) {
            grows[*c] = p.largest < 5;
            continue;
          }
          for (int i = 0; i < n_; ++i)
            postpone_next[i] = postpone_next[i] || (!done[i] && start_no[i] > starts_issued + 1);
          if (c == &u && v_attached)
            v = -1;
          *c = -1;
        }
      }
      if (u >= 0)
        glued_next = glue_[u] ? u + 1 : -1;
      for (int k : {u, v}) {
        if (k < 0)
          continue;
        std::array<int, 2> &units = units_of(k);
        int &unit = units[k == v && units[1] >= 0 ? 1 : 0];
        unit = std::max(unit, lat_[k]);
        done[k] = true;
        issue_cycle[k] = cycle;
        order[issued++] = k;
        g_last_issues.push_back({insn_[k], cycle});
        const MachInsn *m = insn_[k];
        stores_in_row = integer_store(m) ? stores_in_row + 1 : 0;
        x87_in_row = (insn_table[m->op].sched[1] & 0x10) ? x87_in_row + 1 : 0;
        flds_in_row = m->op == I_FLD ? flds_in_row + 1 : 0;
        if (m->op != I_REGASGP && m->op != I_REGASFP)
          by_size = false;
        if (g_pseudo) {
          pressure_track(m, left);
          if (fx_[k].x87) {
            pressure_note_x87(m, left);
          } else if (start_no[k] > 0) {
            ++starts_issued;
            block_pressure().largest += grows[k];
          }
          std::erase(ready_list, k);
          for (int j = k + 1; j < n_; ++j)
            if (dep_[k][j] != 0)
              became_ready(j);
        }
      }
      for (std::array<int, 2> *units : {&int_busy, &fp_busy})
        for (int &b : *units)
          if (b > 0)
            --b;
      std::array<bool, kWindow> freed{};
      for (int k : {u, v}) {
        if (k < 0)
          continue;
        for (int j = k + 1; j < n_; ++j)
          if (dep_[k][j] != 0) {
            ready_at[j] = std::max(ready_at[j], cycle + wait(k, j));
            if (int last = last_pred(j); last >= 0 && !freed[j])
              ++sole_succs[last];
            freed[j] = true;
          }
      }
    }
    relink(before_first, order);
    return true;
  }

private:
  int n_;
  SchedModel model_;
  std::array<int, kWindow> x87_delay_{};
  std::array<bool, kWindow> glue_{};
  // Cycles a result is late beyond its latency (address generation, x87 results).
  std::array<std::array<uint8_t, kWindow>, kWindow> delay_{};
  std::array<MachInsn *, kWindow> insn_{};
  std::array<Effects, kWindow> fx_{};
  std::array<int, kWindow> lat_{};
  std::array<uint8_t, kWindow> pair_{};
  bool repeated_chain_op_ = false;
  // 0 none, 1 ordering only, 2 the later one waits for the result
  std::array<std::array<uint8_t, kWindow>, kWindow> dep_{};
  // Memory operands rewritten to the address a lea of the window made.
  std::array<MachInsn, kWindow> addr_{};
  std::array<MemOperand, kWindow> addr_mem_{};

  // The window as chain reassociation reads it, at `cycle`.
  bool reassociate(int cycle, const std::array<int, kWindow> &ready_at,
                   const std::array<bool, kWindow> &done,
                   const std::array<int, kWindow> &issue_cycle) const {
    SchedView v;
    v.n = n_;
    std::vector<const PseudoReg *> x87;
    for (int i = 0; i < n_; ++i) {
      v.insn[i] = insn_[i];
      v.latency[i] = lat_[i];
      v.earliest[i] = ready_at[i];
      v.issue_cycle[i] = issue_cycle[i];
      v.issued[i] = done[i];
      for (int j = 0; j < n_; ++j)
        v.dep[i][j] = dep_[i][j] == 2 ? 4 : dep_[i][j] == 1 ? 3 : 1;
      for (int k = 0; k < i; ++k)
        v.preds[i] += dep_[k][i] != 0 && !done[k];
      mref::for_each_ref(insn_[i], [&](PseudoReg *r) {
        if (r->cls == 3 && std::find(x87.begin(), x87.end(), r) == x87.end())
          x87.push_back(r);
      });
    }
    v.x87_live = static_cast<int>(x87.size());
    return sched_reassociate(v, cycle, *g_reassoc);
  }

  // An instruction that waits only for the order of u (no result, no
  // register both write) issues beside it in the same cycle, after it.
  template <typename Better>
  int attached(int u, int cycle, const std::array<int, kWindow> &ready_at,
               const std::array<bool, kWindow> &done, Better better) const {
    if (pair_[u] != PAIR_U && pair_[u] != PAIR_UV)
      return -1;
    int best = -1;
    for (int j = u + 1; j < n_; ++j) {
      // A chain operation waits for its own turn, where chain reassociation
      // may still rebuild its chain.
      bool chain = g_reassoc != nullptr && repeated_chain_op_ && sched_is_chain_op(insn_[j]->op);
      if (chain || done[j] || ready_at[j] > cycle || glue_[j] || dep_[u][j] != 1 ||
          (pair_[j] != PAIR_V && pair_[j] != PAIR_UV) || fx_[u].x87 != fx_[j].x87 ||
          (fx_[u].writes & fx_[j].writes) != 0)
        continue;
      bool others = true;
      for (int i = 0; i < j && others; ++i)
        others = i == u || dep_[i][j] == 0 || done[i];
      if (others && better(j, best))
        best = j;
    }
    return best;
  }

  bool preds_done(int j, const std::array<bool, kWindow> &done) const {
    for (int i = 0; i < j; ++i)
      if (dep_[i][j] != 0 && !done[i])
        return false;
    return true;
  }

  // The cycles j waits after i issued. On the 80386 and 80486 the integer
  // unit and the x87 unit run side by side: a plain result crosses at once.
  int wait(int i, int j) const {
    if (dep_[i][j] != 2)
      return 1;
    if (model_.pipe <= 1 && delay_[i][j] == 0 && fx_[i].x87 != fx_[j].x87)
      return 1;
    return lat_[i] + delay_[i][j];
  }

  void order(int i, int j, uint8_t kind = 1) { dep_[i][j] = std::max(dep_[i][j], kind); }

  // Rules of their own: the direction flag (cld, std) against the string
  // instructions and each other; port accesses against memory and each
  // other (a device sees them in program order); segment registers against
  // every memory access.
  static bool keeps_order(const Effects &a, const Effects &b) {
    auto memory = [](const Effects &e) { return e.mem_read || e.mem_write || e.string; };
    if ((a.direction && (b.string || b.direction || b.call)) ||
        (b.direction && (a.string || a.call)))
      return true;
    // A call wants the x87 stack as the linkage leaves it.
    if ((a.x87 && b.call != nullptr) || (a.call != nullptr && b.x87))
      return true;
    if ((a.port && (b.port || memory(b))) || (b.port && memory(a)))
      return true;
    return (a.segment && (b.segment || b.port || memory(b))) ||
           (b.segment && (a.port || memory(a)));
  }

  // The memory operand of j with a base register that a lea of the window
  // set (through register copies) replaced by that lea's address, when the
  // lea's own registers stay unchanged up to j; else j's own operand.
  const MachInsn *through_lea(int j) {
    const MachInsn *m = fx_[j].mem;
    if (m == nullptr || m != insn_[j] || (m->kind2 != K_BASE && m->kind2 != K_BASE_DISP))
      return m;
    uint64_t reg = fx_[j].base;
    for (int k = j - 1; k >= 0 && reg != 0; --k) {
      if (!(fx_[k].writes & reg))
        continue;
      const MachInsn *d = insn_[k];
      if (fx_[k].barrier || fx_[k].call != nullptr)
        return m;
      if (d->op == I_MOV && d->kind1 == K_REG && d->kind2 == K_REG && d->dest == 0) {
        uint64_t from = 0;
        bool lost = false;
        if (!add_operand(from, d->hw2, d->ref2, lost) || from == 0)
          return m;
        reg = from;
        continue;
      }
      if (d->op != I_LEA || d->mem == nullptr || !has_mem(d->kind2) ||
          (m->mem->sym != nullptr && m->mem->sym != d->mem->sym))
        return m;
      uint64_t regs = fx_[k].base | fx_[k].index;
      for (int t = k + 1; t < j; ++t)
        if (fx_[t].writes & regs)
          return m;
      MachInsn &x = addr_[j];
      x = *m;
      x.kind2 = d->kind2;
      x.hw2 = d->hw2;
      x.ref2 = d->ref2;
      x.index = d->index;
      x.hw_index = d->hw_index;
      x.scale = d->scale;
      x.flags_b = static_cast<uint8_t>((m->flags_b & ~MB_FRAME_FINAL) | (d->flags_b & MB_FRAME_FINAL));
      addr_mem_[j] = {d->mem->sym, d->mem->disp + m->mem->disp, m->mem->alias};
      x.mem = &addr_mem_[j];
      if (addr_mem_[j].disp != 0 && (x.kind2 == K_BASE || x.kind2 == K_BASE_INDEX ||
                                     x.kind2 == K_BASE_SCALED))
        x.kind2 = cg_type_successor(x.kind2);
      return &x;
    }
    return m;
  }

  // Before assignment: i stores into a named item on a base register, and j,
  // touching no memory, writes a register whose contents (its last setting
  // in the window before j) were loaded from that item: what the register
  // is known to hold depends on the store's order.
  bool rewrites_loaded_copy(int i, int j) const {
    const Effects &a = fx_[i], &b = fx_[j];
    const MachInsn *mi = insn_[i], *mj = insn_[j];
    if (!g_pseudo || !a.mem_write || a.mem != mi || mi->kind2 != K_BASE_DISP ||
        mi->mem == nullptr || mi->mem->sym == nullptr || b.mem_read || b.mem_write ||
        b.string || b.call != nullptr)
      return false;
    const PseudoReg *r = nullptr;
    uint8_t hw = 0;
    if (mj->kind1 == K_REG && mj->dest == 0)
      r = static_cast<const PseudoReg *>(mj->ref1), hw = mj->hw1;
    else if (mj->kind2 == K_REG && mj->dest == 1)
      r = mj->ref2, hw = mj->hw2;
    uint64_t bits = 0;
    bool lost = false;
    if (r == nullptr || !add_operand(bits, hw, r, lost) || !(b.writes & bits))
      return false;
    for (int k = j - 1; k >= 0; --k) {
      if (!(fx_[k].writes & bits))
        continue;
      const MachInsn *d = insn_[k];
      return d->kind1 == K_REG && d->ref1 == r && d->dest == 0 &&
             (d->op == I_MOV || d->op == I_MOVSX || d->op == I_MOVZX) && has_mem(d->kind2) &&
             d->mem != nullptr && d->mem->sym == mi->mem->sym;
    }
    return false;
  }

  static bool memory_conflict(const Effects &a, const Effects &b, const MachInsn *ma,
                              const MachInsn *mb) {
    if (!(a.mem_write && (b.mem_read || b.mem_write)) && !(a.mem_read && b.mem_write))
      return false;
    if (a.call != nullptr || b.call != nullptr) {
      if (a.call != nullptr && b.call != nullptr)
        return true;
      return a.call != nullptr ? !call_apart(a.call, b) : !call_apart(b.call, a);
    }
    return !disjoint(ma, mb) && !apart_by_alias(ma, mb) && !storage_apart(ma, mb);
  }

  // Before assignment a value whose range starts after a call is not
  // started before it: it would live across the call in a register the
  // call keeps, or in memory.
  void calls_before_live_starts() {
    std::array<bool, kWindow> starts{};
    std::map<const PseudoReg *, int> seen;
    for (int k = 0; k < n_; ++k)
      mref::for_each_ref(insn_[k], [&](PseudoReg *r) {
        if (!(r->flags & VREG_FIXED) && r->uses_left == r->uses && seen.emplace(r, k).second)
          starts[k] = true;
      });
    for (int i = 0; i < n_; ++i)
      if (fx_[i].call != nullptr)
        for (int k = i + 1; k < n_; ++k)
          if (starts[k])
            order(i, k);
  }

  void build() {
    std::array<const MachInsn *, kWindow> addressed{};
    for (int i = 0; i < n_; ++i)
      addressed[i] = through_lea(i);
    for (int i = 0; i < n_; ++i)
      for (int j = i + 1; j < n_; ++j) {
        const Effects &a = fx_[i], &b = fx_[j];
        if (a.barrier || b.barrier || insn_is_jump(insn_[j]->op) || insn_is_jump(insn_[i]->op) ||
            keeps_order(a, b)) {
          order(i, j);
          continue;
        }
        if (a.direction || b.direction)
          continue;
        // Two x87 instructions keep their order; before assignment one that
        // reads the other's result also waits for it.
        if (a.x87 && b.x87) {
          bool status = insn_[j]->op == 113 || insn_[j]->op == 114; // fnstsw
          bool result = (g_pseudo && (a.writes & b.reads)) || status;
          order(i, j, result ? 2 : 1);
          if (result)
            delay_[i][j] = static_cast<uint8_t>(x87_delay_[i]);
          continue;
        }
        if (a.writes & b.reads) {
          order(i, j, 2);
          // An address register written just before: the address waits a cycle.
          if (((a.writes & b.base) && (model_.pipe == 1 || model_.pipe == 2)) ||
              ((a.writes & b.index) && model_.pipe == 2))
            delay_[i][j] = 1;
        }
        if ((a.reads & b.writes) || (a.writes & b.writes))
          order(i, j);
        if (memory_conflict(a, b, addressed[i], addressed[j]) ||
            rewrites_loaded_copy(i, j))
          order(i, j);
      }
    flag_orders();
    if (g_pseudo)
      calls_before_live_starts();
    if (!g_pseudo && (model_.pipe == 2 || model_.pipe == 3))
      x87_result_waits();
    // Glued pairs: a regloop stays right before the instruction after it,
    // before assignment an fstp right after the instruction before it, after
    // it a test of eax right after the call before it. The
    // first of a pair waits for everything the second waits for.
    for (int i = n_ - 2; i >= 0; --i) {
      glue_[i] = insn_[i]->op == kRegloop || (g_pseudo && insn_[i + 1]->op == kFstp) ||
                 (!g_pseudo && tests_result_of_call(insn_[i], insn_[i + 1]));
      if (!glue_[i])
        continue;
      order(i, i + 1);
      for (int k = 0; k < i; ++k)
        dep_[k][i] = std::max(dep_[k][i], dep_[k][i + 1]);
    }
  }

  // After assignment x87 instructions name stack places, not values: the
  // stack is followed by value names so that a reader of an x87 result
  // waits for it on the models that delay x87 results.
  void x87_result_waits() {
    int next_name = 9;
    for (int i = 0; i < n_; ++i) {
      if (!fx_[i].x87 || x87_delay_[i] == 0 || !x87_producer(insn_[i]->op))
        continue;
      std::array<int, 8> st{};
      for (int k = 0; k < 8; ++k)
        st[k] = k + 1;
      int result = next_name++;
      if (!x87_apply(insn_[i], st, next_name, result))
        continue;
      int passed = 0;
      bool after_fxch = false;
      for (int k = i + 1; k < n_ && passed <= x87_delay_[i]; ++k) {
        const MachInsn *m = insn_[k];
        if (!fx_[k].x87)
          continue;
        bool fxch = m->op == I_FXCH;
        if (!fxch && x87_reads(m, st, result)) {
          dep_[i][k] = 2;
          delay_[i][k] = std::max(delay_[i][k], static_cast<uint8_t>(x87_delay_[i]));
        }
        if (!fxch || after_fxch)
          passed += lat_[k];
        after_fxch = fxch;
        if (!x87_apply(m, st, next_name, 0))
          break;
      }
    }
  }

  // fadd, faddp, fiadd, fild, fimul, fisub, fisubr, fld, the constant loads,
  // fmul, fmulp, fsub, fsubp, fsubr, fsubrp.
  static bool x87_producer(int op) {
    switch (op) {
    case 46:
    case 47:
    case 71:
    case 77:
    case 78:
    case 82:
    case 83:
    case 84:
    case 94:
    case 95:
    case 115:
    case 116:
    case 117:
    case 118:
      return true;
    default:
      return op >= 87 && op <= 93;
    }
  }

  static int x87_place(uint8_t kind, uint8_t hw) {
    return kind == K_REG && hw >= HW_ST0 && hw < HW_ST0 + 8 ? hw - HW_ST0 : -1;
  }
  static bool x87_load(int op) {
    return op == 84 || op == 77 || op == 48 || (op >= 87 && op <= 93);
  }

  // Whether m reads the value named `name`.
  static bool x87_reads(const MachInsn *m, const std::array<int, 8> &st, int name) {
    int a = x87_place(m->kind1, m->hw1), b = x87_place(m->kind2, m->hw2);
    if ((a >= 0 && st[a] == name) || (b >= 0 && st[b] == name))
      return true;
    // With fewer than two register operands every x87 instruction but a
    // load works on st(0) too.
    return !x87_load(m->op) && (a < 0 || b < 0) && st[0] == name;
  }

  // The stack after m; `result` (when not 0) names the value m writes, else
  // a new name does. False when m's effect on the stack is not known.
  static bool x87_apply(const MachInsn *m, std::array<int, 8> &st, int &next_name, int result) {
    auto fresh = [&] { return result != 0 ? result : next_name++; };
    auto pop = [&] {
      for (int k = 0; k < 7; ++k)
        st[k] = st[k + 1];
      st[7] = 0;
    };
    auto push = [&](int name) {
      for (int k = 7; k > 0; --k)
        st[k] = st[k - 1];
      st[0] = name;
    };
    int a = x87_place(m->kind1, m->hw1), b = x87_place(m->kind2, m->hw2);
    int written = m->dest == 0 ? a : b;
    switch (m->op) {
    case 84: // fld, fild, fbld, the constant loads
    case 77:
    case 48:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 92:
    case 93: {
      int name = fresh();
      push(name);
      return true;
    }
    case 46: // fadd, fmul, fsub, fsubr, fdiv, fdivr, fiadd, fimul, fisub, fisubr
    case 94:
    case 115:
    case 117:
    case 66:
    case 68:
    case 71:
    case 78:
    case 82:
    case 83:
    case 75:
    case 76:
    case 45: // fabs, fchs, fsqrt, frndint
    case 50:
    case 108:
    case 102:
      st[written >= 0 ? written : 0] = fresh();
      return true;
    case 47: // the popping forms
    case 95:
    case 116:
    case 118:
    case 67:
    case 69:
      if (written < 0)
        return false;
      st[written] = fresh();
      pop();
      return true;
    case 59: // fcom, fucom, ftst, fxam: nothing changes
    case 120:
    case 119:
    case 125:
      return true;
    case 60: // fcomp, fucomp, ficomp, fcomip, fucomip
    case 121:
    case 73:
    case 63:
    case 124:
      pop();
      return true;
    case 61: // fcompp, fucompp
    case 122:
      pop();
      pop();
      return true;
    case 62: // fcomi, fucomi
    case 123:
      return true;
    case 110: // fstp, fistp, fbstp
    case 81:
    case 49:
      if (b >= 0)
        st[b] = st[0];
      pop();
      return true;
    case 109: // fst, fist
    case 80:
      if (b >= 0)
        st[b] = next_name++;
      return true;
    case I_FXCH: {
      int n = b >= 0 ? b : a >= 0 ? a : 1;
      std::swap(st[0], st[n]);
      return true;
    }
    default:
      return false;
    }
  }

  // A flag reader keeps its producer (the last writer before it), every
  // earlier writer stays before the producer and every later one after the
  // reader. Flags still needed after the window count as a reader at its end.
  void flag_orders() {
    auto reader = [&](int r, int end) {
      int p = -1;
      for (int i = end - 1; i >= 0; --i)
        if (fx_[i].flags_write) {
          p = i;
          break;
        }
      for (int w = 0; w < p; ++w)
        if (fx_[w].flags_write || fx_[w].flags_read)
          order(w, p);
      if (r < 0)
        return;
      // A reader of flags set before the window still precedes their next writer.
      if (p >= 0)
        order(p, r);
      for (int w = r + 1; w < n_; ++w)
        if (fx_[w].flags_write)
          order(r, w);
    };
    for (int r = 0; r < n_; ++r)
      if (fx_[r].flags_read)
        reader(r, r);
    if (!mref::flags_free_after(insn_[n_ - 1]))
      reader(-1, n_);
    for (int i = 0; i < n_; ++i)
      dep_[i][i] = 0;
  }

  void relink(MachInsn *before_first, const std::array<int, kWindow> &order) {
    bool same = true;
    for (int k = 0; k < n_; ++k)
      same &= order[k] == k;
    if (same)
      return;
    MachInsn *after_last = insn_[n_ - 1]->next;
    bool had_head = proc_head == insn_[0];
    bool had_list_head = list_head == insn_[0];
    bool had_tail = list_tail == insn_[n_ - 1];
    MachInsn *prev = before_first;
    for (int k = 0; k < n_; ++k) {
      MachInsn *m = insn_[order[k]];
      m->prev = prev;
      if (prev != nullptr)
        prev->next = m;
      prev = m;
    }
    prev->next = after_last;
    if (after_last != nullptr && after_last->prev == insn_[n_ - 1])
      after_last->prev = prev;
    MachInsn *first = insn_[order[0]];
    if (had_head)
      proc_head = first;
    if (had_list_head) {
      list_head = first;
      // The block's first instruction is reached from the previous block's last.
      if (before_first == nullptr && prev_block_tail != nullptr)
        prev_block_tail->next = first;
    }
    if (had_tail)
      list_tail = prev;
  }
};

} // namespace

int sched_latency(const MachInsn *m) { return sched_model_latency(m, current_model()); }

std::vector<SchedWindow> sched_windows(MachInsn *first, const MachInsn *last) {
  std::vector<SchedWindow> out;
  for (MachInsn *m = first; m != nullptr;) {
    SchedWindow w{m, m, 1};
    auto ends = [&](const MachInsn *n) {
      return insn_is_jump(n->op) || is_boundary(n) || n == last || n->next == nullptr ||
             is_boundary(n->next);
    };
    bool alone = ends(m);
    while (!alone && w.count < kWindow) {
      MachInsn *n = w.last->next;
      w.last = n;
      ++w.count;
      if (ends(n))
        break;
    }
    out.push_back(w);
    if (w.last == last)
      break;
    m = w.last->next;
  }
  return out;
}

const std::vector<SchedIssue> &sched_last_issues() { return g_last_issues; }

namespace {

// The dir ... edir nesting of pass 0, carried from block to block.
int g_block_depth = 0;

// Follows the nesting at a window's first instruction: true while the
// window is inside dir ... edir, where nothing moves.
bool inside_directives(const SchedWindow &w, int &depth) {
  if (w.first->op == I_DIR)
    ++depth;
  if (w.first->op == I_EDIR && depth > 0)
    --depth;
  return depth != 0;
}

} // namespace

void sched_reset_procedure() { g_block_depth = 0; }

void sched_run_block() {
  g_last_issues.clear();
  if (list_head == nullptr)
    return;
  g_pseudo = true;
  ReassocWork work;
  bool languages = backend_options.source_language == 1 || backend_options.source_language == 2;
  g_reassoc = languages ? &work : nullptr;
  mref::reset_uses_left_block();
  pressure_begin_block();
  std::vector<SchedWindow> windows = sched_windows(list_head, list_tail);
  for (size_t wi = 0; wi < windows.size();) {
    SchedWindow w = windows[wi];
    MachInsn *before = mref::prev_in_block(w.first);
    std::vector<MachInsn *> members;
    for (MachInsn *m = w.first;; m = m->next) {
      members.push_back(m);
      if (m == w.last)
        break;
    }
    bool fixed = inside_directives(w, g_block_depth);
    if (w.count >= 2 && !fixed) {
      Window win(w.first, w.count);
      if (!win.schedule(before)) { // rewritten: once more from the window's start
        windows = sched_windows(before != nullptr ? before->next : list_head, list_tail);
        wi = 0;
        continue;
      }
    } else {
      RefsLeft left; // what stays in place still makes values live and die
      for (MachInsn *m : members)
        pressure_track(m, left);
    }
    for (MachInsn *m : members)
      mref::count_down(m);
    ++wi;
  }
  mref::reset_uses_left_block();
  g_reassoc = nullptr;
  g_pseudo = false;
}

void sched_run_procedure() {
  g_pseudo = false;
  g_last_issues.clear();
  int depth = 0;
  for (const SchedWindow &w : sched_windows(proc_head)) {
    if (inside_directives(w, depth) || w.count < 2)
      continue;
    MachInsn *before = w.first->prev;
    if (before == nullptr && w.first != proc_head)
      before = mi_predecessor(w.first);
    Window win(w.first, w.count);
    win.schedule(before);
  }
}
