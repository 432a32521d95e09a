// Registers held across blocks. A held register is a pseudo-register bound
// to its hardware register: it is defined where the block begins (a regasgp
// that gives the slot registers their values) or by a register definition,
// and read by a regasgp before each jump and at the block's end, so that
// register assignment, which sees one block at a time, hands it on in place.
#include "select/loop_registers.h"

#include "driver/messages.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"

#include <algorithm>
#include <vector>

namespace {

struct Held {
  uint8_t code;
  PseudoReg *reg;
  MachInsn *def; // the instruction that gives it its value first in the block
  bool live_out;
};

struct BlockState {
  std::vector<Held> held;
  MachInsn *arrival = nullptr; // the block's regasgp that defines arriving registers
  int arrival_slots = 0;
};
BlockState g;

bool general_register(int32_t code) { return code >= HW_EAX && code <= HW_ESI; }

Held *find(uint8_t code) {
  auto it =
      std::find_if(g.held.begin(), g.held.end(), [&](const Held &h) { return h.code == code; });
  return it != g.held.end() ? &*it : nullptr;
}

// The place where the block begins: behind its leading labels and markers.
MachInsn *block_start() {
  MachInsn *at = nullptr;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op != I_LAB && !(insn_is_pseudo(m->op) && m->op != I_REGASGP && m->op != I_REGASFP))
      break;
    at = m;
    if (m == list_tail)
      break;
  }
  return at;
}

// A register that holds its value when the block begins.
Held &arriving(uint8_t code) {
  if (g.arrival == nullptr) {
    g.arrival = mi_new(block_start(), I_REGASGP);
    g.arrival->flags_c |= MC_DEFINES_SLOTS;
  }
  if (g.arrival_slots == 16)
    msg_cannot_generate();
  PseudoReg *r = vreg_bind(nullptr, code);
  mi_set_extra_vreg(g.arrival, r, ++g.arrival_slots);
  g.held.push_back({code, r, g.arrival, false});
  return g.held.back();
}

} // namespace

void *sel_register_definition(IlNode *s) {
  IlNode *v = s->operands[0];
  bool byte = s->size == 1;
  if (!general_register(s->value1) || (s->size != 4 && s->size != 2 && !byte) ||
      (byte && s->value1 > HW_EDX))
    msg_cannot_generate();
  auto code = static_cast<uint8_t>(s->value1);
  PseudoReg *value = sel_register(v);
  Held *h = find(code);
  if (h == nullptr) {
    g.held.push_back({code, vreg_bind(nullptr, code), nullptr, false});
    h = &g.held.back();
  }
  // The whole register is copied: readers of a narrower variable use only
  // its low bytes.
  MachInsn *m = mi_append_vreg_vreg(I_MOV, h->reg, value);
  m->size = 4;
  if (h->def == nullptr)
    h->def = m;
  h->live_out = true;
  sel_consume(v);
  return nullptr;
}

PseudoReg *sel_loop_register_load(IlNode *n, bool entry_block) {
  if (!general_register(n->value1) || n->data_type == 11)
    return nullptr;
  auto code = static_cast<uint8_t>(n->value1);
  Held *h = find(code);
  if (h == nullptr) {
    if (entry_block)
      return nullptr;
    h = &arriving(code);
  }
  PseudoReg *r = h->reg;
  // A shared load is evaluated once, where its first reader is: later
  // readers see that value even when the register is defined again between.
  if (n->use_count > 1) {
    PseudoReg *copy = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, copy, r)->size = 4;
    r = copy;
  }
  n->result = r;
  return r;
}

void sel_loop_register_binding(IlNode *list) {
  for (IlNode *item = list; item != nullptr && item->opcode == 132;
       item = item->operand_count > 0 ? item->operands[0] : nullptr) {
    if (!general_register(item->value1))
      continue;
    auto code = static_cast<uint8_t>(item->value1);
    Held *h = find(code);
    if (h == nullptr)
      h = &arriving(code);
    if (il_value3(item) != 0)
      h->live_out = true;
  }
}

bool sel_is_loop_register(const PseudoReg *r) {
  return std::any_of(g.held.begin(), g.held.end(), [&](const Held &h) { return h.reg == r; });
}

void sel_loop_registers_end_block() {
  if (g.held.empty()) {
    g = BlockState{};
    return;
  }
  std::vector<bool> defined(g.held.size(), false);
  auto read_marker = [&](MachInsn *after) {
    MachInsn *marker = nullptr;
    int n = 0;
    for (size_t i = 0; i < g.held.size(); ++i) {
      if (!g.held[i].live_out || !defined[i])
        continue;
      if (marker == nullptr)
        marker = mi_new(after, I_REGASGP);
      mi_set_extra_vreg(marker, g.held[i].reg, ++n);
    }
  };
  for (MachInsn *m = list_head; m != nullptr;) {
    MachInsn *next = m == list_tail ? nullptr : m->next;
    if (insn_is_jump(m->op))
      read_marker(m == list_head ? nullptr : m->prev);
    for (size_t i = 0; i < g.held.size(); ++i)
      if (g.held[i].def == m)
        defined[i] = true;
    m = next;
  }
  if (!sel_after_transfer())
    read_marker(list_tail);
  g = BlockState{};
}
