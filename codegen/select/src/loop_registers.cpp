// Registers held across blocks. A held register is a pseudo-register bound
// to its hardware register: it is defined where the block begins (a regasgp
// that gives the slot registers their values) or by a register definition,
// and read by a regasgp before each jump and at the block's end, so that
// register assignment, which sees one block at a time, hands it on in place.
// A floating one (codes 29 and up) is a place on the x87 stack: the block
// begins with the places on the stack (a regasfp that gives them their
// values, the lowest code in st(0)) and leaves them there, in that order,
// before each jump and at its end (a regasfp that keeps them); a register
// definition gives the place a new value, and a list that gives the place
// up behind the loop's closing branch takes it off the stack.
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

// An x87 place: its value when the block began, and the value each of its
// definitions gave it, in order.
struct FloatHeld {
  uint8_t code;
  PseudoReg *arrived = nullptr;
  PseudoReg *current = nullptr;
  std::vector<std::pair<MachInsn *, PseudoReg *>> defs;
  MachInsn *release = nullptr; // from here on the place is free
  bool live_out = false;
};

struct BlockState {
  std::vector<Held> held;
  MachInsn *arrival = nullptr; // the block's regasgp that defines arriving registers
  int arrival_slots = 0;
  std::vector<FloatHeld> floats;
  std::vector<PseudoReg *> float_values; // every value the places had
};
BlockState g;

bool general_register(int32_t code) { return code >= HW_EAX && code <= HW_ESI; }
bool floating_register(int32_t code) { return code >= HW_ST0 && code < HW_ST0 + 8; }

MachInsn *block_start();

FloatHeld *find_float(uint8_t code) {
  for (FloatHeld &h : g.floats)
    if (h.code == code)
      return &h;
  return nullptr;
}

FloatHeld &new_float(uint8_t code) {
  FloatHeld h;
  h.code = code;
  g.floats.push_back(h);
  return g.floats.back();
}

// A place that holds its value when the block begins.
FloatHeld &arriving_float(uint8_t code) {
  FloatHeld &h = new_float(code);
  h.arrived = h.current = vreg_new(3);
  g.float_values.push_back(h.arrived);
  return h;
}

// A copy of the place's value in a new register, for the caller to change.
PseudoReg *float_copy(PseudoReg *from, MachInsn **made = nullptr) {
  PseudoReg *c = vreg_new(3);
  MachInsn *m = mi_append_vreg_vreg(I_FLD, c, from);
  if (made != nullptr)
    *made = m;
  return c;
}

std::vector<FloatHeld *> floats_in_order() {
  std::vector<FloatHeld *> order;
  for (FloatHeld &h : g.floats)
    order.push_back(&h);
  std::sort(order.begin(), order.end(),
            [](const FloatHeld *a, const FloatHeld *b) { return a->code < b->code; });
  return order;
}

// The regasfp that gives the arriving places their values, st(0) first.
void float_arrival() {
  MachInsn *m = nullptr;
  int n = 0;
  for (FloatHeld *h : floats_in_order()) {
    if (h->arrived == nullptr)
      continue;
    if (m == nullptr) {
      m = mi_new(block_start(), I_REGASFP);
      m->flags_c |= MC_DEFINES_SLOTS;
    }
    mi_set_extra_vreg(m, h->arrived, ++n);
  }
}

// Regasfps that keep the places on the stack where the block is left.
void float_departures() {
  std::vector<FloatHeld *> order = floats_in_order();
  std::vector<PseudoReg *> value(order.size());
  std::vector<bool> given_up(order.size(), false);
  for (size_t i = 0; i < order.size(); ++i)
    value[i] = order[i]->arrived;
  auto marker = [&](MachInsn *after) {
    MachInsn *m = nullptr;
    int n = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (!order[i]->live_out || given_up[i] || value[i] == nullptr)
        continue;
      if (m == nullptr) {
        m = mi_new(after, I_REGASFP);
        m->imm = 1; // the values stay on the stack after their last use here
      }
      mi_set_extra_vreg(m, value[i], ++n);
    }
  };
  for (MachInsn *m = list_head; m != nullptr;) {
    MachInsn *next = m == list_tail ? nullptr : m->next;
    if (insn_is_jump(m->op))
      marker(m == list_head ? nullptr : m->prev);
    for (size_t i = 0; i < order.size(); ++i) {
      for (auto &[def, reg] : order[i]->defs)
        if (def == m)
          value[i] = reg;
      if (order[i]->release == m)
        given_up[i] = true;
    }
    m = next;
  }
  if (!sel_after_transfer())
    marker(list_tail);
}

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
  if (floating_register(s->value1) && s->data_type == 11) {
    auto code = static_cast<uint8_t>(s->value1);
    FloatHeld *h = find_float(code);
    if (h == nullptr)
      h = &new_float(code);
    // A value of its own: the one computed may be used elsewhere too.
    MachInsn *def = nullptr;
    PseudoReg *value = float_copy(sel_register(v), &def);
    g.float_values.push_back(value);
    h->current = value;
    h->defs.emplace_back(def, value);
    h->live_out = true;
    sel_consume(v);
    return nullptr;
  }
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
  if (floating_register(n->value1) && n->data_type == 11) {
    auto code = static_cast<uint8_t>(n->value1);
    FloatHeld *h = find_float(code);
    if (h == nullptr) {
      if (entry_block)
        return nullptr;
      h = &arriving_float(code);
    }
    if (h->current == nullptr || h->release != nullptr)
      msg_cannot_generate(); // read where the place holds nothing
    // The readers get a copy, which they may change; the place keeps its value.
    PseudoReg *r = float_copy(h->current);
    n->result = r;
    return r;
  }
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

PseudoReg *sel_loop_float_place(IlNode *n) {
  if (n->opcode != 130 || n->data_type != 11 || !floating_register(n->value1))
    return nullptr;
  FloatHeld *h = find_float(static_cast<uint8_t>(n->value1));
  if (h == nullptr || h->current == nullptr || h->release != nullptr)
    return nullptr;
  return h->current;
}

void sel_loop_register_binding(IlNode *list) {
  MachInsn *release = nullptr;
  int released = 0;
  for (IlNode *item = list; item != nullptr && item->opcode == 132;
       item = item->operand_count > 0 ? item->operands[0] : nullptr) {
    if (floating_register(item->value1)) {
      auto code = static_cast<uint8_t>(item->value1);
      FloatHeld *h = find_float(code);
      if (h == nullptr) {
        h = &arriving_float(code);
      } else if (il_value3(item) == 0 && h->current != nullptr && h->release == nullptr) {
        // Behind the loop: the place leaves the stack once its value was
        // read for the last time.
        if (release == nullptr)
          release = mi_append(I_REGASFP);
        mi_set_extra_vreg(release, h->current, ++released);
        h->release = release;
        continue;
      }
      if (il_value3(item) != 0)
        h->live_out = true;
      continue;
    }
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
  return std::any_of(g.held.begin(), g.held.end(), [&](const Held &h) { return h.reg == r; }) ||
         std::find(g.float_values.begin(), g.float_values.end(), r) != g.float_values.end();
}

void sel_loop_registers_end_block() {
  if (!g.floats.empty()) {
    float_arrival();
    float_departures();
  }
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
