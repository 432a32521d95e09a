// Loop-invariant code motion: expressions whose value cannot change while a
// loop runs are computed once, into a temporary, in the loop's preheader.
#include "opt/loops.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum : int8_t { PHASE_INVARIANT = 34 };
enum : uint32_t {
  NODE_HOIST_STORE = 0x00000008,
  NODE_INVARIANT = 0x00000100,
  NODE_HOISTED = 0x00002000,
  SYM_NEVER_INVARIANT = 0x08000000,
  SYM_GUARDED_VOLATILE = 0x00000040,
};

enum Kind : uint8_t { KIND_EXPR = 1, KIND_VAR = 2, KIND_CONST = 3 };

struct Candidate {
  IlNode *node;
  IlBlock *block; // the block holding the node's statement
  Kind kind;
  bool safe;
  bool visited = false;
  bool moved_with_parent = false;
  std::vector<Candidate *> parents;
  std::vector<Candidate *> operands;
};

struct Round {
  LoopRecord *loop = nullptr;
  std::vector<std::unique_ptr<Candidate>> all;
  std::unordered_map<IlNode *, Candidate *> table;
  std::unordered_set<const IlSymbol *> stored;                   // private variables stored so far
  const std::unordered_set<const IlSymbol *> *exposed = nullptr; // address taken somewhere
  bool memory_written = false; // a call, an indirect or a shared store met so far
  bool past_exit = false;
  bool guarded = false;
  bool exposed_locals = false; // the procedure's locals are seen by callees
  IlNode *first_real = nullptr;
  IlBlock *preheader = nullptr;
  IlBlock *block = nullptr; // the block being scanned
  bool moved = false;
};

bool is_exit_sensitive(uint8_t data_type) {
  switch (data_type) {
  case 9:
  case 10:
  case 11:
  case 30:
  case 31:
  case 32:
  case 41:
    return true;
  default:
    return false;
  }
}

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }

// A variable only direct stores of this procedure can change.
bool is_private(const Round &r, const IlSymbol *s) {
  if (s == nullptr || s->base != nullptr || r.exposed->count(s))
    return false;
  // Automatic items (and the back end's temporaries) and parameters.
  return s->storage_class == 1 || s->automatic() != nullptr || s->param() != nullptr;
}

bool never_invariant(const Round &r, const IlSymbol *s) {
  return s == nullptr || (s->storage_attributes & SYM_NEVER_INVARIANT) ||
         (r.guarded && (s->storage_attributes & SYM_GUARDED_VOLATILE));
}

Candidate *lookup(Round &r, IlNode *n) {
  auto it = r.table.find(n);
  return it != r.table.end() ? it->second : nullptr;
}

Candidate *make(Round &r, IlNode *n, Kind kind, bool safe) {
  auto c = std::make_unique<Candidate>();
  c->node = n;
  c->block = r.block;
  c->kind = kind;
  c->safe = safe;
  Candidate *raw = c.get();
  r.all.push_back(std::move(c));
  r.table[n] = raw;
  return raw;
}

void remove_candidate(Round &r, Candidate *c) {
  if (lookup(r, c->node) != c)
    return;
  r.table.erase(c->node);
  for (Candidate *p : c->parents)
    remove_candidate(r, p);
}

// An expression candidate when every operand is one.
void expression(Round &r, IlNode *n, bool safe) {
  if (n->operand_count == 0 || n->operand_count > 2 || n->data_type == 11 || n->size > 4 ||
      n->size <= 0)
    return;
  std::vector<Candidate *> ops;
  for (int i = 0; i < n->operand_count; ++i) {
    Candidate *c = lookup(r, n->operands[i]);
    if (c == nullptr)
      return;
    safe = safe && c->safe;
    ops.push_back(c);
  }
  Candidate *c = make(r, n, KIND_EXPR, safe);
  c->operands = ops;
  for (Candidate *op : ops)
    op->parents.push_back(c);
}

// Drops the candidates that a store of `stored` (or, with `everything`, a
// call or a store through memory) may change; true when any was dropped.
bool kill(Round &r, const IlSymbol *stored, bool everything) {
  std::vector<Candidate *> doomed;
  for (auto &[node, c] : r.table) {
    if (c->kind == KIND_CONST)
      continue;
    if (node->opcode == 12) { // a store to move: no other store may write its variable
      if (node->symbol == stored || (everything && r.exposed_locals))
        doomed.push_back(c);
      continue;
    }
    bool reads_memory = node->opcode == 6;
    bool reads_var = c->kind == KIND_VAR;
    if (!reads_memory && !reads_var)
      continue;
    if (reads_var && node->symbol == stored)
      doomed.push_back(c);
    else if (everything && (reads_memory || !is_private(r, node->symbol) || r.exposed_locals))
      doomed.push_back(c);
  }
  for (Candidate *c : doomed)
    remove_candidate(r, c);
  return !doomed.empty();
}

bool divisor_safe(const IlNode *n) {
  const IlNode *d = n->operands[1];
  if (d->opcode != 27)
    return false;
  return d->value1 != 0 && d->value1 != -1;
}

void scan(Round &r, IlNode *n, bool statement) {
  if (n->pass_stamp == opt_pass_number)
    return;
  n->pass_stamp = opt_pass_number;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      scan(r, n->operands[i], false);
  n->flags &= ~uint32_t(NODE_INVARIANT);
  uint8_t op = n->opcode;
  bool sensitive = r.past_exit && is_exit_sensitive(n->data_type);
  switch (op) {
  case 1:
  case 2:
  case 5:
  case 13:
  case 16:
  case 17:
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
  case 24:
  case 44:
  case 45:
  case 46:
  case 48:
  case 49:
  case 50:
  case 51:
  case 65:
  case 93:
  case 94:
  case 97:
    if (!statement)
      expression(r, n, !sensitive);
    return;
  case 14:
  case 15:
  case 95:
    // A division not yet known to run could trap: only by a constant after an exit.
    if (!statement && n->next == nullptr && n->operand_count == 2)
      expression(r, n, !r.past_exit || (!is_exit_sensitive(n->data_type) && divisor_safe(n)));
    return;
  case 6:
    if (!statement && !r.memory_written && n->operand_count == 1 &&
        (n->symbol == nullptr || !never_invariant(r, n->symbol)))
      expression(r, n, !r.past_exit);
    return;
  case 27:
  case 29:
    make(r, n, KIND_CONST, true);
    return;
  case 30:
    if (never_invariant(r, n->symbol) || r.stored.count(n->symbol) ||
        (r.memory_written && !(is_private(r, n->symbol) && !r.exposed_locals)))
      return;
    make(r, n, KIND_VAR, true);
    return;
  case 12:
    if (n->operand_count == 1 && n->operands[0] != nullptr && n->operands[0]->opcode == 30 &&
        n->operands[0]->symbol == n->symbol && n->operands[0]->value1 == n->value1)
      return; // x = x: neither a candidate nor a store
    if (is_private(r, n->symbol)) {
      // Only a first store, after no read of its variable, runs the same in
      // the preheader: the reads before it in the loop are candidates it kills.
      bool read_before = kill(r, n->symbol, false);
      bool first = r.stored.insert(n->symbol).second;
      if (!read_before && first && !never_invariant(r, n->symbol))
        expression(r, n, !r.past_exit);
    } else {
      kill(r, n->symbol, true);
      r.stored.insert(n->symbol);
      r.memory_written = true;
    }
    return;
  case 8:
  case 9:
  case 10:
    if (r.loop->head->block->first == nullptr || n->symbol != r.loop->head->block->first->symbol)
      r.past_exit = true;
    return;
  case 31:
  case 33:
  case 63:
  case 52:
  case 80:
  case 118:
    if (op == 80 || op == 118 || op == 31)
      r.past_exit = true;
    return;
  default:
    // Calls, indirect stores and anything else may write memory and may not return.
    if (statement || il_attr_table[op].call_class == 1 || op == 26 || op == 41) {
      kill(r, nullptr, true);
      r.memory_written = true;
      r.past_exit = true;
    }
    return;
  }
}

bool worth(const Candidate *c) {
  if (c->kind != KIND_EXPR || !c->safe)
    return false;
  const IlNode *n = c->node;
  if (il_attr_table[n->opcode].attributes & IL_RELATIONAL)
    return false;
  if (n->opcode == 12 && ((n->flags & 0x4000) || (c->block->first == n && n->next == nullptr)))
    return false; // a self-assignment, or the only statement of its block
  if (n->opcode == 65 && c->operands[0]->kind != KIND_EXPR) {
    const IlNode *o = n->operands[0];
    if (o->data_type != n->data_type)
      return o->data_type == 11 || n->data_type == 11 || o->data_type == 22 || n->data_type == 22;
    return n->size < o->size && !(n->flags & 0x8000);
  }
  return true;
}

void append_to_preheader(Round &r, IlNode *s) {
  if (r.preheader == nullptr)
    r.preheader = loop_preheader(r.loop);
  il_append_stmt(&r.preheader->first, s);
  s->flags &= ~uint32_t(NODE_INVARIANT);
  s->flags |= NODE_HOISTED;
}

IlSymbol *temp_for(Round &r, IlNode *n) {
  if (r.preheader == nullptr)
    r.preheader = loop_preheader(r.loop);
  if (IlNode *first = r.preheader->first) {
    for (IlNode *s = first->prev;; s = s->prev) {
      if (s->opcode == 12 && (s->flags & NODE_HOISTED) && s->operand_count == 1 &&
          s->symbol->data_type == n->data_type && s->size == n->size &&
          il_trees_equal(s->operands[0], n))
        return s->symbol;
      if (s == first)
        break;
    }
  }
  IlSymbol *proc = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol : cur_proc;
  IlSymbol *t = frame_services().sym_new_temporary(proc, n->data_type, n->size);
  IlNode *store = il_new_node(12, 2);
  store->form = 18;
  store->symbol = t;
  store->sym_class = t->storage_class;
  store->data_type = n->data_type;
  store->size = n->size;
  store->operands[0] = il_copy_tree(n);
  store->operand_count = 1;
  store->use_count = store->ref_count = 1;
  store->pass_stamp = opt_pass_number;
  store->line = n->line;
  store->flags |= NODE_HOIST_STORE;
  il_recompute_heights(store);
  ListCell *cell = list_new_cell(t);
  cell->flags = ALIAS_WRITTEN;
  store->attach = cell;
  store->attach_kind = ATTACH_ALIAS_LIST;
  append_to_preheader(r, store);
  return t;
}

// Rewrites the node in place as a read of the temporary holding its value.
void become_reference(IlNode *n, IlSymbol *t) {
  for (int i = 0; i < n->operand_count; ++i)
    il_release_node(n->operands[i], true);
  n->operand_count = 0;
  n->opcode = 30;
  n->form = 18;
  n->symbol = t;
  n->sym_class = t->storage_class;
  n->value1 = n->value2 = 0;
  if (n->extra != nullptr)
    n->extra->value3 = n->extra->value4 = 0;
  n->height = 1;
  n->flags = (n->flags & ~uint32_t(NODE_HOIST_STORE | NODE_HOISTED)) | NODE_INVARIANT;
  ListCell *cell = list_new_cell(t);
  cell->flags = ALIAS_READ;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
}

void forget_below(Round &r, Candidate *c) {
  std::vector<Candidate *> below = c->operands;
  while (!below.empty()) {
    Candidate *b = below.back();
    below.pop_back();
    if (lookup(r, b->node) == b)
      r.table.erase(b->node);
    for (Candidate *o : b->operands)
      below.push_back(o);
  }
}

// Moves a whole store into the preheader, with a copy of its value (the
// value's nodes may be shared with statements that stay).
void move_store(Round &r, Candidate *c) {
  IlNode *s = c->node;
  if (r.preheader == nullptr)
    r.preheader = loop_preheader(r.loop);
  il_unlink_stmt(s, c->block);
  IlNode *old = s->operands[0];
  s->operands[0] = il_copy_tree(old);
  forget_below(r, c);
  il_release_node(old, true);
  s->flags &= ~uint32_t(0x00020000);
  append_to_preheader(r, s);
  r.table.erase(s);
  r.moved = true;
}

void hoist(Round &r, Candidate *c) {
  if (c->visited || lookup(r, c->node) != c)
    return;
  c->visited = true;
  for (Candidate *op : c->operands)
    hoist(r, op);
  if (!worth(c)) {
    c->node->flags |= NODE_INVARIANT;
    return;
  }
  // Used only by parents that move: it moves with them.
  bool all_in_movers = static_cast<int32_t>(c->parents.size()) == c->node->use_count;
  for (Candidate *p : c->parents)
    all_in_movers = all_in_movers && lookup(r, p->node) == p && worth(p);
  if (all_in_movers && !c->parents.empty()) {
    c->moved_with_parent = true;
    c->node->flags |= NODE_INVARIANT;
    return;
  }
  if (c->node->opcode == 12) {
    move_store(r, c);
    return;
  }
  // The hoisted copy keeps nodes of moving operands private to the preheader.
  IlSymbol *t = temp_for(r, c->node);
  forget_below(r, c);
  become_reference(c->node, t);
  c->kind = KIND_VAR;
  c->operands.clear();
  r.moved = true;
}

// An operation whose operands re-associate freely: an integer addition,
// multiplication, and, or or exclusive or without an overflow check.
bool reassociates(const IlNode *n) {
  return (n->opcode == 13 || n->opcode == 16 || n->opcode == 44 || n->opcode == 45 ||
          n->opcode == 46) &&
         n->operand_count == 2 && opt_is_int_type(n->data_type) &&
         n->attach_kind != ATTACH_OVERFLOW;
}

// Whether `op` continues the chain of `top` below `n`.
bool continues_chain(Round &r, IlNode *op, const IlNode *top) {
  return op->opcode == top->opcode && op->use_count == 1 && reassociates(op) &&
         op->data_type == top->data_type && op->size == top->size && lookup(r, op) == nullptr;
}

// Follows the chain of one operation down from `n`; at its bottom a varying
// operand changes places with the nearest invariant one met on the way, so
// that the invariant operands come together in the lowest node:
// ((x + i1) + i2) becomes ((i2 + i1) + x). True when a tree changed.
bool reassociate(Round &r, IlNode *n, std::unordered_set<const IlNode *> &seen) {
  if (!seen.insert(n).second)
    return false;
  if (n->use_count != 1 || lookup(r, n) != nullptr || !reassociates(n)) {
    bool changed = false;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        changed |= reassociate(r, n->operands[i], seen);
    return changed;
  }
  std::vector<IlNode *> chain{n};
  std::vector<std::pair<IlNode *, int>> invariant; // (holder, slot), top first
  bool changed = false;
  for (IlNode *cur = n;;) {
    int next = continues_chain(r, cur->operands[0], n)   ? 0
               : continues_chain(r, cur->operands[1], n) ? 1
                                                         : -1;
    if (next < 0)
      break;
    IlNode *leaf = cur->operands[1 - next];
    if (lookup(r, leaf) != nullptr)
      invariant.emplace_back(cur, 1 - next);
    else
      changed |= reassociate(r, leaf, seen);
    cur = cur->operands[next];
    chain.push_back(cur);
  }
  IlNode *bottom = chain.back();
  bool inv0 = lookup(r, bottom->operands[0]) != nullptr;
  bool inv1 = lookup(r, bottom->operands[1]) != nullptr;
  // A value with an effect keeps its place among the other operands.
  if (inv0 != inv1 && !invariant.empty() &&
      !opt_tree_has_side_effect(bottom->operands[inv0 ? 1 : 0])) {
    auto [holder, slot] = invariant.back();
    std::swap(bottom->operands[inv0 ? 1 : 0], holder->operands[slot]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      il_compute_height(*it);
    return true;
  }
  for (int i = 0; i < 2; ++i)
    if (lookup(r, bottom->operands[i]) == nullptr)
      changed |= reassociate(r, bottom->operands[i], seen);
  return changed;
}

} // namespace

void pass_invariant(OptLoop *base, int) {
  timer_phase_begin(&phase_timer, PHASE_INVARIANT);
  LoopRecord *loop = loop_record(base);
  // Nothing can run before the first block; a loop whose closing jump went
  // is no loop.
  if (loop->head->previous == nullptr || loop->back_edge == nullptr) {
    timer_phase_end(&phase_timer, PHASE_INVARIANT);
    return;
  }
  // Rounds of scanning and re-association, until the invariant operands of
  // every chain stand together; then the last scan's candidates move.
  std::unique_ptr<Round> round;
  for (int rounds = 0;; ++rounds) {
    round = std::make_unique<Round>();
    Round &r = *round;
    r.loop = loop;
    r.guarded = loop->flags & LOOP_IN_GUARDED_REGION;
    if (ProcExt *p = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol->proc() : nullptr)
      r.exposed_locals = p->flag_bytes[0] & PROC_HAS_EXPOSED_LOCALS;
    r.exposed = &loop_address_taken();
    ++opt_pass_number;
    loop_each_stmt(loop, [&](IlNode *s, IlBlock *b) {
      if (s->opcode == 33 || transparent(s))
        return;
      r.block = b;
      scan(r, s, true);
    });
    if (rounds == 16)
      break;
    bool changed = false;
    std::unordered_set<const IlNode *> seen;
    loop_each_stmt(loop, [&](IlNode *s, IlBlock *) {
      if (!transparent(s))
        changed |= reassociate(r, s, seen);
    });
    if (!changed)
      break;
  }
  Round &r = *round;
  std::vector<Candidate *> work;
  for (auto &c : r.all)
    work.push_back(c.get());
  for (Candidate *c : work)
    hoist(r, c);
  if (r.moved) {
    loop_each_stmt(loop, [](IlNode *s, IlBlock *) {
      if (!transparent(s))
        il_recompute_heights(s);
    });
    loop_revisit(loop, true, {});
  }
  timer_phase_end(&phase_timer, PHASE_INVARIANT);
}
