// Loop register assignment: the loop's most used private scalars live in
// general registers while the loop runs. Each is loaded in the preheader,
// read and written in the loop through register loads and definitions, and
// stored back at the loop's exits when the loop writes it.
#include "opt/loop_registers.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/loops.h"
#include "opt/register_bindings.h"
#include "opt/register_parms.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum : int8_t { PHASE_LOOP_REG_ASSIGN = 37 };
enum : uint32_t {
  NODE_KEEP_IN_REGISTER = 0x00000004,
  NODE_SKIP_A = 0x00000010,
  NODE_SKIP_B = 0x00000020,
  NODE_INVARIANT_LOAD = 0x00000800,
  NODE_STORE_HELD = 0x00020000,
  SYM_NEVER_IN_REGISTER = 0x08000000,
};
enum : uint8_t { REG_EAX = 1, REG_EBX = 2, REG_ECX = 3, REG_EDX = 4, REG_EDI = 5, REG_ESI = 6 };
constexpr int kMaxRegisters = 5;
// Registers first in this order when their needs are equal.
constexpr uint8_t kRegisterOrder[6] = {REG_ECX, REG_EDX, REG_EAX, REG_EDI, REG_ESI, REG_EBX};

// Kept from the first loop of a procedure to its last, for the enclosing
// loops.
std::unordered_map<const IlBlock *, LoopBlockRegisters> g_tables;

struct Candidate {
  IlSymbol *symbol;
  int32_t offset;
  int32_t size;
  uint8_t data_type;
  std::vector<IlNode *> accesses;
  int32_t loads = 0;
  int32_t stores = 0;
  bool rejected = false;
  int order; // creation order, for a stable sort
};

struct Scan {
  LoopRecord *loop = nullptr;
  std::vector<std::unique_ptr<Candidate>> all;
  std::unordered_map<const IlSymbol *, std::vector<Candidate *>> by_symbol;
  std::unordered_set<const IlSymbol *> rejected;
  std::unordered_set<const IlNode *> seen;
  const std::unordered_set<const IlSymbol *> *exposed = nullptr; // address taken somewhere
  bool exposed_locals = false;
  bool global_label = false;
  int32_t needs[7] = {};
  uint32_t call_mask = 0;
};

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }
uint16_t bit(uint8_t reg) { return static_cast<uint16_t>(1u << (reg - 1)); }

// A variable only the procedure's own direct accesses reach: no call, no
// indirect access and no other procedure can change or read it behind the
// loop's back.
bool is_private(const Scan &scan, const IlSymbol *s) {
  if (s == nullptr || s->base != nullptr || (s->flags & SYM_MEMBER) || scan.exposed->count(s) ||
      scan.exposed_locals)
    return false;
  if (s->storage_attributes & SYM_NEVER_IN_REGISTER)
    return false;
  if (!sym_is_register_candidate(s, false))
    return false;
  return s->storage_class == 1 || s->automatic() != nullptr || s->param() != nullptr;
}

void reject_symbol(Scan &scan, const IlSymbol *s) {
  if (s == nullptr)
    return;
  scan.rejected.insert(s);
  auto it = scan.by_symbol.find(s);
  if (it != scan.by_symbol.end())
    for (Candidate *c : it->second)
      c->rejected = true;
}

bool kept_type(const IlNode *n) {
  return (n->data_type == 4 || n->data_type == 5 || n->data_type == 6) && n->size == 4;
}

// Finds or makes the candidate of a direct load or store; accesses of one
// variable that overlap without being the same location reject it.
void note_candidate(Scan &scan, IlNode *n) {
  IlSymbol *s = n->symbol;
  if (scan.rejected.count(s))
    return;
  if (!is_private(scan, s) || !kept_type(n) || (n->flags & (NODE_SKIP_A | NODE_SKIP_B)) ||
      (n->opcode == 12 && (n->flags & NODE_STORE_HELD))) {
    reject_symbol(scan, s);
    return;
  }
  Candidate *found = nullptr;
  for (Candidate *c : scan.by_symbol[s]) {
    if (c->offset == n->value2 && c->size == n->size) {
      found = c;
      continue;
    }
    if (n->value2 < c->offset + c->size && c->offset < n->value2 + n->size) {
      reject_symbol(scan, s);
      return;
    }
  }
  if (found == nullptr) {
    auto c = std::make_unique<Candidate>();
    c->symbol = s;
    c->offset = n->value2;
    c->size = n->size;
    c->data_type = n->data_type;
    c->order = static_cast<int>(scan.all.size());
    found = c.get();
    scan.by_symbol[s].push_back(found);
    scan.all.push_back(std::move(c));
  }
  found->accesses.push_back(n);
  if (n->opcode == 12)
    ++found->stores;
  else
    ++found->loads;
}

void need(Scan &scan, uint8_t reg) { ++scan.needs[reg]; }

// Operands first; each node once.
void scan_tree(Scan &scan, IlNode *n) {
  if (!scan.seen.insert(n).second)
    return;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      scan_tree(scan, n->operands[i]);
  switch (n->opcode) {
  case 1:
  case 14:
  case 15:
  case 95:
    need(scan, REG_EAX);
    need(scan, REG_EDX);
    break;
  case 16:
    if (n->operand_count > 1 && n->operands[1] != nullptr && n->operands[1]->size == 1)
      need(scan, REG_EAX);
    break;
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
    if (n->operand_count > 0 && n->operands[0] != nullptr && n->operands[0]->data_type == 11)
      need(scan, REG_EAX);
    break;
  case 12:
  case 30:
    if (n->data_type == 13 && n->size > 8) {
      need(scan, REG_ECX);
      need(scan, REG_EDI);
      need(scan, REG_ESI);
    }
    note_candidate(scan, n);
    return;
  case 39:
  case 41:
    // The registers a call does not preserve.
    for (uint8_t r : {REG_EAX, REG_ECX, REG_EDX}) {
      need(scan, r);
      scan.call_mask |= bit(r);
    }
    break;
  case 63:
    scan.global_label = true;
    break;
  default:
    break;
  }
  // Any other way of naming a variable keeps it in memory.
  if (n->symbol != nullptr)
    reject_symbol(scan, n->symbol);
}

template <typename F> void each_loop_block(LoopRecord *loop, F f) {
  for (FlowBlock *b = loop->head; b != nullptr; b = b->next) {
    f(b->block);
    if (b == loop->tail)
      break;
  }
}

// Stores weigh in first on equal totals; the back end's own temporaries
// last.
void sort_candidates(std::vector<Candidate *> &list) {
  std::stable_sort(list.begin(), list.end(), [](const Candidate *a, const Candidate *b) {
    int ta = a->loads + a->stores, tb = b->loads + b->stores;
    if (ta != tb)
      return ta > tb;
    if ((a->stores != 0) != (b->stores != 0))
      return a->stores != 0;
    bool ma = a->symbol->attributes & 0x10000000, mb = b->symbol->attributes & 0x10000000;
    if (ma != mb)
      return !ma;
    return a->order < b->order;
  });
}

struct OrderEntry {
  int32_t need;
  uint8_t reg;
};

// The registers by how much the loop's code wants them, least first.
std::vector<OrderEntry> order_registers(const Scan &scan) {
  std::vector<OrderEntry> order;
  for (uint8_t r : kRegisterOrder) {
    int32_t n = scan.needs[r];
    if ((r == REG_EAX && (regparm_table.mask & 0x0001)) ||
        (r == REG_ECX && (regparm_table.mask & 0x0004)) ||
        (r == REG_EDX && (regparm_table.mask & 0x0008)))
      ++n;
    order.push_back({n, r});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const OrderEntry &a, const OrderEntry &b) { return a.need < b.need; });
  return order;
}

void record(IlBlock *block, IlSymbol *symbol, int32_t offset, uint8_t reg) {
  LoopBlockRegisters &t = g_tables[block];
  for (int i = 0; i < t.count; ++i)
    if (t.slots[i].register_code == reg) {
      t.slots[i] = {symbol, offset, reg};
      return;
    }
  if (t.count < 6)
    t.slots[t.count++] = {symbol, offset, reg};
  t.mask |= bit(reg);
}

void attach_alias(IlNode *n, IlSymbol *symbol, uint32_t flags) {
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
}

IlNode *new_reference(uint8_t opcode, const Candidate &c, uint16_t line) {
  IlNode *n = il_new_node(opcode, 2);
  n->symbol = c.symbol;
  n->sym_class = c.symbol->storage_class;
  n->value2 = c.offset;
  n->data_type = c.data_type;
  n->size = c.size;
  n->use_count = n->ref_count = 1;
  n->height = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  return n;
}

IlNode *with_operand(IlNode *n, IlNode *operand) {
  n->operands[0] = operand;
  n->operand_count = 1;
  il_compute_height(n);
  return n;
}

bool is_label_stmt(const IlNode *s) { return s->opcode == 33 || s->opcode == 63; }

// A binding list holds from its place on: a block that does not begin with
// a label gets one, so that the list can stand before the block's code.
void begin_with_label(IlBlock *block) {
  if (block->first != nullptr && is_label_stmt(block->first))
    return;
  IlNode *l = il_new_label_stmt(nullptr);
  if (block->first == nullptr) {
    il_append_stmt(&block->first, l);
    return;
  }
  il_insert_before(l, block->first);
  block->first = l;
}

// Puts `stmt` at the head of `block`, behind its label and binding lists.
void place_at_head(IlBlock *block, IlNode *stmt) {
  IlNode *at = block->first;
  while (at->next != nullptr && at->next->opcode == 132)
    at = at->next;
  il_insert_after(stmt, at);
}

// Where the value of a written variable goes back to memory when the loop
// is left: right behind the closing branch when code follows it in the tail
// block, and at the head of each block the loop is left into, those blocks
// being reached from the loop only. A return needs nothing: the variables
// are the procedure's own.
struct ExitPlan {
  bool usable = false;
  IlNode *after_back_edge = nullptr;
  std::vector<IlBlock *> blocks;
};

bool falls_through(const IlBlock *b) {
  IlNode *last = nullptr;
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    if (!transparent(s))
      last = s;
  return last == nullptr || !(il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH);
}

bool reached_from_loop_only(const LoopRecord *loop, const FlowBlock *b) {
  for (uint32_t i = 0; i < b->predecessors.words.size() * 32; ++i)
    if (b->predecessors.test(i) && !loop->body.test(i))
      return false;
  return true;
}

ExitPlan plan_exits(LoopRecord *loop) {
  ExitPlan plan;
  auto add = [&](const FlowBlock *f) {
    if (f != nullptr && f->block != nullptr &&
        std::find(plan.blocks.begin(), plan.blocks.end(), f->block) == plan.blocks.end())
      plan.blocks.push_back(f->block);
  };
  IlNode *back = loop->back_edge;
  bool trailing = back != nullptr && back->next != nullptr && back->opcode != 10;
  if (!loop->exit_targets.empty()) {
    if (!loop_prepare_exits(loop))
      return plan;
    for (const LoopExit &e : loop->exit_targets) {
      if (e.block == nullptr || e.block->block == nullptr)
        return plan;
      add(e.block);
    }
    if (!trailing)
      add(loop->exit_block);
  } else if (!trailing && falls_through(loop->tail->block)) {
    FlowBlock *after = loop->tail->next;
    if (after != nullptr && reached_from_loop_only(loop, after))
      add(after);
    else if (loop_prepare_exits(loop) && loop->exit_block != nullptr)
      add(loop->exit_block);
    else
      return plan;
  }
  if (trailing)
    plan.after_back_edge = back;
  plan.usable = true;
  return plan;
}

// Loads the variable into `reg` in the preheader, turns its accesses into
// register loads and definitions and, when the loop writes it, stores the
// register back in each exit.
void bind_variable(LoopRecord *loop, const ExitPlan &exits, Candidate &c, uint8_t reg) {
  bool invariant = c.stores == 0;
  uint16_t line = c.accesses.front()->line;
  IlBlock *pre = loop_preheader(loop);
  IlNode *load = new_reference(30, c, line);
  attach_alias(load, c.symbol, ALIAS_READ);
  IlNode *def = with_operand(new_reference(131, c, line), load);
  def->value1 = reg;
  def->flags |= NODE_KEEP_IN_REGISTER;
  if (invariant)
    def->flags |= NODE_INVARIANT_LOAD;
  attach_alias(def, c.symbol, ALIAS_WRITTEN);
  il_insert_after(def, il_last_stmt(pre->first));
  record(pre, c.symbol, c.offset, reg);
  for (IlNode *n : c.accesses) {
    n->opcode = n->opcode == 12 ? 131 : 130;
    n->value1 = reg;
  }
  each_loop_block(loop, [&](IlBlock *b) {
    begin_with_label(b);
    opt_record_register_binding(b->first, c.symbol, c.offset, b, 1, reg);
    record(b, c.symbol, c.offset, reg);
  });
  if (invariant)
    return;
  auto store_back = [&]() {
    IlNode *value = new_reference(130, c, line);
    value->value1 = reg;
    attach_alias(value, c.symbol, ALIAS_READ);
    IlNode *store = with_operand(new_reference(12, c, line), value);
    attach_alias(store, c.symbol, ALIAS_WRITTEN);
    return store;
  };
  if (exits.after_back_edge != nullptr)
    il_insert_after(store_back(), exits.after_back_edge);
  for (IlBlock *b : exits.blocks) {
    begin_with_label(b);
    opt_record_register_binding(b->first, c.symbol, c.offset, b, 0, reg);
    place_at_head(b, store_back());
    record(b, c.symbol, c.offset, reg);
  }
}

// The registers the loop's blocks already hold for loops inside it.
uint16_t taken_registers(LoopRecord *loop) {
  uint16_t taken = 0;
  each_loop_block(loop, [&](IlBlock *b) {
    auto it = g_tables.find(b);
    if (it != g_tables.end())
      taken |= it->second.mask;
  });
  return taken;
}

void assign_integers(Scan &scan) {
  LoopRecord *loop = scan.loop;
  std::vector<Candidate *> list;
  for (auto &c : scan.all)
    if (!c->rejected && c->loads > 0)
      list.push_back(c.get());
  if (list.empty())
    return;
  sort_candidates(list);
  std::vector<OrderEntry> order = order_registers(scan);
  uint16_t taken = taken_registers(loop);
  int used = std::popcount(static_cast<unsigned>(taken & 0x3F));
  ExitPlan exits;
  bool exits_planned = false; // planned when a written variable asks
  for (Candidate *c : list) {
    if (used >= kMaxRegisters)
      return;
    auto chosen = std::find_if(order.begin(), order.end(),
                               [&](const OrderEntry &e) { return !(taken & bit(e.reg)); });
    if (chosen == order.end() || c->loads + 1 < chosen->need)
      continue;
    if (c->stores != 0) {
      if (!exits_planned)
        exits = plan_exits(loop);
      exits_planned = true;
      if (!exits.usable)
        continue;
    }
    taken |= bit(chosen->reg);
    ++used;
    bind_variable(loop, exits, *c, chosen->reg);
  }
}

bool scan_loop(Scan &scan) {
  LoopRecord *loop = scan.loop;
  scan.exposed = &loop_address_taken();
  if (ProcExt *p = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol->proc() : nullptr)
    scan.exposed_locals = p->flag_bytes[0] & PROC_HAS_EXPOSED_LOCALS;
  // The loop's statements end with its closing branch; what follows it in
  // the tail block runs after the loop.
  bool past_end = false;
  each_loop_block(loop, [&](IlBlock *b) {
    for (IlNode *s = b->first; s != nullptr && !past_end; s = s->next) {
      if (s->opcode == 63)
        scan.global_label = true;
      if (!transparent(s) || s->opcode == 132 || s->opcode == 131)
        scan_tree(scan, s);
      past_end = s == loop->back_edge;
    }
  });
  for (int r = 1; r <= 6; ++r)
    loop->reg_needs[r - 1] = scan.needs[r];
  loop->call_mask = scan.call_mask;
  return !scan.global_label;
}

} // namespace

void pass_loop_reg_assign(OptLoop *base, IlBlock *) {
  timer_phase_begin(&phase_timer, PHASE_LOOP_REG_ASSIGN);
  ++opt_pass_number;
  LoopRecord *loop = loop_record(base);
  if (base == loop_list()) // the procedure's first loop
    g_tables.clear();
  // A loop nothing runs before, one entered other than through its header
  // or one inside a guarded region keeps its variables in memory.
  bool usable = loop->head->previous != nullptr && loop_find_exits(loop) != nullptr &&
                !(loop->flags & (LOOP_IN_GUARDED_REGION | LOOP_HAS_GLOBAL_LABEL));
  if (usable) {
    Scan scan;
    scan.loop = loop;
    if (scan_loop(scan))
      assign_integers(scan);
  }
  timer_phase_end(&phase_timer, PHASE_LOOP_REG_ASSIGN);
}

const LoopBlockRegisters *loop_block_registers(const IlBlock *block) {
  auto it = g_tables.find(block);
  return it != g_tables.end() ? &it->second : nullptr;
}

void loop_reg_assign_install() { opt_phases.loop_reg_assign = pass_loop_reg_assign; }
