// Translation handlers: values, assignment, integer arithmetic, branches,
// labels and statements.
#include "select/translate.h"

#include "builtin_call.h"
#include "builtin_strings.h"
#include "builtin_system.h"
#include "call_alignment.h"
#include "call_plan.h"
#include "convert_segmented.h"
#include "division.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "entry_hooks.h"
#include "far16_calls.h"
#include "far16_entry.h"
#include "float_eval.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "register_parameters.h"
#include "select/debug_operators.h"
#include "select/decimal.h"
#include "select/insn.h"
#include "select/jump_tables.h"
#include "select/linkage.h"
#include "select/loop_registers.h"
#include "select/source_lines.h"
#include "shared_compare.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

IlSymbol *sel_current_proc = nullptr;
bool sel_stack_allocated = false;

namespace {

PseudoReg g_frame_base{};
PseudoReg *g_return_reg = nullptr;    // the value a set-return-value statement left in eax
PseudoReg *g_return_reg2 = nullptr;   // the high word of a 64-bit result, left in edx
PseudoReg *g_float_return = nullptr;  // a floating result, handed back in st(0)
PseudoReg *g_float_return2 = nullptr; // the second half of a floating pair, in st(1)

[[noreturn]] void reject() { msg_cannot_generate(); }

bool is_frame_item(const IlSymbol *s) {
  return s != nullptr && (s->storage_class == 1 || s->storage_class == 2);
}

bool is_static_item(const IlSymbol *s) {
  return s != nullptr && !is_frame_item(s) && s->storage_class != 9;
}

OperandDesc reg_desc(PseudoReg *r, int32_t size) {
  OperandDesc d{};
  d.kind = K_REG;
  d.base = r;
  d.size = static_cast<uint8_t>(size);
  return d;
}

// ---- argument clean-ups ----

// Clean-ups held back to be merged with those of the following calls.
constexpr int32_t kCleanupLimit = 252;
int32_t g_deferred_cleanup = 0;
MachInsn *g_last_call = nullptr;         // the last call whose clean-up is held back
MachInsn *g_last_cleaned_call = nullptr; // the last call followed by a clean-up
bool g_defer_allowed = true;             // false while another call's arguments are evaluated

MachInsn *cleanup_after(MachInsn *call, int32_t bytes) {
  MachInsn *c = mi_new(call, I_PARMCLEANUP);
  c->kind1 = K_IMM;
  c->imm = bytes;
  g_last_cleaned_call = call;
  return c;
}

// The clean-up of `bytes` after `call`: at once, or held back when
// optimising until the sum passes the limit or the calls are closed.
void clean_up(MachInsn *call, int32_t bytes) {
  if (backend_options.opt_level < 2 || !backend_options.held_back_cleanups || !g_defer_allowed) {
    cleanup_after(call, bytes);
    return;
  }
  g_deferred_cleanup += bytes;
  g_last_call = call;
  if (g_deferred_cleanup > kCleanupLimit) {
    cleanup_after(call, g_deferred_cleanup);
    g_deferred_cleanup = 0;
  }
}

// ---- frames of enclosing procedures ----

// Frame bases of enclosing procedures loaded in the current block.
struct OuterFrame {
  const IlSymbol *procedure;
  PseudoReg *base;
};
std::vector<OuterFrame> g_outer_frames;

uint8_t nesting_level(const IlSymbol *procedure) {
  return procedure != nullptr && procedure->level > 1 ? procedure->level : 1;
}

// The procedure a nested one is declared in, checked to be one level out.
IlSymbol *enclosing(const IlSymbol *procedure) {
  IlSymbol *up = procedure->parent;
  if (up == nullptr || up->proc() == nullptr || nesting_level(up) + 1 != nesting_level(procedure))
    reject();
  return up;
}

// Where a procedure finds the static link its caller passed: the last
// doubleword of its parameter area, whose size must be known by now.
int32_t static_link_offset(const IlSymbol *procedure) {
  const ProcExt *p = procedure->proc();
  if (procedure != sel_current_proc && !(proc_flag_word(p) & PROC_COMPILED))
    reject(); // its parameters are laid out when it is compiled
  int32_t bytes = p->parm_area_size != 0 ? static_cast<int32_t>(p->parm_area_size) : 4;
  return cg_parm_offset_base(procedure) + bytes - 4;
}

// A register holding the frame base of `owner`, the current procedure or
// one that encloses it: static links followed outwards, each loaded once
// per block.
PseudoReg *frame_of(const IlSymbol *owner) {
  if (owner == sel_current_proc || sel_current_proc == nullptr)
    return cg_frame_base();
  PseudoReg *base = cg_frame_base();
  const IlSymbol *p = sel_current_proc;
  while (p != owner) {
    if (nesting_level(p) < 2)
      reject(); // not a procedure that encloses this one
    const IlSymbol *up = enclosing(p);
    PseudoReg *known = nullptr;
    for (const OuterFrame &f : g_outer_frames)
      if (f.procedure == up)
        known = f.base;
    if (known == nullptr) {
      known = vreg_new(0);
      int32_t offset = static_link_offset(p);
      if (cg_proc_has_thunk_prolog(p)) {
        // The parameters lie beyond the doubleword the thunk prologue left.
        mi_append_reg_mem(I_MOV, known, 0, K_BASE_DISP, nullptr, 4, base)->size = 4;
        base = known;
        offset -= 4;
      }
      mi_append_reg_mem(I_MOV, known, 0, K_BASE_DISP, nullptr, offset, base)->size = 4;
      g_outer_frames.push_back({up, known});
    }
    base = known;
    p = up;
  }
  return base;
}

// The procedure whose frame holds a frame item.
const IlSymbol *frame_owner(const IlSymbol *s) {
  const IlSymbol *owner = s->parent;
  return owner != nullptr && owner->proc() != nullptr ? owner : sel_current_proc;
}

OperandDesc symbol_memory(IlSymbol *s, int32_t disp, int32_t size) {
  OperandDesc d{};
  d.sym = s;
  d.disp = disp;
  d.size = static_cast<uint8_t>(size);
  if (is_frame_item(s)) {
    d.kind = K_BASE_DISP;
    const IlSymbol *owner = frame_owner(s);
    if (owner == sel_current_proc) {
      // An item the deferred layout found unused, referred to after all.
      if (s->storage_class == 1 && !(s->flags & SYM_PLACED))
        frame_place_now(const_cast<IlSymbol *>(owner), s);
      d.base = cg_frame_base();
      return d;
    }
    // An item of an enclosing procedure: its offset is final here.
    if (!(s->flags & SYM_PLACED)) {
      if (s->storage_class != 1)
        reject(); // a parameter laid out only when its procedure is compiled
      sym_assign_frame_offset(const_cast<IlSymbol *>(owner), s);
    }
    d.base = frame_of(owner);
    d.disp = disp + s->offset;
  } else {
    d.kind = K_ABS;
  }
  return d;
}

// The memory operand at the address that `addr` computes, plus `disp`.
OperandDesc address_memory(IlNode *addr, int32_t disp, int32_t size) {
  if (addr->result == nullptr && addr->opcode == 29 && addr->use_count <= 1 &&
      addr->symbol != nullptr && addr->symbol->storage_class != 9) {
    sel_consume(addr);
    return symbol_memory(addr->symbol, addr->value2 + disp, size);
  }
  if (addr->result == nullptr && addr->opcode == 5 && addr->use_count <= 1) {
    OperandDesc d = address_memory(addr->operands[0], addr->value1 + disp, size);
    sel_consume(addr);
    return d;
  }
  // An address plus a constant, used once: the constant joins the
  // displacement.
  if (addr->result == nullptr && (addr->opcode == 94 || addr->opcode == 13) &&
      addr->use_count <= 1 && addr->operand_count == 2) {
    for (int k = 0; k < 2; ++k) {
      IlNode *c = addr->operands[k];
      if (c->result != nullptr || c->opcode != 27 || c->use_count > 1)
        continue;
      int64_t sum = int64_t(disp) + c->value1;
      if (sum < INT32_MIN || sum > INT32_MAX)
        break;
      sel_consume(c);
      OperandDesc d = address_memory(addr->operands[1 - k], static_cast<int32_t>(sum), size);
      sel_consume(addr);
      return d;
    }
  }
  OperandDesc d{};
  d.base = sel_register(addr);
  sel_consume(addr);
  d.kind = disp != 0 ? K_BASE_DISP : K_BASE;
  d.disp = disp;
  d.size = static_cast<uint8_t>(size);
  return d;
}

// The alias list of a memory access node, or null.
const ListCell *node_alias(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? static_cast<const ListCell *>(n->attach) : nullptr;
}

// The memory operand of `m` names the storage of its descriptor, so that
// scheduling can tell accesses of distinct storage apart.
void give_alias(MachInsn *m, const OperandDesc &d) {
  if (m != nullptr && m->mem != nullptr && m->mem->alias == nullptr && d.alias != nullptr &&
      (operand_kind_attr[m->kind2] & KA_MEMORY))
    m->mem->alias = list_copy(d.alias);
}

MachInsn *emit_reg_desc(int16_t op, PseudoReg *x, const OperandDesc &y, uint8_t dest) {
  MachInsn *m;
  if (y.kind == K_IMM || y.kind == K_SYMADDR)
    m = mi_append_vreg_const(op, y.disp, y.sym, x);
  else if (y.kind == K_REG)
    m = dest == 0 ? mi_append_vreg_vreg(op, x, y.base) : mi_append_vreg_vreg(op, y.base, x);
  else
    m = mi_append_reg_mem(op, x, dest, y.kind, y.sym, y.disp, y.base, y.index, y.scale);
  give_alias(m, y);
  return m;
}

PseudoReg *load_desc(const OperandDesc &d) {
  PseudoReg *r = vreg_new(0);
  if (d.kind == K_IMM || d.kind == K_SYMADDR) {
    mi_append_vreg_const(I_MOV, d.disp, d.sym, r);
    return r;
  }
  if (d.kind == K_REG) {
    mi_append_vreg_vreg(I_MOV, r, d.base);
    return r;
  }
  int16_t op = I_MOV;
  if (d.size == 1 || d.size == 2)
    op = I_MOVSX;
  MachInsn *m = emit_reg_desc(op, r, d, 0);
  m->size = d.size;
  return r;
}

bool is_simple(const IlNode *n) {
  return n->result == nullptr && (n->opcode == 27 || n->opcode == 30 || n->opcode == 29);
}

// Result of a value handler.
void *done(IlNode *node, PseudoReg *r) {
  node->result = r;
  return r;
}

// ---- overflow checks ----

// What a checked node does on overflow: raise the overflow interrupt, jump
// to a label or call a routine.
struct Overflow {
  bool checked = false;
  IlSymbol *target = nullptr; // null: the overflow interrupt
};

Overflow overflow_of(const IlNode *n) {
  if (!backend_options.overflow_checking || n->attach_kind != ATTACH_OVERFLOW ||
      n->attach == nullptr)
    return {};
  switch (n->data_type) {
  case 5:
  case 6:
  case 9:
  case 10:
    break;
  default:
    return {};
  }
  if (n->attach == IL_OVERFLOW_INTERRUPT)
    return {true, nullptr};
  return {true, static_cast<IlSymbol *>(n->attach)};
}

bool is_label(const IlSymbol *s) { return s->label() != nullptr; }

void emit_label(IlSymbol *label) {
  MachInsn *m = mi_append(I_LAB);
  m->ref1 = label;
}

void call_routine(IlSymbol *routine) {
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, routine, 0, nullptr);
  mi_set_extra_vreg(call, vreg_bind(nullptr, HW_EAX), 1);
}

// The overflow action of a result known to overflow. The interrupt is raised
// with `int 4`: `into` would read an overflow flag that no instruction set.
void overflow_trap(const Overflow &o) {
  if (o.target == nullptr)
    mi_append_const(I_INT, 4, nullptr)->size = 1;
  else if (is_label(o.target))
    mi_append_mem(I_JMP, K_LABEL, o.target, 0, nullptr);
  else
    call_routine(o.target);
}

// The overflow action guarded by `jcc`, which jumps when there is none.
void overflow_branch(const Overflow &o, int16_t jcc) {
  if (!o.checked)
    return;
  if (o.target != nullptr && is_label(o.target)) {
    mi_append_mem(insn_table[jcc].inverse, K_LABEL, o.target, 0, nullptr);
    return;
  }
  IlSymbol *over = sym_new_block_label();
  mi_append_mem(jcc, K_LABEL, over, 0, nullptr);
  if (o.target == nullptr && jcc == I_JNO)
    mi_append(I_INTO);
  else if (o.target == nullptr)
    overflow_trap(o); // after a compare the overflow flag says nothing
  else
    call_routine(o.target);
  emit_label(over);
}

bool all_constant(const IlNode *n) {
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i]->result != nullptr || n->operands[i]->opcode != 27)
      return false;
  return n->operand_count > 0;
}

// A checked node whose operands are all constants: the wrapped result in a
// new register, and the overflow action when the operation overflows as a
// signed 32-bit operation.
void *checked_constant(IlNode *n, const Overflow &o) {
  int64_t a = n->operands[0]->value1;
  int64_t b = n->operand_count > 1 ? n->operands[1]->value1 : 0;
  int64_t exact;
  switch (n->opcode) {
  case 1:
    exact = a < 0 ? -a : a;
    break;
  case 2:
    exact = -a;
    break;
  case 5:
    exact = a + n->value1;
    break;
  case 13:
    exact = b + a;
    break;
  case 16:
    exact = b * a;
    break;
  case 17:
    exact = b - a;
    break;
  default: // shifts left: b by a
    exact = a < 0 || a > 31 ? (b != 0 ? int64_t{1} << 40 : 0) : b * (int64_t{1} << a);
    break;
  }
  auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(exact)));
  // A 1- or 2-byte value overflows when it leaves its own signed range.
  if (n->size == 1)
    wrapped = static_cast<int8_t>(wrapped);
  else if (n->size == 2)
    wrapped = static_cast<int16_t>(wrapped);
  if (n->opcode >= 48 && n->opcode <= 51 && (a < 0 || a > 31))
    wrapped = 0;
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, wrapped, nullptr, r);
  if (exact != wrapped)
    overflow_trap(o);
  for (int i = 0; i < n->operand_count; ++i)
    sel_consume(n->operands[i]);
  return done(n, r);
}

// ---- values ----

void *h_const(IlNode *n) {
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, n->value1, nullptr, r);
  return done(n, r);
}

// Loads the memory operand `d` into a new register, widening 1 and 2 bytes.
void *load_into_register(IlNode *n, const OperandDesc &d) {
  PseudoReg *r = vreg_new(0);
  int16_t op = n->size == 4 ? I_MOV : n->data_type == 5 ? I_MOVSX : I_MOVZX;
  emit_reg_desc(op, r, d, 0)->size = static_cast<uint8_t>(n->size);
  return done(n, r);
}

void *h_load(IlNode *n) {
  OperandDesc d = symbol_memory(n->symbol, n->value2, n->size);
  d.alias = node_alias(n);
  return load_into_register(n, d);
}

void *h_addr(IlNode *n) {
  PseudoReg *r = vreg_new(0);
  if (is_frame_item(n->symbol)) {
    OperandDesc d = symbol_memory(n->symbol, n->value2, 4);
    mi_append_reg_mem(I_LEA, r, 0, d.kind, d.sym, d.disp, d.base);
  } else {
    mi_append_vreg_const(I_MOV, n->value2, n->symbol, r);
  }
  return done(n, r);
}

void *h_iload(IlNode *n) {
  OperandDesc d = address_memory(n->operands[0], n->value2, n->size);
  d.alias = node_alias(n);
  return load_into_register(n, d);
}

// Stores the value of `v` into `target`.
void store_value(IlNode *v, const OperandDesc &target, int32_t size) {
  OperandDesc d = sel_operand(v);
  if (d.kind != K_IMM && d.kind != K_SYMADDR && d.kind != K_REG)
    d = reg_desc(load_desc(d), 4);
  MachInsn *m;
  if (d.kind == K_REG) {
    if (size == 1)
      d.base->flags |= VREG_BYTE_ONLY;
    m = mi_append_reg_mem(I_MOV, d.base, 1, target.kind, target.sym, target.disp, target.base,
                          target.index, target.scale);
  } else {
    m = mi_append_const_mem(I_MOV, d.disp, d.sym, target.kind, target.sym, target.disp, target.base,
                            target.index, target.scale);
  }
  give_alias(m, target);
  m->size = static_cast<uint8_t>(size);
  sel_consume(v);
}

bool fuse_store(IlNode *s, IlNode *v);
OperandDesc struct_memory(IlNode *arg);
void copy_memory(const OperandDesc &src, const OperandDesc &dst, int32_t size);

// Types whose values are no integers in registers: a store of one takes only
// a value of its own type, copied as it is.
bool needs_own_type(uint8_t t) {
  switch (t) {
  case 3:
  case 9:
  case 10:
  case 11:
  case 23:
  case 24:
  case 30:
  case 31:
  case 32:
  case 41:
  case 42:
    return true;
  default:
    return false;
  }
}

// Checks what a store can move. True for a structure copied as a block.
bool block_store(const IlNode *s, const IlNode *v) {
  if (s->data_type != v->data_type &&
      (needs_own_type(s->data_type) || needs_own_type(v->data_type)))
    reject(); // a conversion no handler makes yet
  if (s->data_type == 13 && s->size != 1 && s->size != 2 && s->size != 4)
    return true;
  if (s->size > 4)
    reject(); // register pairs come with 64-bit values
  return false;
}

// A store that closes a counted loop (first flag byte 0x10 or 0x20) gets a
// regloop right before its move, for the loop regions of Register Assign.
void mark_loop_closing_store(const IlNode *s, MachInsn *before_value) {
  if (!(s->flags & 0x30))
    return;
  for (MachInsn *m = list_tail; m != nullptr && m != before_value;
       m = m == list_head ? nullptr : m->prev) {
    if (m->op == I_MOV && m->dest == 1 && (operand_kind_attr[m->kind2] & KA_MEMORY)) {
      mi_new(m == list_head ? nullptr : m->prev, 288);
      return;
    }
  }
}

void *h_store(IlNode *s) {
  IlNode *v = s->operands[0];
  if (dec_is_decimal_type(s->data_type))
    return dec_assign_to_symbol(s);
  if (s->data_type == 11 && v->data_type == 11) {
    OperandDesc target = symbol_memory(s->symbol, s->value2, s->size);
    target.alias = node_alias(s);
    float_store(v, target, s->size);
    return nullptr;
  }
  if (block_store(s, v)) {
    OperandDesc target = symbol_memory(s->symbol, s->value2, 4);
    target.alias = node_alias(s);
    copy_memory(struct_memory(v), target, s->size);
    sel_consume(v);
    return nullptr;
  }
  if (fuse_store(s, v))
    return nullptr;
  // The value first: its tree may need registers the target's address keeps.
  if (!is_simple(v))
    sel_register(v);
  MachInsn *before = list_tail;
  OperandDesc target = symbol_memory(s->symbol, s->value2, s->size);
  target.alias = node_alias(s);
  store_value(v, target, s->size);
  mark_loop_closing_store(s, before);
  return nullptr;
}

void *h_istore(IlNode *s) {
  IlNode *v = s->operands[0];
  IlNode *addr = s->operands[1];
  if (dec_is_decimal_type(s->data_type))
    return dec_assign(s);
  if (s->data_type == 11 && v->data_type == 11) {
    if (!is_simple(v) && v->height >= addr->height)
      sel_register(v);
    OperandDesc target = address_memory(addr, s->value2, s->size);
    target.alias = node_alias(s);
    float_store(v, target, s->size);
    return nullptr;
  }
  if (block_store(s, v)) {
    OperandDesc target = address_memory(addr, s->value2, 4);
    target.alias = node_alias(s);
    copy_memory(struct_memory(v), target, s->size);
    sel_consume(v);
    return nullptr;
  }
  if (fuse_store(s, v))
    return nullptr;
  if (!is_simple(v) && v->height >= addr->height)
    sel_register(v);
  OperandDesc target = address_memory(addr, s->value2, s->size);
  target.alias = node_alias(s);
  MachInsn *before = list_tail;
  store_value(v, target, s->size);
  mark_loop_closing_store(s, before);
  return nullptr;
}

// ---- conversions ----

bool integer_source(uint8_t t) {
  return t == 1 || t == 2 || t == 4 || t == 5 || t == 6 || t == 21 || t == 42;
}

bool integer_target(uint8_t t) { return t == 1 || t == 2 || t == 4 || t == 5 || t == 6; }

bool is_relation(const IlNode *n);

// An integer value brought to the node's size and type. Registers hold a
// value in their low bytes; widening extends it (signed for type 5, with
// zeros otherwise and for relations, which are 0 or 1 already).
void *h_convert(IlNode *n) {
  IlNode *v = n->operands[0];
  if (n->data_type == 11 || v->data_type == 11)
    return float_convert(n);
  if (n->data_type == 22 || v->data_type == 22)
    return sel_convert_segmented(n);
  if (dec_is_decimal_type(v->data_type) && integer_target(n->data_type))
    return dec_convert_to_integer(n);
  if (!integer_source(v->data_type) || !integer_target(n->data_type))
    reject(); // floating, decimal and segmented conversions come later
  int32_t from = v->data_type == 42 ? 4 : v->size;
  int32_t to = n->size;
  if ((from != 1 && from != 2 && from != 4) || (to != 1 && to != 2 && to != 4))
    reject(); // register pairs come with 64-bit values
  bool source_signed = v->data_type == 5 && !is_relation(v);
  if (v->result == nullptr && v->use_count <= 1 && (v->opcode == 30 || v->opcode == 6)) {
    // Loaded from memory at the size that matters, extended on the way.
    int32_t size = from < to ? from : to;
    bool sign = from <= to ? source_signed : n->data_type == 5;
    OperandDesc d = v->opcode == 30 ? symbol_memory(v->symbol, v->value2, size)
                                    : address_memory(v->operands[0], v->value2, size);
    PseudoReg *r = vreg_new(0);
    int16_t op = size == 4 ? I_MOV : sign ? I_MOVSX : I_MOVZX;
    emit_reg_desc(op, r, d, 0)->size = static_cast<uint8_t>(size);
    sel_consume(v);
    return done(n, r);
  }
  v->pref_reg = n->pref_reg;
  PseudoReg *r;
  if (from < to && is_relation(v) && v->result == nullptr && v->use_count <= 1) {
    // A relation widened before it is built is built wide.
    int32_t narrow = v->size;
    v->size = to;
    r = sel_register(v);
    v->size = narrow;
  } else if (from < to && !is_relation(v)) {
    PseudoReg *x = sel_register(v);
    r = sel_resize_new(sel_class_of_size(from), 0, source_signed ? 5 : 6, x);
  } else {
    r = sel_fetch_operand(v); // a copy when the value is used again
  }
  sel_consume(v);
  return done(n, r);
}

// ---- integer arithmetic ----

int16_t alu_op(uint8_t opcode) {
  switch (opcode) {
  case 13:
  case 94:
  case 5:
    return I_ADD;
  case 17:
  case 93:
    return I_SUB;
  case 44:
    return I_AND;
  case 45:
    return I_OR;
  case 46:
    return I_XOR;
  case 16:
    return I_IMUL;
  default:
    reject();
  }
}

// x + c or x + y at size 4 with x still live afterwards: one lea into a new
// register instead of a copy of x and an add. Null when the form does not
// apply (y in memory, other sizes, a checked node, which wants the flags).
PseudoReg *lea_add(IlNode *n, PseudoReg *x, const OperandDesc &y) {
  if (n->size != 4 || overflow_of(n).checked)
    return nullptr;
  PseudoReg *t;
  if (y.kind == K_IMM) {
    t = vreg_new(0);
    mi_append_reg_mem(I_LEA, t, 0, y.disp != 0 ? K_BASE_DISP : K_BASE, nullptr, y.disp, x);
  } else if (y.kind == K_REG && y.base->cls == 0) {
    t = vreg_new(0);
    mi_append_reg_mem(I_LEA, t, 0, K_BASE_INDEX, nullptr, 0, x, y.base);
  } else {
    return nullptr;
  }
  return t;
}

// A checked operation on a 1- or 2-byte value is done at the value's own
// size, so that the overflow flag is the operation's: the value lives in the
// low bytes of its 32-bit register. Makes `m` (the flag-setting instruction
// just appended) work at that size.
MachInsn *at_checked_size(MachInsn *m, const IlNode *n, const Overflow &o) {
  if (!o.checked || n->size >= 4 || m == nullptr)
    return m;
  m->size = static_cast<uint8_t>(n->size);
  if (n->size == 1) {
    if (m->kind1 == K_REG && m->ref1 != nullptr)
      static_cast<PseudoReg *>(m->ref1)->flags |= VREG_BYTE_ONLY;
    if (m->kind2 == K_REG && m->ref2 != nullptr)
      m->ref2->flags |= VREG_BYTE_ONLY;
  }
  return m;
}

bool checked_narrow(const IlNode *n, const Overflow &o) { return o.checked && n->size < 4; }

// The lowest value of a signed integer of `size` bytes: a checked operation
// cannot negate it.
int32_t signed_min(int32_t size) {
  return size == 1 ? INT8_MIN : size == 2 ? INT16_MIN : INT32_MIN;
}

// x - k under a unit that checks overflow, done at `size` bytes when
// checked. False when nothing was emitted.
bool subtract_constant(PseudoReg *x, int32_t k, bool checked, int32_t size = 4) {
  if (k == 0)
    return false;
  if (k == 1)
    mi_append_vreg(I_DEC, x);
  else if (k == -1)
    mi_append_vreg(I_INC, x);
  else if (k < 1 && !(checked && k == signed_min(size)))
    mi_append_vreg_const(I_ADD, -k, nullptr, x);
  else
    mi_append_vreg_const(I_SUB, k, nullptr, x);
  return true;
}

// The relation r of a carry form: a compare of two unsigned 4-byte values
// whose carry flag holds the relation (GT and LT) or its negation (GE, LE).
IlNode *carry_relation(IlNode *slot) {
  if (slot->result != nullptr || slot->use_count > 1 || slot->size == 1)
    return nullptr;
  IlNode *r = slot;
  if (r->opcode == 65 && r->operand_count == 1)
    r = r->operands[0];
  if (r->result != nullptr || r->use_count > 1 || r->opcode < 19 || r->opcode > 22)
    return nullptr;
  const IlNode *a = r->operands[0];
  const IlNode *b = r->operands[1];
  if (a->data_type != b->data_type || a->data_type == 5 || a->data_type == 11 || a->size != 4 ||
      b->size != 4)
    return nullptr;
  return r;
}

// cmp x, y for the carry flag: the operands keep their order.
void compare_for_carry(IlNode *x, IlNode *y) {
  if (!is_simple(y) && y->height > x->height)
    sel_register(y);
  OperandDesc xd = sel_operand(x);
  OperandDesc yd = sel_operand(y);
  MachInsn *m;
  if (xd.kind == K_IMM || xd.kind == K_SYMADDR)
    xd = reg_desc(load_desc(xd), 4);
  if (xd.kind == K_REG) {
    m = emit_reg_desc(I_CMP, xd.base, yd, 0);
    if (yd.kind == K_IMM || yd.kind == K_SYMADDR)
      m->dest = 1;
  } else {
    if (yd.kind != K_REG)
      yd = reg_desc(load_desc(yd), 4);
    m = mi_append_reg_mem(I_CMP, yd.base, 1, xd.kind, xd.sym, xd.disp, xd.base, xd.index, xd.scale);
  }
  m->size = 4;
  sel_consume(x);
  sel_consume(y);
}

// v + (a < b) and the like on unsigned values: the compare's carry flag
// added or subtracted with adc or sbb instead of a 0/1 value.
void *carry_form(IlNode *n, const Overflow &o) {
  if (n->data_type == 5)
    return nullptr;
  bool add = n->opcode == 13;
  if (!add && n->opcode != 17)
    return nullptr;
  // Addition tests operand 2 first, subtraction operand 1.
  int first = add ? 1 : 0;
  int k = first;
  IlNode *r = carry_relation(n->operands[k]);
  if (r == nullptr) {
    k = 1 - first;
    r = carry_relation(n->operands[k]);
  }
  if (r == nullptr)
    return nullptr;
  IlNode *slot = n->operands[k];
  IlNode *v = n->operands[1 - k];
  PseudoReg *x = sel_fetch_copy(v);
  bool r_minus_v = !add && k == 1;
  if (r_minus_v)
    mi_append_vreg(I_NEG, x);
  // cmp x, y sets the carry for x < y: LT and GE compare in order, GT and
  // LE exchanged.
  IlNode *left = r->operands[1];
  IlNode *right = r->operands[0];
  if (r->opcode == 20 || r->opcode == 21)
    std::swap(left, right);
  compare_for_carry(left, right);
  bool carry_when_true = r->opcode == 20 || r->opcode == 22;
  if (add || r_minus_v)
    mi_append_vreg_const(carry_when_true ? I_ADC : I_SBB, carry_when_true ? 0 : -1, nullptr, x);
  else
    mi_append_vreg_const(carry_when_true ? I_SBB : I_ADC, carry_when_true ? 0 : -1, nullptr, x);
  overflow_branch(o, I_JNO);
  if (slot != r)
    sel_consume(r);
  sel_consume(slot);
  sel_consume(v);
  return done(n, x);
}

// Removes an instruction with its references to pseudo-registers.
void forget_insn(MachInsn *m) {
  auto drop = [](PseudoReg *r) {
    if (r != nullptr) {
      --r->uses;
      --r->uses_left;
    }
  };
  if (m->kind1 == K_REG)
    drop(static_cast<PseudoReg *>(m->ref1));
  if (m->kind2 == K_REG || (m->mem != nullptr && m->kind2 != K_LABEL))
    drop(m->ref2);
  drop(m->index);
  mi_delete(m);
}

bool is_reg_reg(const MachInsn *m, int16_t op, const PseudoReg *a, const PseudoReg *b) {
  return m != nullptr && m->op == op && m->kind1 == K_REG && m->kind2 == K_REG && m->ref1 == a &&
         m->ref2 == b;
}

// mov a,0 goes before the compare `cmp` of memory that sets the carry, so that
// it may become a clearing xor later, unless the memory takes two registers.
void hoist_clear(MachInsn *clear, MachInsn *cmp) {
  if (cmp == nullptr || (cmp->op != I_CMP && cmp->op != I_TEST) || cmp->kind2 == K_REG ||
      !(operand_kind_attr[cmp->kind2] & KA_MEMORY) || (cmp->kind1 == K_REG && cmp->dest == 0) ||
      (cmp->ref2 != nullptr && cmp->index != nullptr) || cmp == list_head)
    return;
  mi_unlink(clear);
  mi_link_after(clear, mi_predecessor(cmp));
}

// A relation value a built from the carry (sbb a,a then neg a for a = CF, or
// inc a for a = 1 - CF) and consumed at once by the addition, subtraction,
// increment or decrement `node` just wrote: the carry goes straight in with
// adc or sbb. Nothing changes unless exactly that shape ends the list.
void fold_carry_value(const IlNode *node) {
  MachInsn *n = list_tail;
  MachInsn *p1 = n != nullptr ? mi_predecessor(n) : nullptr;
  if (p1 == nullptr || (p1->op != I_NEG && p1->op != I_INC) || p1->kind2 != K_REG)
    return;
  PseudoReg *a = p1->ref2;
  MachInsn *p2 = mi_predecessor(p1);
  if (!is_reg_reg(p2, I_SBB, a, a))
    return;
  bool owned = false;
  for (int k = 0; k < node->operand_count && k < 2; ++k) {
    const IlNode *o = node->operands[k];
    owned |= o->result == a && o->use_count == 1 &&
             (is_relation(o) || (o->opcode == 65 && is_relation(o->operands[0])));
  }
  if (!owned)
    return;
  MachInsn *p0 = p2 != list_head ? mi_predecessor(p2) : nullptr;
  bool cf = p1->op == I_NEG; // a = CF, else a = 1 - CF
  bool add = n->op == I_ADD || n->op == I_INC;
  if ((n->op == I_ADD || n->op == I_SUB) && n->kind1 == K_REG && n->ref1 != a && n->ref2 == a &&
      n->kind2 == K_REG) {
    // X +- a: the carry itself.
    auto *x = static_cast<PseudoReg *>(n->ref1);
    forget_insn(n);
    forget_insn(p1);
    forget_insn(p2);
    int16_t op = (add == cf) ? I_ADC : I_SBB;
    mi_append_vreg_const(op, cf ? 0 : -1, nullptr, x);
    return;
  }
  // a itself is written: a + k, a + X, a - k, a - X, a + 1, a - 1.
  bool imm = n->kind1 == K_IMM && n->kind2 == K_REG && n->ref2 == a && n->dest == 1;
  bool reg = n->kind1 == K_REG && n->ref1 == a && n->kind2 == K_REG && n->ref2 != a;
  bool unary = (n->op == I_INC || n->op == I_DEC) && n->kind2 == K_REG && n->ref2 == a;
  if (!unary && !((n->op == I_ADD || n->op == I_SUB) && (imm || reg)))
    return;
  if (n->op == I_DEC && !cf) {
    // sbb a,a already leaves -CF = (1 - CF) - 1.
    forget_insn(n);
    forget_insn(p1);
    return;
  }
  forget_insn(p1);
  forget_insn(p2);
  if (reg) {
    n->op = I_MOV; // a = X, then the carry
    if (add) {
      mi_append_vreg_const(cf ? I_ADC : I_SBB, cf ? 0 : -1, nullptr, a);
    } else {
      mi_append_vreg_const(cf ? I_SBB : I_ADC, cf ? 0 : -1, nullptr, a);
      mi_append_vreg(I_NEG, a);
    }
    return;
  }
  int32_t k = unary ? 1 : n->imm;
  forget_insn(n);
  if (!add && !cf) {
    // 1 - CF - k
    mi_append_vreg_vreg(I_SBB, a, a);
    mi_append_vreg_const(I_SUB, static_cast<int32_t>(static_cast<uint32_t>(k) - 1u), nullptr, a);
    return;
  }
  MachInsn *clear = mi_append_vreg_const(I_MOV, 0, nullptr, a);
  hoist_clear(clear, p0);
  if (add && cf)
    mi_append_vreg_const(I_ADC, k, nullptr, a);
  else if (add)
    mi_append_vreg_const(I_SBB, static_cast<int32_t>(~static_cast<uint32_t>(k)), nullptr, a);
  else
    mi_append_vreg_const(I_ADC, static_cast<int32_t>(0u - static_cast<uint32_t>(k)), nullptr, a);
}

// The one byte of `c` (of `size` bytes) that differs from `rest`, or -1.
int single_byte(int32_t c, int32_t size, uint8_t rest) {
  int found = -1;
  for (int i = 0; i < size; ++i) {
    if (((static_cast<uint32_t>(c) >> (8 * i)) & 0xFF) == rest)
      continue;
    if (found >= 0)
      return -1;
    found = i;
  }
  return found;
}

// and or or with a constant that changes one of the two low bytes: the
// instruction works on that byte register alone. Processor code 4 takes it
// at every size, the others only for 2-byte values.
void *byte_logic(IlNode *n) {
  if ((n->opcode != 44 && n->opcode != 45) || n->size == 1 || n->size > 4 ||
      (n->size == 4 && backend_options.processor_model != 4))
    return nullptr;
  IlNode *k = n->operands[0];
  IlNode *v = n->operands[1];
  if (k->result != nullptr || k->opcode != 27)
    std::swap(k, v);
  if (k->result != nullptr || k->opcode != 27)
    return nullptr;
  auto c = static_cast<uint32_t>(k->value1);
  int byte = single_byte(k->value1, 4, n->opcode == 44 ? 0xFF : 0);
  if (byte < 0 || byte > 1)
    return nullptr;
  v->pref_reg = n->pref_reg;
  PseudoReg *r = sel_fetch_operand(v);
  r->flags |= VREG_BYTE_ONLY;
  MachInsn *m =
      mi_append_vreg_const(alu_op(n->opcode), static_cast<int8_t>(c >> (8 * byte)), nullptr, r);
  m->size = 1;
  if (byte == 1)
    m->flags_d |= MD_HIGH_BYTE;
  sel_consume(v);
  sel_consume(k);
  return done(n, r);
}

void *h_binop(IlNode *n) {
  if (n->size > 4 || n->data_type == 11)
    reject();
  Overflow o;
  if (n->opcode == 13 || n->opcode == 16 || n->opcode == 17)
    o = overflow_of(n);
  // A byte multiplication takes no overflow action, checked or not.
  if (n->opcode == 16 && n->size == 1)
    o = Overflow{};
  if (o.checked && all_constant(n))
    return checked_constant(n, o);
  if (void *v = checked_narrow(n, o) ? nullptr : carry_form(n, o))
    return v;
  if (void *v = byte_logic(n))
    return v;
  IlNode *l = n->operands[1];
  IlNode *r = n->operands[0];
  bool commutative = il_attr_table[n->opcode].attributes & IL_COMMUTATIVE;
  if (commutative && is_simple(l) && !is_simple(r))
    std::swap(l, r);
  int16_t op = alu_op(n->opcode);
  PseudoReg *x;
  OperandDesc y;
  if (!is_simple(r) && r->height > l->height) {
    PseudoReg *rr = sel_register(r);
    x = sel_fetch_copy(l);
    y = reg_desc(rr, 4);
  } else if (op == I_ADD && l->use_count > 1) {
    y = sel_operand(r);
    if (PseudoReg *t = lea_add(n, sel_register(l), y)) {
      sel_consume(l);
      sel_consume(r);
      return done(n, t);
    }
    x = sel_fetch_copy(l);
  } else if (op == I_IMUL && !o.checked && n->size == 4 && r->opcode == 27 &&
             r->result == nullptr && r->operand_count == 0) {
    // d = s times a constant: register assignment chooses imul or a
    // sequence; the source stays when it is used again.
    PseudoReg *s = sel_register(l);
    PseudoReg *d = l->use_count <= 1 && !sel_is_loop_register(s) ? s : vreg_new(0);
    MachInsn *m = mi_append_vreg_vreg(I_REGCMUL, d, s);
    m->imm2 = r->value1;
    m->size = 4;
    sel_consume(l);
    sel_consume(r);
    return done(n, d);
  } else {
    x = sel_fetch_copy(l);
    y = sel_operand(r);
  }
  bool emitted = true;
  if (checked_narrow(n, o) && y.kind != K_IMM && y.kind != K_REG)
    y = reg_desc(load_desc(y), 4); // the narrow operation takes a register
  if (op == I_IMUL && (y.kind == K_IMM || y.kind == K_SYMADDR)) {
    if (y.kind == K_SYMADDR) {
      y = reg_desc(load_desc(y), 4);
      at_checked_size(emit_reg_desc(op, x, y, 0), n, o);
    } else {
      MachInsn *m = mi_append_vreg_vreg(I_IMUL, x, x);
      m->imm2 = y.disp;
      m->flags_a |= MA_THREE_OPERAND;
      at_checked_size(m, n, o);
    }
  } else if (op == I_SUB && y.kind == K_IMM && backend_options.overflow_checking) {
    MachInsn *before = list_tail;
    emitted = subtract_constant(x, y.disp, o.checked, checked_narrow(n, o) ? n->size : 4);
    if (emitted && list_tail != before)
      at_checked_size(list_tail, n, o);
  } else {
    if (op == I_ADD && y.kind == K_IMM && y.disp == INT32_MIN && !o.checked)
      op = I_SUB; // same value, shorter to read
    if (op == I_ADD && y.kind == K_IMM && checked_narrow(n, o) && y.disp == -signed_min(n->size)) {
      op = I_SUB; // x + 128 on a byte: see constant_add
      y.disp = signed_min(n->size);
    }
    at_checked_size(emit_reg_desc(op, x, y, 0), n, o);
  }
  if (emitted && !(n->opcode == 17 && r->data_type == 4))
    overflow_branch(o, I_JNO);
  if (emitted && !o.checked && (op == I_ADD || op == I_SUB || op == I_INC || op == I_DEC))
    fold_carry_value(n);
  sel_consume(l);
  sel_consume(r);
  return done(n, x);
}

// x + c in its shortest form: inc, dec, or add or sub of an immediate. A
// checked lowest value of the size stays an add, whose overflow flag is the
// operation's.
struct ConstantAdd {
  int16_t op;
  int32_t imm;
};

ConstantAdd constant_add(int32_t c, bool checked, int32_t size = 4) {
  if (c == 1)
    return {I_INC, 0};
  if (c == -1)
    return {I_DEC, 0};
  // x + 128 on a byte (x + 32768 on a word) has no immediate of its size;
  // x - (-128) gives the same bits and the same overflow flag.
  if (checked && size < 4 && c == -signed_min(size))
    return {I_SUB, signed_min(size)};
  if (c >= 0 || (checked && c == signed_min(size)))
    return {I_ADD, c};
  return {I_SUB, static_cast<int32_t>(0u - static_cast<uint32_t>(c))};
}

bool is_inc_dec(int16_t op) { return op == I_INC || op == I_DEC; }

void *h_add_const(IlNode *n) {
  Overflow o = overflow_of(n);
  if (o.checked && all_constant(n))
    return checked_constant(n, o);
  int32_t c = n->value1;
  if (n->operands[0]->use_count > 1) {
    OperandDesc k{};
    k.kind = K_IMM;
    k.disp = c;
    if (PseudoReg *t = lea_add(n, sel_register(n->operands[0]), k)) {
      sel_consume(n->operands[0]);
      return done(n, t);
    }
  }
  n->operands[0]->pref_reg = n->pref_reg;
  PseudoReg *x = sel_fetch_operand(n->operands[0]);
  ConstantAdd a = constant_add(c, o.checked, checked_narrow(n, o) ? n->size : 4);
  if (is_inc_dec(a.op))
    at_checked_size(mi_append_vreg(a.op, x), n, o);
  else
    at_checked_size(mi_append_vreg_const(a.op, a.imm, nullptr, x), n, o);
  overflow_branch(o, I_JNO);
  if (!o.checked)
    fold_carry_value(n);
  sel_consume(n->operands[0]);
  return done(n, x);
}

void *h_unary(IlNode *n) {
  Overflow o = n->opcode == 2 ? overflow_of(n) : Overflow{};
  if (o.checked && all_constant(n))
    return checked_constant(n, o);
  n->operands[0]->pref_reg = n->pref_reg;
  PseudoReg *x = sel_fetch_operand(n->operands[0]);
  at_checked_size(mi_append_vreg(n->opcode == 2 ? I_NEG : I_NOT, x), n, o);
  overflow_branch(o, I_JNO);
  sel_consume(n->operands[0]);
  return done(n, x);
}

// |x| through the sign mask m: (x ^ m) - m.
void *h_abs(IlNode *n) {
  if (n->size != 4)
    reject();
  Overflow o = overflow_of(n);
  if (o.checked && all_constant(n))
    return checked_constant(n, o);
  n->operands[0]->pref_reg = n->pref_reg;
  PseudoReg *x = sel_fetch_operand(n->operands[0]);
  PseudoReg *m = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, m, x);
  mi_append_vreg_const(I_SAR, 31, nullptr, m);
  mi_append_vreg_vreg(I_XOR, x, m);
  mi_append_vreg_vreg(I_SUB, x, m);
  overflow_branch(o, I_JNO);
  sel_consume(n->operands[0]);
  return done(n, x);
}

// A checked shift left lost bits unless shifting `result` back arithmetically
// by the same count gives `value` again.
void shift_back_check(const IlNode *n, const Overflow &o, PseudoReg *result, PseudoReg *value,
                      int32_t k, PseudoReg *ecx) {
  PseudoReg *t = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, t, result);
  MachInsn *back;
  if (ecx != nullptr) {
    back = mi_append_vreg(I_SAR_CL, t);
    back->flags_d |= MD_CL_THIRD;
    mi_set_extra_vreg(back, ecx, 1);
  } else if (k == 1) {
    back = mi_append_vreg(I_SAR_1, t);
  } else {
    back = mi_append_vreg_const(I_SAR, k, nullptr, t);
  }
  at_checked_size(back, n, o);
  at_checked_size(mi_append_vreg_vreg(I_CMP, t, value), n, o);
  overflow_branch(o, I_JE);
}

// A register holds a 1- or 2-byte value in its low bytes only, and a right
// shift moves the bits above them in: they are made the value's sign (an
// arithmetic shift of a signed value) or zeros (any other) first, unless the
// value is a load that extends it so on the way. Null when nothing is needed.
PseudoReg *extended_for_right_shift(const IlNode *n, IlNode *value, int16_t family) {
  int32_t size = n->size;
  bool sign = family == I_SAR && n->data_type == 5;
  if (family == I_SHL || (size != 1 && size != 2))
    return nullptr;
  if (value->result == nullptr && (value->opcode == 30 || value->opcode == 6) &&
      value->size == size && (value->data_type == 5) == sign)
    return nullptr;
  PseudoReg *v = sel_register(value);
  return sel_resize_new(sel_class_of_size(size), 0, sign ? 5 : 6, v);
}

void *h_shift(IlNode *n) {
  IlNode *value = n->operands[1];
  IlNode *count = n->operands[0];
  int16_t family = n->opcode == 49 ? I_SAR : n->opcode == 51 ? I_SHR : I_SHL;
  // Only a shift left can lose bits.
  Overflow o = family == I_SHL ? overflow_of(n) : Overflow{};
  if (o.checked && all_constant(n))
    return checked_constant(n, o);
  if (count->result == nullptr && count->opcode == 27) {
    int32_t k = count->value1;
    if (o.checked) {
      PseudoReg *v = sel_register(value);
      PseudoReg *x = vreg_new(0);
      if (k > 31 || k < 0) {
        // The result is 0; any bit set in the value is lost.
        mi_append_vreg_vreg(I_XOR, x, x);
        at_checked_size(mi_append_vreg_vreg(I_TEST, v, v), n, o);
        overflow_branch(o, I_JE);
      } else {
        mi_append_vreg_vreg(I_MOV, x, v);
        if (k != 0) {
          if (k == 1)
            at_checked_size(mi_append_vreg(I_SHL_1, x), n, o);
          else
            at_checked_size(mi_append_vreg_const(I_SHL, k, nullptr, x), n, o);
          shift_back_check(n, o, x, v, k, nullptr);
        }
      }
      sel_consume(value);
      sel_consume(count);
      return done(n, x);
    }
    value->pref_reg = n->pref_reg;
    bool moves_bits_in = k != 0 && (family == I_SAR || (k > 0 && k <= 31));
    PseudoReg *x = moves_bits_in ? extended_for_right_shift(n, value, family) : nullptr;
    if (x == nullptr)
      x = sel_fetch_operand(value);
    if (k > 31 || k < 0) {
      if (family == I_SAR)
        mi_append_vreg_const(I_SAR, 31, nullptr, x);
      else
        mi_append_vreg_vreg(I_XOR, x, x);
    } else if (k == 1) {
      mi_append_vreg(static_cast<int16_t>(family + 1), x);
    } else if (k != 0) {
      mi_append_vreg_const(family, k, nullptr, x);
    }
    sel_consume(value);
    sel_consume(count);
    return done(n, x);
  }
  PseudoReg *c;
  PseudoReg *x;
  PseudoReg *v = nullptr;
  auto take_value = [&] {
    if (PseudoReg *wide = extended_for_right_shift(n, value, family))
      return wide;
    if (!o.checked)
      return sel_fetch_copy(value);
    v = sel_register(value);
    PseudoReg *copy = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, copy, v);
    return copy;
  };
  count->pref_reg = HW_ECX;
  if (count->height >= value->height) {
    c = sel_register(count);
    x = take_value();
  } else {
    x = take_value();
    c = sel_register(count);
  }
  PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, ecx, c);
  if (!backend_options.shift_count_wraps) {
    PseudoReg *f = vreg_new(0);
    f->flags |= VREG_BYTE_ONLY;
    mi_append_vreg_vreg(I_XOR, f, f);
    mi_append_vreg_const(I_CMP, 31, nullptr, ecx);
    MachInsn *set = mi_append_vreg(family == I_SAR ? I_SETLE : I_SETG, f);
    set->size = 1;
    mi_append_vreg(I_DEC, f);
    if (family == I_SAR)
      mi_append_vreg_vreg(I_OR, ecx, f);
    else
      mi_append_vreg_vreg(I_AND, x, f);
  }
  MachInsn *m = mi_append_vreg(static_cast<int16_t>(family + 2), x);
  m->flags_d |= MD_CL_THIRD;
  mi_set_extra_vreg(m, ecx, 1);
  if (o.checked) {
    at_checked_size(m, n, o);
    shift_back_check(n, o, x, v, 0, ecx);
  }
  sel_consume(value);
  sel_consume(count);
  return done(n, x);
}

// ---- read-modify-write stores ----

// The load of a store's own destination, untranslated and used once.
bool loads_destination(const IlNode *s, const IlNode *load) {
  if (load->result != nullptr || load->use_count > 1 || load->size != s->size)
    return false;
  if (s->opcode == 12)
    return load->opcode == 30 && load->symbol == s->symbol && load->value2 == s->value2;
  return load->opcode == 6 && load->operands[0] == s->operands[1] && load->value2 == s->value2;
}

MachInsn *mem_unary(int16_t op, const OperandDesc &d, int32_t size) {
  MachInsn *m = mi_append_mem(op, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  m->size = static_cast<uint8_t>(size);
  return m;
}

MachInsn *mem_binary(int16_t op, const OperandDesc &d, const OperandDesc &y, int32_t size) {
  MachInsn *m;
  if (y.kind == K_REG) {
    if (size == 1)
      y.base->flags |= VREG_BYTE_ONLY;
    m = mi_append_reg_mem(op, y.base, 1, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  } else {
    m = mi_append_const_mem(op, y.disp, y.sym, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  }
  m->size = static_cast<uint8_t>(size);
  return m;
}

// x = x OP y stored as one instruction on x's memory when optimizing.
bool fuse_store(IlNode *s, IlNode *v) {
  if (backend_options.opt_level < 2 || v->result != nullptr || v->use_count > 1 || v->height <= 1 ||
      v->size != s->size || (s->size != 1 && s->size != 2 && s->size != 4))
    return false;
  switch (s->data_type) {
  case 1:
  case 2:
  case 4:
  case 5:
  case 6:
  case 21:
  case 22:
    break;
  default:
    return false;
  }
  uint8_t op = v->opcode;
  bool unary = op == 2 || op == 5 || op == 97;
  bool binary = op == 13 || op == 17 || (op >= 44 && op <= 46) || (op >= 48 && op <= 51);
  if ((!unary && !binary) || v->operand_count != (unary ? 1 : 2))
    return false;
  Overflow o = overflow_of(v);
  if (o.checked && (s->size != 4 || (op >= 48 && op <= 51)))
    return false;
  // The destination's load: the left operand of a binary node, or the
  // right one of a commutative node.
  IlNode *load = unary ? v->operands[0] : v->operands[1];
  IlNode *y = unary ? nullptr : v->operands[0];
  if (!loads_destination(s, load)) {
    bool commutative = op == 13 || (op >= 44 && op <= 46);
    if (unary || !commutative || !loads_destination(s, y))
      return false;
    std::swap(load, y);
  }
  if ((op == 13 || op == 17) && carry_relation(y) != nullptr)
    return false;
  int32_t size = s->size;
  OperandDesc yd{};
  PseudoReg *count = nullptr;
  if (y != nullptr) {
    bool shift = op >= 48 && op <= 51;
    bool constant = y->result == nullptr && y->opcode == 27;
    // A count in cl is taken modulo 32: only without saturation.
    if (shift && !constant && !backend_options.shift_count_wraps)
      return false;
    if (!shift || !constant) {
      yd = sel_operand(y);
      if (shift) {
        count = vreg_bind(nullptr, HW_ECX);
        if (yd.kind == K_REG)
          mi_append_vreg_vreg(I_MOV, count, yd.base);
        else
          emit_reg_desc(I_MOV, count, yd, 0);
      } else if (yd.kind != K_IMM && yd.kind != K_SYMADDR && yd.kind != K_REG) {
        yd = reg_desc(load_desc(yd), 4);
      }
    } else {
      yd.kind = K_IMM;
      yd.disp = y->value1;
    }
  }
  OperandDesc d = s->opcode == 12 ? symbol_memory(s->symbol, s->value2, size)
                                  : address_memory(s->operands[1], s->value2, size);
  if (s->opcode == 26)
    sel_consume(s->operands[1]); // the load's use of the same address
  switch (op) {
  case 2:
    mem_unary(I_NEG, d, size);
    break;
  case 97:
    mem_unary(I_NOT, d, size);
    break;
  case 5: {
    ConstantAdd a = constant_add(v->value1, o.checked);
    if (is_inc_dec(a.op)) {
      mem_unary(a.op, d, size);
    } else {
      OperandDesc k{};
      k.kind = K_IMM;
      k.disp = a.imm;
      mem_binary(a.op, d, k, size);
    }
    break;
  }
  case 13:
  case 17:
    mem_binary(op == 13 ? I_ADD : I_SUB, d, yd, size);
    break;
  case 44:
  case 45:
  case 46: {
    int16_t ins = alu_op(op);
    int byte = yd.kind == K_IMM && size > 1 ? single_byte(yd.disp, size, op == 44 ? 0xFF : 0) : -1;
    if (byte >= 0) {
      // One byte changes: the instruction works on that byte alone.
      d.disp += byte;
      d.kind = cg_type_successor(d.kind);
      yd.disp = static_cast<int8_t>((static_cast<uint32_t>(yd.disp) >> (8 * byte)) & 0xFF);
      size = 1;
    }
    mem_binary(ins, d, yd, size);
    break;
  }
  default: {
    int16_t family = op == 49 ? I_SAR : op == 51 ? I_SHR : I_SHL;
    if (count != nullptr) {
      MachInsn *m = mem_unary(static_cast<int16_t>(family + 2), d, size);
      m->flags_d |= MD_CL_THIRD;
      mi_set_extra_vreg(m, count, 1);
      break;
    }
    int32_t k = yd.disp;
    if ((k < 0 || k > 31) && family != I_SAR) {
      OperandDesc zero{};
      zero.kind = K_IMM;
      mem_binary(I_MOV, d, zero, size);
    } else if (k == 1) {
      mem_unary(static_cast<int16_t>(family + 1), d, size);
    } else if (k != 0) {
      yd.disp = k < 0 || k > 31 ? 31 : k;
      mem_binary(family, d, yd, size);
    }
    break;
  }
  }
  if (op == 2 || op == 5 || op == 13 || op == 17)
    overflow_branch(o, I_JNO);
  if (y != nullptr)
    sel_consume(y);
  sel_consume(load);
  sel_consume(v);
  return true;
}

// ---- comparisons and branches ----

int16_t jcc_for(uint8_t relation, bool is_unsigned) {
  switch (relation) {
  case 18:
    return I_JE;
  case 23:
    return I_JNE;
  case 19:
    return is_unsigned ? I_JAE : I_JGE;
  case 20:
    return is_unsigned ? I_JA : I_JG;
  case 21:
    return is_unsigned ? I_JBE : I_JLE;
  case 22:
    return is_unsigned ? I_JB : I_JL;
  default:
    reject();
  }
}

bool unsigned_type(uint8_t t) { return t == 6 || t == 4 || t == 1; }

// Compares operand 2 with operand 1 of `rel`; answers the relation that the
// flags now hold (reversed when the operands were exchanged).
uint8_t emit_compare(IlNode *rel, bool *exchanged = nullptr) {
  IlNode *l = rel->operands[1];
  IlNode *r = rel->operands[0];
  uint8_t relation = rel->opcode;
  PseudoReg *rr = nullptr;
  if (!is_simple(r) && r->height > l->height)
    rr = sel_register(r);
  OperandDesc ld = sel_operand(l);
  OperandDesc rd = rr != nullptr ? reg_desc(rr, 4) : sel_operand(r);
  if (ld.kind == K_IMM || ld.kind == K_SYMADDR) {
    if (rd.kind != K_IMM && rd.kind != K_SYMADDR) {
      std::swap(ld, rd);
      relation = il_reverse_relation(relation);
      if (exchanged != nullptr)
        *exchanged = true;
    } else {
      ld = reg_desc(load_desc(ld), 4);
    }
  }
  bool l_memory = ld.kind != K_REG && ld.kind != K_IMM && ld.kind != K_SYMADDR;
  bool r_memory = rd.kind != K_REG && rd.kind != K_IMM && rd.kind != K_SYMADDR;
  if (l_memory && r_memory)
    ld = reg_desc(load_desc(ld), 4);
  l_memory = ld.kind != K_REG;
  MachInsn *m;
  if (ld.kind == K_REG && rd.kind == K_IMM && rd.disp == 0) {
    m = mi_append_vreg_vreg(I_TEST, ld.base, ld.base);
  } else if (ld.kind == K_REG) {
    m = emit_reg_desc(I_CMP, ld.base, rd, 0);
    if (rd.kind == K_IMM || rd.kind == K_SYMADDR)
      m->dest = 1;
  } else if (rd.kind == K_REG) {
    m = mi_append_reg_mem(I_CMP, rd.base, 1, ld.kind, ld.sym, ld.disp, ld.base, ld.index, ld.scale);
  } else {
    m = mi_append_const_mem(I_CMP, rd.disp, rd.sym, ld.kind, ld.sym, ld.disp, ld.base, ld.index,
                            ld.scale);
  }
  m->size = static_cast<uint8_t>(l->size <= 4 ? l->size : 4);
  sel_consume(l);
  sel_consume(r);
  return relation;
}

// The and node whose bits a branch condition tests: the condition itself,
// or its compare with 0 for EQ and NE (then `equal_zero` says which).
IlNode *bit_test_of(IlNode *c, bool &zero_is_true) {
  zero_is_true = false;
  if (c->result != nullptr)
    return nullptr;
  IlNode *a = c;
  if (c->opcode == 18 || c->opcode == 23) {
    IlNode *k = c->operands[0];
    a = c->operands[1];
    if (k->result != nullptr || k->opcode != 27 || k->value1 != 0)
      std::swap(k, a);
    if (k->result != nullptr || k->opcode != 27 || k->value1 != 0 ||
        (c->operands[0]->data_type != 5 && c->operands[0]->data_type != 6))
      return nullptr;
    zero_is_true = c->opcode == 18;
  }
  if (a->opcode != 44 || a->result != nullptr || a->use_count > 1 || a->size != 4)
    return nullptr;
  return a;
}

// test of the and node's operands; a constant mask with one byte set tests
// that byte alone.
void emit_bit_test(IlNode *a) {
  IlNode *m = a->operands[0];
  IlNode *v = a->operands[1];
  if (v->result == nullptr && v->opcode == 27)
    std::swap(m, v);
  if (!is_simple(m) && m->height > v->height)
    sel_register(m);
  OperandDesc vd = sel_operand(v);
  OperandDesc md = sel_operand(m);
  if (vd.kind == K_IMM || vd.kind == K_SYMADDR)
    vd = reg_desc(load_desc(vd), 4);
  MachInsn *t;
  if (md.kind == K_IMM) {
    uint32_t mask = static_cast<uint32_t>(md.disp);
    int byte = single_byte(md.disp, 4, 0);
    bool memory = vd.kind != K_REG;
    if (byte >= 0 && (memory || byte < 2)) {
      md.disp = static_cast<int8_t>(mask >> (8 * byte));
      if (memory) {
        vd.disp += byte;
        vd.kind = cg_type_successor(vd.kind);
        t = mi_append_const_mem(I_TEST, md.disp, nullptr, vd.kind, vd.sym, vd.disp, vd.base,
                                vd.index, vd.scale);
      } else {
        vd.base->flags |= VREG_BYTE_ONLY;
        t = mi_append_vreg_const(I_TEST, md.disp, nullptr, vd.base);
        if (byte == 1)
          t->flags_d |= MD_HIGH_BYTE;
      }
      t->size = 1;
    } else if (mask == 0xFFFFFFFF && !memory) {
      t = mi_append_vreg_vreg(I_TEST, vd.base, vd.base);
    } else if (memory) {
      t = mi_append_const_mem(I_TEST, md.disp, nullptr, vd.kind, vd.sym, vd.disp, vd.base, vd.index,
                              vd.scale);
      t->size = 4;
    } else {
      t = mi_append_vreg_const(I_TEST, md.disp, nullptr, vd.base);
    }
  } else {
    if (md.kind != K_REG)
      md = reg_desc(load_desc(md), 4);
    if (vd.kind == K_REG)
      t = mi_append_vreg_vreg(I_TEST, vd.base, md.base);
    else
      t = mi_append_reg_mem(I_TEST, md.base, 1, vd.kind, vd.sym, vd.disp, vd.base, vd.index,
                            vd.scale);
    t->size = 4;
  }
  sel_consume(m);
  sel_consume(v);
  sel_consume(a);
}

bool is_relation(const IlNode *n) { return n->opcode >= 18 && n->opcode <= 23; }

// The setcc of a relation the flags hold.
int16_t setcc_for(uint8_t relation, bool is_unsigned) {
  return static_cast<int16_t>(jcc_for(relation, is_unsigned) - I_JA + I_SETA);
}

// A relation as a value: 1 when it holds, else 0. The register is cleared
// before the compare, whose flags the setcc then reads.
void *h_relation(IlNode *n) {
  if (float_relation(n))
    return float_compare_value(n);
  if (dec_is_relation(n))
    return dec_relation_value(n, setcc_for(n->opcode, false));
  for (int k = 0; k < 2; ++k) {
    const IlNode *o = n->operands[k];
    if (o->size > 4 || o->data_type == 13 || needs_own_type(o->data_type))
      reject(); // floating, decimal and aggregate compares come later
  }
  bool uns = unsigned_type(n->operands[0]->data_type) || unsigned_type(n->operands[1]->data_type);
  // x == 0 and x != 0 wider than a byte compare x with 1: the carry holds
  // the answer (x < 1 unsigned).
  IlNode *zero = n->operands[0];
  uint8_t opcode = n->opcode;
  bool against_one = n->size > 1 && (opcode == 18 || opcode == 23) && zero->result == nullptr &&
                     zero->opcode == 27 && zero->value1 == 0 && zero->use_count == 1;
  if (against_one) {
    zero->value1 = 1;
    n->opcode = opcode == 18 ? 22 : 19;
    uns = true;
  }
  PseudoReg *r = vreg_new(0);
  r->flags |= VREG_BYTE_ONLY;
  MachInsn *clear = mi_append_vreg_vreg(I_XOR, r, r);
  uint8_t relation = emit_compare(n);
  if (against_one) {
    zero->value1 = 0;
    n->opcode = opcode;
  }
  int16_t set = setcc_for(relation, uns);
  if (n->size > 1 && (set == I_SETB || set == I_SETAE)) {
    // -CF, then CF or 1 - CF: no byte register needed.
    forget_insn(clear);
    r->flags &= static_cast<uint8_t>(~VREG_BYTE_ONLY);
    mi_append_vreg_vreg(I_SBB, r, r);
    mi_append_vreg(set == I_SETB ? I_NEG : I_INC, r);
    return done(n, r);
  }
  mi_append_vreg(set, r)->size = 1;
  return done(n, r);
}

void *h_branch(IlNode *s) {
  IlNode *c = s->operands[0];
  bool when_true = s->opcode == 9;
  if (uint8_t held = sel_shared_relation(c); held != 0) {
    bool uns = unsigned_type(c->operands[0]->data_type) || unsigned_type(c->operands[1]->data_type);
    int16_t jcc = jcc_for(when_true ? held : il_negate_relation(held), uns);
    mi_append_mem(jcc, K_LABEL, s->symbol, 0, nullptr);
    return nullptr;
  }
  bool zero_is_true;
  if (IlNode *a = bit_test_of(c, zero_is_true)) {
    emit_bit_test(a);
    if (a != c) {
      sel_consume(c->operands[0] == a ? c->operands[1] : c->operands[0]);
      sel_consume(c);
    }
    // Taken when the tested bits are set, unless the condition asks for 0.
    bool on_set = when_true != zero_is_true;
    mi_append_mem(on_set ? I_JNE : I_JE, K_LABEL, s->symbol, 0, nullptr);
    return nullptr;
  }
  IlSymbol *label = s->symbol;
  if (int16_t jcc = sel_branch_on_call_flags(c, when_true); jcc != 0) {
    mi_append_mem(jcc, K_LABEL, label, 0, nullptr);
    sel_consume(c);
    return nullptr;
  }
  if (c->result == nullptr && c->opcode == 27) {
    if ((c->value1 != 0) == when_true)
      mi_append_mem(I_JMP, K_LABEL, label, 0, nullptr);
    sel_consume(c);
    return nullptr;
  }
  if (c->result == nullptr && c->opcode >= 18 && c->opcode <= 23 && float_relation(c)) {
    float_compare_branch(c, when_true, label);
    return nullptr;
  }
  if (c->result == nullptr && c->opcode >= 18 && c->opcode <= 23 && dec_is_relation(c)) {
    dec_compare(c);
    uint8_t relation = when_true ? c->opcode : il_negate_relation(c->opcode);
    dec_test_after_program(jcc_for(relation, false), label);
    sel_consume(c);
    return nullptr;
  }
  if (c->result == nullptr && c->opcode >= 18 && c->opcode <= 23) {
    bool uns = unsigned_type(c->operands[0]->data_type) || unsigned_type(c->operands[1]->data_type);
    bool exchanged = false;
    uint8_t relation = emit_compare(c, &exchanged);
    sel_note_compare(c, exchanged);
    if (!when_true)
      relation = il_negate_relation(relation);
    mi_append_mem(jcc_for(relation, uns), K_LABEL, label, 0, nullptr);
    sel_consume(c);
    return nullptr;
  }
  PseudoReg *x = sel_register(c);
  mi_append_vreg_vreg(I_TEST, x, x);
  mi_append_mem(when_true ? I_JNE : I_JE, K_LABEL, label, 0, nullptr);
  sel_consume(c);
  return nullptr;
}

void *h_jump(IlNode *s) {
  mi_append_mem(I_JMP, K_LABEL, s->symbol, 0, nullptr);
  return nullptr;
}

void *h_label(IlNode *s) {
  uint8_t alignment = 0;
  if (LabelExt *l = s->symbol != nullptr ? s->symbol->label() : nullptr;
      (l != nullptr && (l->label_flags & 0x04)) || sel_after_transfer())
    alignment = sel_label_alignment();
  MachInsn *m = mi_append(I_LAB);
  m->ref1 = s->symbol;
  m->imm = alignment;
  return nullptr;
}

// ---- procedures, calls and returns ----

void *h_entry(IlNode *s) {
  sel_current_proc = s->symbol;
  g_outer_frames.clear();
  g_deferred_cleanup = 0;
  g_last_call = g_last_cleaned_call = nullptr;
  g_defer_allowed = true;
  sel_stack_allocated = false;
  MachInsn *m = mi_append(I_PROC);
  m->ref1 = s->symbol;
  sel_debug_scope_begin(s->symbol);
  sel_save_dword_count(s->symbol);
  if (s->symbol != nullptr && sel_stores_described_arguments(s->symbol))
    sel_store_described_arguments(s->symbol);
  return nullptr;
}

void *h_exit(IlNode *s) {
  sel_debug_scope_end();
  MachInsn *m = mi_append(I_ENDP);
  m->ref1 = s->symbol != nullptr ? s->symbol : sel_current_proc;
  return nullptr;
}

void *h_return(IlNode *) {
  mi_append(I_BEGEPIL);
  MachInsn *ret = mi_append(I_RET);
  const LinkageInfo &l = linkage_info(sel_current_proc);
  ProcExt *p = sel_current_proc != nullptr ? sel_current_proc->proc() : nullptr;
  if (linkage_of(sel_current_proc) == 14)
    ret->op = I_RETF;
  if (l.flags & LK_FAR_RETURN) {
    // Back to 16-bit code; _Far16_Pascal removes its 16-bit parameters.
    ret->op = I_RETF;
    int32_t n = linkage_of(sel_current_proc) == 8 ? cg_far16_ret_pop(sel_current_proc) : 0;
    if (n != 0) {
      ret->kind1 = K_IMM;
      ret->imm = n;
      ret->flags_b |= MB_NO_SIZE_PREFIX;
      ret->size = 2;
    }
  } else if ((l.flags & LK_CALLER_POPS) && (l.flags & LK_CALLEE_POPS_RESULT_ADDR) &&
             sel_returns_in_memory(sel_current_proc, nullptr)) {
    // The caller pops its arguments but not the hidden result address.
    ret->kind1 = K_IMM;
    ret->imm = 4;
    ret->flags_b |= MB_NO_SIZE_PREFIX;
    ret->size = 2;
  } else if (!(l.flags & LK_CALLER_POPS) && p != nullptr) {
    // The callee pops its parameters; below level 2 the caller removes the
    // static link itself. Counts from 65536 on are lowered by the epilogue.
    int64_t n = int64_t(p->parm_area_size) - (sel_current_proc->level >= 2 ? 4 : 0);
    if (n > 0) {
      ret->kind1 = K_IMM;
      ret->imm = static_cast<int32_t>(n);
      ret->flags_b |= MB_NO_SIZE_PREFIX;
      if (n < 65536)
        ret->size = 2;
    }
  }
  if (g_return_reg != nullptr)
    mi_set_extra_vreg(ret, g_return_reg, 1);
  if (g_return_reg2 != nullptr)
    mi_set_extra_vreg(ret, g_return_reg2, 2);
  if (g_float_return != nullptr)
    mi_set_extra_vreg(ret, g_float_return, 7);
  if (g_float_return2 != nullptr)
    mi_set_extra_vreg(ret, g_float_return2, 8);
  g_return_reg = g_return_reg2 = g_float_return = g_float_return2 = nullptr;
  return nullptr;
}

// How a procedure hands back a value of the data type.
enum class ResultRoute { kRegister, kHiddenAddress, kLater, kNone };

ResultRoute result_route(uint8_t data_type) {
  if (sel_result_in_memory(data_type))
    return ResultRoute::kHiddenAddress;
  switch (data_type) {
  case 1:
  case 2:
  case 4:
  case 5:
  case 6:
  case 13:
  case 14:
  case 16:
  case 17:
  case 18:
  case 21:
  case 22:
    return ResultRoute::kRegister;
  case 11:
  case 23:
  case 24:
  case 42:
    return ResultRoute::kLater;
  default:
    return ResultRoute::kNone;
  }
}

// A register bound to `hw` that holds value `d`: the value's own register
// when it is there already (a call's result), else a copy.
PseudoReg *result_in(OperandDesc d, uint8_t hw) {
  if (d.kind == K_REG && d.base->bound_reg == hw && d.size == 4)
    return d.base;
  PseudoReg *r = vreg_bind(nullptr, hw);
  if (d.kind == K_REG && d.base->pref_reg == 0)
    d.base->pref_reg = hw; // computed there when it is free, the move drops out
  if (d.kind == K_REG)
    mi_append_vreg_vreg(I_MOV, r, d.base);
  else if (d.kind == K_IMM || d.kind == K_SYMADDR)
    mi_append_vreg_const(I_MOV, d.disp, d.sym, r);
  else
    emit_reg_desc(d.size == 4 ? I_MOV : I_MOVSX, r, d, 0)->size = d.size;
  return r;
}

void *h_set_return(IlNode *s) {
  IlNode *v = s->operands[0];
  switch (result_route(s->data_type != 0 ? s->data_type : v->data_type)) {
  case ResultRoute::kNone:
    sel_consume(v);
    return nullptr;
  case ResultRoute::kHiddenAddress:
    // Left by the first transform without a hidden result parameter to
    // write through.
  case ResultRoute::kLater:
    if (s->operand_count >= 2 && s->operands[1] != nullptr && s->operands[1]->opcode == 128 &&
        v->data_type == 11 && (v->size == 4 || v->size == 8)) {
      // A floating pair: both halves on the stack, the first on top.
      IlNode *high = s->operands[1];
      g_float_return = float_result(v);
      g_float_return2 = float_result(high);
      sel_consume(v);
      sel_consume(high);
      return nullptr;
    }
    if (v->data_type == 11 && (v->size == 4 || v->size == 8) &&
        (s->data_type == 0 || s->data_type == 11)) {
      g_float_return = float_result(v);
      sel_consume(v);
      return nullptr;
    }
    reject();
  case ResultRoute::kRegister:
    break;
  }
  if (v->size > 4)
    reject(); // 64-bit values come as a pair of words
  if (s->operand_count >= 2 && s->operands[1] != nullptr) {
    // A 64-bit value: the low word in eax, the high word in edx, both
    // evaluated before either register is taken.
    IlNode *high = s->operands[1];
    v->pref_reg = HW_EAX;
    high->pref_reg = HW_EDX;
    OperandDesc low_value = sel_operand(v);
    OperandDesc high_value = sel_operand(high);
    g_return_reg = result_in(low_value, HW_EAX);
    g_return_reg2 = result_in(high_value, HW_EDX);
    sel_consume(v);
    sel_consume(high);
    return nullptr;
  }
  v->pref_reg = HW_EAX;
  g_return_reg = result_in(sel_operand(v), HW_EAX);
  sel_consume(v);
  return nullptr;
}

PseudoReg *stack_pointer();

// The memory of a structure argument: a variable or what a pointer
// addresses.
OperandDesc struct_memory(IlNode *arg) {
  OperandDesc d;
  if (arg->result == nullptr && (arg->opcode == 30 || arg->opcode == 6)) {
    d = arg->opcode == 30 ? symbol_memory(arg->symbol, arg->value2, 4)
                          : address_memory(arg->operands[0], arg->value2, 4);
    d.alias = node_alias(arg);
    return d;
  }
  if (dec_is_decimal_type(arg->data_type))
    return dec_eval_to_temp(arg);
  reject();
}

OperandDesc displaced(OperandDesc d, int32_t by) {
  if (by != 0) {
    d.kind = cg_type_successor(d.kind);
    d.disp += by;
  }
  return d;
}

// The address of a memory operand in `r`.
void load_address(PseudoReg *r, const OperandDesc &m) {
  if (m.kind == K_ABS)
    mi_append_vreg_const(I_MOV, m.disp, m.sym, r);
  else if (m.kind == K_BASE && m.sym == nullptr)
    mi_append_vreg_vreg(I_MOV, r, m.base);
  else
    mi_append_reg_mem(I_LEA, r, 0, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
}

// A string move between two operands names the storage of both when both
// lists are known (a memory operand of its own carries them).
void name_both(MachInsn *m, const OperandDesc &src, const OperandDesc &dst) {
  if (src.alias == nullptr || dst.alias == nullptr)
    return;
  m->mem = mi_new_mem_operand(nullptr, 0);
  m->mem->alias = list_copy(src.alias);
  list_append(&m->mem->alias, list_copy(dst.alias));
}

// Copies `size` bytes from `src` to `dst`: through a register below 13
// bytes, else with rep movsd and the rest by movsw/movsb.
void copy_memory(const OperandDesc &src, const OperandDesc &dst, int32_t size) {
  if (size < 13) {
    int32_t k = 0;
    for (int32_t step : {4, 2, 1})
      for (; size - k >= step; k += step) {
        PseudoReg *r = vreg_new(0);
        if (step == 1)
          r->flags |= VREG_BYTE_ONLY;
        OperandDesc from = displaced(src, k);
        OperandDesc to = displaced(dst, k);
        MachInsn *load = mi_append_reg_mem(I_MOV, r, 0, from.kind, from.sym, from.disp, from.base,
                                           from.index, from.scale);
        load->size = static_cast<uint8_t>(step);
        give_alias(load, from);
        MachInsn *store =
            mi_append_reg_mem(I_MOV, r, 1, to.kind, to.sym, to.disp, to.base, to.index, to.scale);
        store->size = static_cast<uint8_t>(step);
        give_alias(store, to);
      }
    return;
  }
  PseudoReg *esi = vreg_bind(nullptr, HW_ESI);
  PseudoReg *edi = vreg_bind(nullptr, HW_EDI);
  PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
  load_address(esi, src);
  load_address(edi, dst);
  mi_append_vreg_const(I_MOV, size / 4, nullptr, ecx);
  MachInsn *rep = mi_append(I_MOVSD);
  rep->prefix = 0x01;
  mi_set_extra_vreg(rep, ecx, 1);
  mi_set_extra_vreg(rep, edi, 2);
  mi_set_extra_vreg(rep, esi, 3);
  name_both(rep, src, dst);
  int32_t rest = size % 4;
  for (int16_t op : {I_MOVSW, I_MOVSB}) {
    if (rest < (op == I_MOVSW ? 2 : 1))
      continue;
    MachInsn *m = mi_append(op);
    mi_set_extra_vreg(m, edi, 2);
    mi_set_extra_vreg(m, esi, 3);
    name_both(m, src, dst);
    rest -= op == I_MOVSW ? 2 : 1;
  }
}

// Copies `size` bytes from `src` to the argument area at esp.
void copy_to_stack(const OperandDesc &src, int32_t size) {
  OperandDesc top{};
  top.kind = K_BASE;
  top.base = stack_pointer();
  top.size = 4;
  copy_memory(src, top, size);
}

// A structure or decimal argument: up to 16 bytes pushed as doublewords from the
// highest, larger ones (or a pointed-to one of an odd size) copied into
// space taken from the stack. Answers the bytes the argument takes.
int32_t push_struct(IlNode *arg) {
  OperandDesc src = struct_memory(arg); // a decimal value's digit count is known after
  int32_t size = arg->data_type == 9 ? arg->size / 2 + 1 : arg->size;
  int32_t rounded = (size + 3) & ~3;
  if (size > 16 || (arg->opcode == 6 && size % 4 != 0)) {
    mi_append_vreg_const(I_SUB, rounded, nullptr, stack_pointer());
    copy_to_stack(src, size);
  } else {
    for (int32_t off = rounded - 4; off >= 0; off -= 4) {
      OperandDesc d = displaced(src, off);
      mi_append_mem(I_PUSH, d.kind, d.sym, d.disp, d.base, d.index, d.scale)->size = 4;
    }
  }
  sel_consume(arg);
  return rounded;
}

void push_argument(IlNode *arg) {
  OperandDesc d = sel_operand(arg);
  if (d.kind == K_IMM || d.kind == K_SYMADDR)
    mi_append_const(I_PUSH, d.disp, d.sym);
  else if (d.kind == K_REG)
    mi_append_vreg(I_PUSH, d.base);
  else if (d.size != 4)
    mi_append_vreg(I_PUSH, load_desc(d));
  else
    mi_append_mem(I_PUSH, d.kind, d.sym, d.disp, d.base, d.index, d.scale)->size = 4;
  sel_consume(arg);
}

// call target: a symbol address calls the symbol, a variable or what a
// pointer addresses is called through memory, anything else through a
// register. Gives the arguments' operand back to the call node.
MachInsn *call_through(IlNode *n, IlNode *target) {
  --n->operands;
  ++n->operand_count;
  bool defer_allowed = g_defer_allowed;
  g_defer_allowed = false;
  OperandDesc d = sel_operand(target);
  g_defer_allowed = defer_allowed;
  MachInsn *call;
  if (d.kind == K_SYMADDR && d.disp == 0)
    call = mi_append_mem(I_CALL, K_LABEL, d.sym, 0, nullptr);
  else if (d.kind == K_REG || d.kind == K_IMM || d.kind == K_SYMADDR || d.size != 4)
    call = mi_append_vreg(I_CALL, d.kind == K_REG ? d.base : load_desc(d));
  else
    call = mi_append_mem(I_CALL, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  call->size = 4;
  sel_consume(target);
  return call;
}

void *h_call(IlNode *n) {
  if (void *r = nullptr; n->opcode == 39 && sel_builtin_call(n, &r))
    return done(n, static_cast<PseudoReg *>(r));
  IlSymbol *callee = n->symbol; // for opcode 41 the procedure type
  if (callee == nullptr)
    reject();
  const LinkageInfo &l = linkage_info(callee);
  if (l.flags & LK_FAR16) {
    bool defer_allowed = g_defer_allowed;
    g_defer_allowed = false;
    Far16Call f = sel_far16_call(n, linkage_of(callee));
    g_defer_allowed = defer_allowed;
    clean_up(f.call, f.cleanup);
    return done(n, f.result);
  }
  // Through a pointer: operand 0 is the target, the arguments follow it;
  // the argument passes below see only the arguments. A target to compute
  // is computed first, before argument registers are taken and calls among
  // the arguments are made.
  IlNode *target = nullptr;
  if (n->opcode == 41) {
    if (n->operand_count == 0)
      reject();
    target = n->operands[0];
    // Through memory the address is what is computed.
    IlNode *early = target->result == nullptr && target->opcode == 6 ? target->operands[0] : target;
    if (!is_simple(early) && early->result == nullptr) {
      bool defer_allowed = g_defer_allowed;
      g_defer_allowed = false;
      sel_register(early);
      g_defer_allowed = defer_allowed;
    }
    ++n->operands;
    --n->operand_count;
  }
  MachInsn *align = mi_append_const(I_PARMALIGN, 0, nullptr);
  // A nested callee gets the frame base of the procedure it is declared in,
  // above its arguments; the caller removes it whatever the linkage.
  int32_t link = 0;
  if (nesting_level(callee) >= 2) {
    mi_append_vreg(I_PUSH, frame_of(enclosing(callee)));
    link = 4;
  }
  // The first arguments travel in registers (call_plan.h); operands go from
  // the first (the last argument) up, each register argument's home slot
  // reserved in its place among the pushed ones.
  int planned = n->operand_count;
  if ((l.flags & LK_REGISTER_PARAMS) && planned > 0 && sel_returns_in_memory(callee, nullptr))
    --planned; // the hidden result address is always pushed
  int parameters = -1;
  if (ProcExt *pe = callee->proc();
      pe != nullptr && ((callee->entry_flags() & 0x08) || callee->storage_class != 11))
    parameters = pe->parm_count;
  CallPlan plan = plan_call_arguments(n, planned, l, parameters);
  struct RegisterArgument {
    OperandDesc value;
    int index;
  };
  std::vector<RegisterArgument> registers;
  std::vector<std::pair<PseudoReg *, int>> floating;
  int32_t bytes = 0;
  int32_t reserve = 0; // home slots not allocated yet
  auto flush_reserve = [&] {
    if (reserve == 0)
      return;
    mi_append_vreg_const(I_SUB, reserve, nullptr, stack_pointer());
    bytes += reserve;
    reserve = 0;
  };
  bool defer_allowed = g_defer_allowed;
  g_defer_allowed = false; // calls among the arguments clean up at once
  for (int i = 0; i < n->operand_count; ++i) {
    IlNode *arg = n->operands[i];
    int index = i < planned ? plan.reg[static_cast<size_t>(i)] : -1;
    if (index >= 0 && plan.floating[static_cast<size_t>(i)]) {
      // Rounded to its precision; the callee takes it off the x87 stack,
      // so a value needed again goes as a copy.
      PseudoReg *r = float_result(arg);
      if (r == arg->result && arg->use_count > 1)
        r = float_copy(r);
      sel_consume(arg);
      floating.push_back({r, index});
      if (l.fp_home[index])
        reserve += arg->size;
      continue;
    }
    if (index >= 0) {
      // A computed value is evaluated now and moved into its register just
      // before the call: a call among the later arguments would destroy it
      // there. Constants and variables are loaded there directly.
      OperandDesc d = sel_operand(arg);
      if (d.kind != K_REG && d.kind != K_IMM && d.kind != K_SYMADDR && !is_simple(arg))
        d = reg_desc(load_desc(d), 4);
      sel_consume(arg);
      registers.push_back({d, index});
      if (l.gp_home[index])
        reserve += 4;
      continue;
    }
    flush_reserve();
    if (arg->data_type == 13 || dec_is_decimal_type(arg->data_type)) {
      bytes += push_struct(arg);
      continue;
    }
    if (arg->data_type == 11) {
      bytes += float_argument(arg, stack_pointer());
      continue;
    }
    if (arg->size > 4)
      reject();
    push_argument(arg);
    bytes += 4;
  }
  g_defer_allowed = defer_allowed;
  flush_reserve();
  align->imm2 = call_double_padding(n, callee, link != 0);
  std::vector<std::pair<PseudoReg *, int>> bound;
  for (const RegisterArgument &a : registers) {
    PseudoReg *b = vreg_bind(nullptr, l.gp_param_regs[a.index]);
    if (a.value.kind == K_REG && a.value.base->pref_reg == 0)
      a.value.base->pref_reg = b->bound_reg;
    if (a.value.kind == K_REG)
      mi_append_vreg_vreg(I_MOV, b, a.value.base);
    else
      emit_reg_desc(I_MOV, b, a.value, 0)->size = 4;
    bound.push_back({b, a.index});
  }
  MachInsn *call = target != nullptr ? call_through(n, target)
                                     : mi_append_mem(I_CALL, K_LABEL, callee, 0, nullptr);
  if ((l.flags & LK_PARM_DESCRIPTOR) && (callee->entry_flags() & 0x28) == 0x20)
    call->imm2 = plan.descriptor;
  PseudoReg *eax = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(call, eax, 1);
  // A 64-bit result: the high word comes back in edx; the second half of a
  // floating pair in st(1).
  if (IlNode *high = n->prev; high != nullptr && high->opcode == 128 && high->prev == n) {
    PseudoReg *second = n->data_type == 11 ? vreg_new(3) : vreg_bind(nullptr, HW_EDX);
    mi_set_extra_vreg(call, second, n->data_type == 11 ? 8 : 2);
    high->result = second;
  }
  PseudoReg *st0 = nullptr;
  if (n->data_type == 11) {
    st0 = vreg_new(3); // the result in st(0)
    mi_set_extra_vreg(call, st0, 7);
  }
  // Argument registers in the order of their lists: general ones from slot
  // 3, floating ones from slot 9 (the stack pass puts the first at st(0)).
  for (const auto &[r, index] : bound)
    mi_set_extra_vreg(call, r, 3 + index);
  for (const auto &[r, index] : floating)
    mi_set_extra_vreg(call, r, 9 + index);
  if (!(l.flags & LK_CALLER_POPS)) {
    call_note_callee_pops(call, bytes);
  } else if ((l.flags & LK_CALLEE_POPS_RESULT_ADDR) && bytes >= 4 &&
             sel_returns_in_memory(callee, nullptr)) {
    bytes -= 4; // the callee removed the hidden result address
    call_note_callee_pops(call, 4);
  }
  clean_up(call, ((l.flags & LK_CALLER_POPS) ? bytes : 0) + link);
  return done(n, st0 != nullptr ? st0 : eax);
}

PseudoReg g_stack_pointer{};

PseudoReg *stack_pointer() {
  g_stack_pointer.hw = HW_ESP;
  g_stack_pointer.bound_reg = HW_ESP;
  g_stack_pointer.flags = VREG_FIXED;
  return &g_stack_pointer;
}

// push amount; call the probe routine, which takes its argument off the
// stack. The constant-size routine also lowers esp itself.
void call_probe(const char *routine, PseudoReg *amount, int32_t value) {
  if (amount != nullptr)
    mi_append_vreg(I_PUSH, amount)->size = 4;
  else
    mi_append_const(I_PUSH, value, nullptr)->size = 4;
  IlSymbol *probe =
      sym_find_or_add_external(routine, static_cast<uint16_t>(std::strlen(routine)), 11, 19, 0, 13);
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, probe, 0, nullptr);
  if (backend_options.opt_level >= 3)
    call->mem->alias = sel_routine_alias(probe);
  mi_set_extra_vreg(call, vreg_bind(nullptr, HW_EAX), 1);
}

// Dynamic stack allocation: esp moves down by the size rounded up to a
// multiple of 8; the value is the new esp.
void *h_alloca(IlNode *n) {
  IlNode *size = n->operands[0];
  sel_flush_parm_cleanup(); // the allocation must not be released with arguments
  sel_stack_allocated = true;
  if (size->result == nullptr && size->opcode == 27) {
    int64_t bytes = (int64_t(size->value1) + 7) & ~int64_t(7);
    sel_consume(size);
    if (bytes > 0) {
      if (backend_options.stack_probes && bytes > 2048)
        call_probe("__stackprobe1", nullptr, static_cast<int32_t>(bytes));
      else
        mi_append_vreg_const(I_SUB, static_cast<int32_t>(bytes), nullptr, stack_pointer());
    }
  } else {
    PseudoReg *r = sel_fetch_operand(size);
    sel_consume(size);
    mi_append_vreg_const(I_ADD, 7, nullptr, r);
    mi_append_vreg_const(I_AND, -8, nullptr, r);
    if (backend_options.stack_probes)
      call_probe("__stackprobe2", r, 0);
    mi_append_vreg_vreg(I_SUB, stack_pointer(), r);
  }
  PseudoReg *t = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, t, stack_pointer());
  return done(n, t);
}

void *h_evaluate(IlNode *s) {
  IlNode *v = s->operands[0];
  if (dec_is_decimal_type(v->data_type) && v->opcode != 39 && v->opcode != 41)
    dec_evaluate_for_effect(v);
  else if (v->result == nullptr && v->data_type == 11)
    sel_register(v);
  else if (v->result == nullptr) {
    if (bi_defer_chained_call(v, s->next))
      return nullptr;
    // A call whose value only this statement takes: its value is unused.
    if (v->opcode == 39 && v->use_count == 1)
      sel_set_result_use(v, RESULT_UNUSED);
    il_translate_table[v->opcode](v);
    sel_set_result_use(nullptr, RESULT_NEEDED);
  }
  sel_consume(v);
  return nullptr;
}

void *h_line(IlNode *s) {
  dec_flush_pending(0);
  if (s->value2 != 0 && s->value2 != -1) {
    // The file index rides in the low half of the attachment word.
    auto file = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(s->attach));
    cg_note_source_line(s->value1, static_cast<uint32_t>(s->value2),
                        s->extra != nullptr ? s->extra->value3 : 0,
                        s->attach_kind == ATTACH_NONE ? file : 0);
  }
  return nullptr;
}

void *h_region(IlNode *s) {
  dec_directive();
  if (s->value1 == 21)
    mi_append(I_DIR);
  else if (s->value1 == 22)
    mi_append(I_EDIR);
  return nullptr;
}

void *h_drop_use(IlNode *n) {
  --n->use_count;
  return nullptr;
}

void *h_nothing(IlNode *) { return nullptr; }

// The high word of a two-word result: translating the node that produces
// the pair gives it.
void *h_high_word(IlNode *n) {
  if (n->result == nullptr && n->prev != nullptr && n->prev->prev == n)
    sel_register(n->prev);
  if (n->result == nullptr)
    reject();
  return n->result;
}

[[noreturn]] void *h_reject(IlNode *) { reject(); }

struct TableInit {
  TableInit() {
    for (auto &h : il_translate_table)
      h = h_reject;
    il_translate_table[27] = h_const;
    il_translate_table[30] = h_load;
    il_translate_table[29] = h_addr;
    il_translate_table[6] = h_iload;
    il_translate_table[12] = h_store;
    il_translate_table[26] = h_istore;
    for (int op : {13, 16, 17, 44, 45, 46, 94})
      il_translate_table[op] = h_binop;
    il_translate_table[5] = h_add_const;
    il_translate_table[14] = sel_div;
    il_translate_table[15] = sel_rem;
    il_translate_table[95] = sel_mod;
    il_translate_table[1] = h_abs;
    il_translate_table[2] = h_unary;
    il_translate_table[97] = h_unary;
    for (int op = 48; op <= 51; ++op)
      il_translate_table[op] = h_shift;
    il_translate_table[8] = h_branch;
    il_translate_table[9] = h_branch;
    il_translate_table[10] = h_jump;
    il_translate_table[33] = h_label;
    il_translate_table[63] = h_label;
    il_translate_table[40] = h_entry;
    il_translate_table[35] = h_exit;
    il_translate_table[31] = h_return;
    il_translate_table[98] = h_alloca;
    il_translate_table[65] = h_convert;
    il_translate_table[53] = float_round_to_int;
    il_translate_table[83] = dec_move_set;
    for (int op = 18; op <= 23; ++op)
      il_translate_table[op] = h_relation;
    il_translate_table[77] = h_set_return;
    il_translate_table[39] = h_call;
    il_translate_table[41] = h_call;
    il_translate_table[128] = h_high_word;
    il_translate_table[130] = sel_register_load;
    il_translate_table[131] = sel_register_definition;
    il_translate_table[132] = sel_register_binding;
    il_translate_table[52] = h_evaluate;
    il_translate_table[37] = h_line;
    il_translate_table[62] = h_region;
    il_translate_table[118] = h_multiway;
    for (int op : {42, 43, 64, 76, 125})
      il_translate_table[op] = h_drop_use;
    // Statements that produce no code of their own.
    for (int op : {11, 38,  54,  55,  56,  57,  58,  60,  66,  67,  68,  69,  70, 71,
                   72, 100, 101, 104, 109, 110, 111, 112, 113, 114, 115, 116, 117})
      il_translate_table[op] = h_nothing;
  }
} g_table_init;

} // namespace

TranslateHandler il_translate_table[133];

bool sel_returns_in_memory(const IlSymbol *routine, int32_t *size) {
  const TypeDesc *t = routine != nullptr ? routine->type_desc : nullptr;
  if (size != nullptr)
    *size = t != nullptr ? static_cast<int32_t>(t->size) : 0;
  if (t == nullptr)
    return false;
  uint8_t l = linkage_of(routine);
  switch (t->data_type) {
  case 11:
    return l == 8;
  case 13: {
    if (l == 7)
      return false;
    uint32_t n = t->size;
    bool small_power = n <= 8 && n != 0 && (n & (n - 1)) == 0;
    return !(small_power && (l == 16 || l == 17));
  }
  default:
    return sel_result_in_memory(t->data_type);
  }
}

bool sel_result_in_memory(uint8_t data_type) {
  switch (data_type) {
  case 3:
  case 9:
  case 10:
  case 30:
  case 31:
  case 32:
  case 41:
    return true;
  default:
    return false;
  }
}

PseudoReg *cg_frame_base() {
  g_frame_base.hw = HW_EBP;
  g_frame_base.bound_reg = HW_EBP;
  g_frame_base.flags = VREG_FIXED;
  return &g_frame_base;
}

PseudoReg *cg_stack_pointer() { return stack_pointer(); }

void sel_reset_frame_caches() { g_outer_frames.clear(); }

void sel_flush_parm_cleanup() {
  if (g_last_call != nullptr && g_last_call->op != I_JMP_PROC && g_last_call != g_last_cleaned_call)
    cleanup_after(g_last_call, g_deferred_cleanup);
  g_deferred_cleanup = 0;
  g_last_call = nullptr;
}

void sel_reset_procedure() {
  sel_shared_compares_reset();
  g_outer_frames.clear();
  g_deferred_cleanup = 0;
  g_last_call = g_last_cleaned_call = nullptr;
  g_defer_allowed = true;
  g_return_reg = g_return_reg2 = g_float_return = g_float_return2 = nullptr;
  sel_current_proc = nullptr;
  current_line_index = 0;
  dec_reset_procedure();
}

uint8_t sel_label_alignment() {
  // Processor codes 1..6: labels after a transfer are aligned to 4, then 16.
  return backend_options.processor_model >= 5 ? 16 : 4;
}

bool sel_after_transfer() {
  for (MachInsn *m = list_tail; m != nullptr; m = m->prev) {
    if (insn_is_pseudo(m->op) && m->op != I_PARMCLEANUP && m->op != I_PARMALIGN)
      continue;
    return m->op == I_JMP || m->op == I_RET || m->op == I_RETF || m->op == I_JMP_PROC;
  }
  return prev_block_tail != nullptr && list_head == nullptr &&
         (prev_block_tail->op == I_JMP || prev_block_tail->op == I_RET);
}

PseudoReg *sel_register(IlNode *node) {
  if (node->result == nullptr) {
    void *r = node->data_type == 11 ? sel_float(node) : il_translate_table[node->opcode](node);
    node->result = r;
  }
  if (node->result == nullptr)
    reject();
  return static_cast<PseudoReg *>(node->result);
}

uint8_t sel_class_of_size(int32_t size) { return size == 1 ? 2 : size == 2 ? 1 : 0; }

namespace {

void append_resize(PseudoReg *d, uint8_t from, uint8_t type, PseudoReg *s) {
  int32_t code = from | (type == 5 ? 0x08 : type == 6 ? 0x04 : 0);
  mi_append_reg_mem(I_REGRSZ, d, 0, K_BASE_DISP, nullptr, code, s);
  if (from == 2)
    s->flags |= VREG_BYTE_ONLY;
}

} // namespace

PseudoReg *sel_resize_new(uint8_t from, uint8_t cls, uint8_t type, PseudoReg *reg) {
  PseudoReg *r = vreg_new(cls);
  if (cls == 2)
    r->flags |= VREG_BYTE_ONLY;
  append_resize(r, from, type, reg);
  return r;
}

void sel_resize_in_place(uint8_t from, uint8_t cls, uint8_t type, PseudoReg *reg) {
  append_resize(reg, from, type, reg);
  reg->cls = cls;
  if (cls == 2)
    reg->flags |= VREG_BYTE_ONLY;
}

PseudoReg *sel_widened(IlNode *node) {
  PseudoReg *x = sel_register(node);
  return sel_resize_new(sel_class_of_size(node->size), 0, node->data_type == 5 ? 5 : 6, x);
}

PseudoReg *sel_fetch_copy(IlNode *node) {
  PseudoReg *r = sel_register(node);
  if (node->use_count <= 1 && !sel_is_loop_register(r))
    return r;
  PseudoReg *copy = vreg_new(r->cls);
  mi_append_vreg_vreg(I_MOV, copy, r);
  return copy;
}

PseudoReg *sel_fetch_operand(IlNode *node) {
  bool untranslated = node->result == nullptr;
  uint32_t made_before = vreg_last_number();
  PseudoReg *r = sel_register(node);
  if (node->use_count <= 1 && !sel_is_loop_register(r))
    return r;
  PseudoReg *copy = vreg_new(r->cls);
  mi_append_vreg_vreg(I_MOV, copy, r);
  // A register made for this node and bound where the node wants it is
  // already where the operation needs it: the later uses read the copy.
  bool fresh = untranslated && r->number > made_before;
  if (!fresh || r->bound_reg != node->pref_reg || (node->flags & NODE_KEEP_TRANSLATION) ||
      node->opcode == 130)
    return copy;
  copy->flags |= r->flags & VREG_BYTE_ONLY;
  r->has_known_value = false; // the caller changes it
  node->result = copy;
  return r;
}

OperandDesc sel_operand(IlNode *node) {
  if (node->result != nullptr)
    return reg_desc(static_cast<PseudoReg *>(node->result), node->size);
  OperandDesc d{};
  switch (node->opcode) {
  case 27:
    d.kind = K_IMM;
    d.disp = node->value1;
    d.size = static_cast<uint8_t>(node->size);
    return d;
  case 29:
    if (is_static_item(node->symbol)) {
      d.kind = K_SYMADDR;
      d.sym = node->symbol;
      d.disp = node->value2;
      d.size = 4;
      return d;
    }
    break;
  case 30:
  case 6:
    if (node->use_count <= 1 && node->size == 4) {
      d = node->opcode == 30 ? symbol_memory(node->symbol, node->value2, node->size)
                             : address_memory(node->operands[0], node->value2, node->size);
      d.alias = node_alias(node);
      return d;
    }
    break;
  default:
    break;
  }
  return reg_desc(sel_register(node), node->size);
}

OperandDesc sel_symbol_memory(IlSymbol *symbol, int32_t disp, int32_t size) {
  return symbol_memory(symbol, disp, size);
}

OperandDesc sel_address_memory(IlNode *addr, int32_t disp, int32_t size) {
  return address_memory(addr, disp, size);
}

void sel_consume(IlNode *node) {
  if (node->use_count > 0)
    --node->use_count;
}

void sel_give_alias(MachInsn *m, const OperandDesc &d) { give_alias(m, d); }

const ListCell *sel_node_alias(const IlNode *n) { return node_alias(n); }
