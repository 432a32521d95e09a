// Two conditional branches answered by one compare: the later branch's
// condition is marked and linked to the earlier branch's, and selection makes
// the compare once, for the earlier branch. The condition keeps its own
// relation: one compare serves any relation of the same operands.
#include "opt/cse.h"

#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include "flow_build.h"

#include <unordered_map>
#include <utility>

namespace {

constexpr uint32_t SYM_VOLATILE = 0x08000000;

bool is_int_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }
bool is_relation(const IlNode *n) { return il_attr_table[n->opcode].attributes & IL_RELATIONAL; }
bool is_branch(const IlNode *n) { return n->opcode == 8 || n->opcode == 9; }
bool is_label_stmt(const IlNode *n) { return n->opcode == 33 || n->opcode == 63; }
bool is_list_first(const IlNode *s) { return s->prev == nullptr || s->prev->next != s; }

bool volatile_load(const IlNode *n) {
  return n->symbol != nullptr && (n->symbol->storage_attributes & SYM_VOLATILE);
}

ListCell *alias_list(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(n->attach) : nullptr;
}

bool holds(IlNode *statement, const IlNode *y) {
  return statement == y || il_tree_contains(statement, y, false, nullptr);
}

enum class Effect { none, equal, changes };

// What `t` does to the value the load `x` reads: a store of exactly that
// place leaves it equal to y only when it stores y itself.
Effect effect_on(const IlNode *t, const IlNode *x, const IlNode *y) {
  bool register_load = x->opcode == 130;
  bool defines = register_load ? t->opcode == 131 && t->value1 == x->value1
                               : t->opcode == 12 && t->symbol == x->symbol && t->size == x->size &&
                                     t->value2 == x->value2;
  if (defines)
    return t->operand_count > 0 && t->operands[0] == y ? Effect::equal : Effect::changes;
  bool stores = t->opcode == 12 || t->opcode == 26 || t->opcode == 52 || t->opcode == 131;
  if (!stores && !il_tree_has_call(t))
    return Effect::none;
  if (x->symbol == nullptr)
    return Effect::changes;
  // Calls do not reach a register candidate.
  if (!stores && sym_is_register_candidate(x->symbol, true))
    return Effect::none;
  if (ListCell *list = alias_list(t))
    return opt_symbol_written_in(x->symbol, list) ? Effect::changes : Effect::none;
  // Two plain variables are apart unless they share storage.
  auto overlays = [](const IlSymbol *v) { return (v->flags & SYM_MEMBER) || v->base != nullptr; };
  if (t->opcode == 12 && x->opcode == 30 && t->symbol != nullptr && t->symbol != x->symbol &&
      !il_tree_has_call(t) && !sym_may_alias(t->symbol, x->symbol) && !overlays(t->symbol) &&
      !overlays(x->symbol))
    return Effect::none;
  return Effect::changes;
}

// Loads of one variable: equal when nothing between `statement` and the
// statement holding y changes the variable.
bool unchanged_between(const IlNode *x, const IlNode *y, IlNode *statement) {
  if (holds(statement, y))
    return true;
  for (IlNode *t = statement; !is_list_first(t);) {
    t = t->prev;
    if (flow_is_transparent(t))
      continue;
    if (holds(t, y))
      return true;
    if (Effect e = effect_on(t, x, y); e != Effect::none)
      return e == Effect::equal;
  }
  return false; // y is not held before the statement in its block
}

// Loads of one place read one value; signed and unsigned integers of one size
// read the same bits.
bool same_place(const IlNode *x, const IlNode *y) {
  auto integer = [](uint8_t t) { return t == 5 || t == 6; };
  bool same_type = x->data_type == y->data_type || (integer(x->data_type) && integer(y->data_type));
  return x->size == y->size && same_type && x->symbol == y->symbol && x->value2 == y->value2;
}

// The earlier branch p whose compare `node` may share; `adjacent` says
// whether only transparent statements lie between them.
struct Earlier {
  IlNode *p = nullptr;
  bool adjacent = false;
};

// Per label: the statements that jump to it, counted once per procedure and
// pass, with the first of them in block order.
struct LabelJumps {
  int count = 0;
  IlNode *first = nullptr;
  int first_block = 0;
};

struct JumpIndex {
  const IlBlock *proc = nullptr;
  int32_t pass = 0;
  std::unordered_map<const IlSymbol *, LabelJumps> jumps;
  std::unordered_map<const IlBlock *, int> order;
  bool valid = false;
};

JumpIndex g_index;
uint32_t g_compare_number = 0;

void note_target(const IlSymbol *label, IlNode *s, int ordinal) {
  if (label == nullptr)
    return;
  LabelJumps &j = g_index.jumps[label];
  if (j.count++ == 0) {
    j.first = s;
    j.first_block = ordinal;
  }
}

void note_targets(IlNode *s, int ordinal) {
  if (!is_label_stmt(s) && s->symbol != nullptr &&
      (il_attr_table[s->opcode].attributes & IL_TRANSFERS))
    note_target(s->symbol, s, ordinal);
  if (s->attach_kind == ATTACH_CASE_LIST)
    for (auto *k = static_cast<const CaseRecord *>(s->attach); k != nullptr; k = k->link)
      note_target(k->label, s, ordinal);
  if (s->opcode == 78) {
    note_target(static_cast<const IlSymbol *>(s->link), s, ordinal);
    note_target(static_cast<const IlSymbol *>(s->result), s, ordinal);
  }
}

const JumpIndex *jump_index() {
  IlBlock *first = opt_state.current_proc;
  if (first == nullptr)
    return nullptr;
  if (g_index.proc == first && g_index.pass == opt_pass_number && g_index.valid)
    return &g_index;
  g_index.valid = true;
  g_index.jumps.clear();
  g_index.order.clear();
  g_index.proc = first;
  g_index.pass = opt_pass_number;
  int ordinal = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next, ++ordinal) {
    g_index.order[b] = ordinal;
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      note_targets(s, ordinal);
  }
  return &g_index;
}

// Region marks and register binding lists may make code of their own, which
// could change the flags between the two branches.
bool makes_code_between(const IlNode *s) { return s->opcode == 62 || s->opcode == 132; }

// The branch before a label reached one way only. Falling in, that is the
// previous block's last statement, and no jump may reach the label but that
// branch itself; else the label's one jump, a branch laid out before it.
IlNode *branch_into_label(const IlNode *label, IlBlock *block) {
  if (!(label->symbol->flags & SYM_LABEL_SINGLE_REF))
    return nullptr;
  const JumpIndex *index = jump_index();
  if (index == nullptr || block == index->proc)
    return nullptr;
  auto at = index->order.find(block);
  if (at == index->order.end())
    return nullptr;
  auto found = index->jumps.find(label->symbol);
  LabelJumps none;
  const LabelJumps &jumps = found != index->jumps.end() ? found->second : none;
  IlNode *last = flow_last_real(block->prev);
  if (last != nullptr && !flow_no_fallthrough(last)) {
    for (const IlNode *t = last->next; t != nullptr; t = t->next)
      if (makes_code_between(t))
        return nullptr;
    bool only_itself = jumps.count == 0 || (jumps.count == 1 && jumps.first == last);
    return only_itself ? last : nullptr;
  }
  if (jumps.count != 1 || jumps.first_block >= at->second || !is_branch(jumps.first))
    return nullptr;
  return jumps.first;
}

Earlier earlier_branch(IlNode *node, IlBlock *block) {
  for (IlNode *s = node; !is_list_first(s);) {
    s = s->prev;
    if (!flow_is_transparent(s))
      return {s, true};
    if (makes_code_between(s))
      return {};
    if (is_label_stmt(s)) {
      if (s->opcode != 33 || s->symbol == nullptr || !is_list_first(s))
        return {};
      return {branch_into_label(s, block), false};
    }
  }
  return {};
}

// An integer compare of operands of at most 4 bytes, which selection makes
// with one cmp whose flags any relation of the same operands can read. A
// compare with 0 is a test, which the block's clean-up may drop for the flags
// of the instruction before it: those serve the block's own branch only.
bool plain_compare(const IlNode *c) {
  if (c->opcode < 18 || c->opcode > 23 || c->operand_count != 2)
    return false;
  for (int i = 0; i < 2; ++i) {
    const IlNode *o = c->operands[i];
    if (o == nullptr || !is_int_type(o->data_type) || o->size > 4 || o->size < 1)
      return false;
    if (o->opcode == 27 && o->value1 == 0)
      return false;
  }
  return true;
}

void exchange(IlNode *c) {
  c->opcode = il_reverse_relation(c->opcode);
  std::swap(c->operands[0], c->operands[1]);
}

bool reversible(const IlNode *c) { return c->use_count <= 1 || c->opcode == 18 || c->opcode == 23; }

} // namespace

void opt_shared_compares_begin() { g_index.valid = false; }

bool opt_values_equal_here(IlNode *x, IlNode *y, IlNode *statement) {
  if (x == y)
    return true;
  // A conversion between integer types of one size keeps the bits.
  auto converts = [](const IlNode *cv, const IlNode *v) {
    return cv->opcode == 65 && cv->operand_count == 1 && is_int_type(cv->data_type) &&
           is_int_type(v->data_type) && cv->size == v->size && cv->operands[0]->size == v->size;
  };
  if (converts(x, y) && opt_values_equal_here(x->operands[0], y, statement))
    return true;
  if (converts(y, x) && opt_values_equal_here(x, y->operands[0], statement))
    return true;
  if (x->opcode == 27 && y->opcode == 27)
    return x->value1 == y->value1;
  if (statement == nullptr || x->opcode != y->opcode)
    return false;
  switch (x->opcode) {
  case 29:
    return same_place(x, y);
  case 30:
  case 130:
    if (!same_place(x, y) || volatile_load(x) || (x->opcode == 130 && x->value1 != y->value1))
      return false;
    return unchanged_between(x, y, statement);
  case 6:
    if (!same_place(x, y) || x->height != 2 || y->height != 2 || volatile_load(x) ||
        x->operand_count != 1 || y->operand_count != 1)
      return false;
    if (y->use_count > 1 && !is_list_first(statement) &&
        il_find_prev_tree_containing(statement->prev, y) != nullptr && !holds(statement, y))
      return false;
    return opt_values_equal_here(x->operands[0], y->operands[0], statement) &&
           unchanged_between(x, y, statement);
  default:
    return false;
  }
}

bool opt_conditions_match(IlNode *a, IlNode *b, bool adjacent) {
  IlNode *ca = a->operands[0];
  IlNode *cb = b->operands[0];
  IlNode *at = adjacent ? a : b;
  bool ra = is_relation(ca), rb = is_relation(cb);
  if (ra && rb) {
    if (ca->operand_count != 2 || cb->operand_count != 2)
      return false;
    if (opt_values_equal_here(ca->operands[0], cb->operands[0], at) &&
        opt_values_equal_here(ca->operands[1], cb->operands[1], at))
      return true;
    for (int i = 0; i < 2; ++i)
      if (ca->operands[i]->data_type == 11 || cb->operands[i]->data_type == 11)
        return false;
    if (!opt_values_equal_here(ca->operands[0], cb->operands[1], at) ||
        !opt_values_equal_here(ca->operands[1], cb->operands[0], at))
      return false;
    // An earlier condition that shares a compare itself keeps its operands
    // as they correspond to that compare's.
    if (reversible(ca))
      exchange(ca);
    else if (!(cb->flags & NODE_SHARED_COMPARE) && reversible(cb))
      exchange(cb);
    else
      return false;
    return true;
  }
  if (!ra && !rb)
    return opt_values_equal_here(ca, cb, at);
  IlNode *rel = ra ? ca : cb;
  IlNode *other = ra ? cb : ca;
  if (rel->operand_count != 2)
    return false;
  IlNode *zero = rel->operands[0];
  return zero->opcode == 27 && zero->value1 == 0 &&
         opt_values_equal_here(rel->operands[1], other, at);
}

void opt_share_branch_compare(IlNode *node, IlBlock *block) {
  if (!is_branch(node) || node->operand_count < 1 || node->operands[0] == nullptr)
    return;
  IlNode *c = node->operands[0];
  // What an earlier phase left in the word is no compare number.
  c->flags &= ~NODE_SHARED_COMPARE;
  c->link = nullptr;
  Earlier e = earlier_branch(node, block);
  if (e.p == nullptr || !is_branch(e.p) || e.p->operand_count < 1 || e.p->operands[0] == nullptr)
    return;
  IlNode *pc = e.p->operands[0];
  if (pc == c || !plain_compare(c) || !plain_compare(pc))
    return;
  if (!opt_conditions_match(node, e.p, e.adjacent))
    return;
  // The compare is made in the operands' size: both must have it.
  for (int i = 0; i < 2; ++i)
    if (c->operands[i]->size != pc->operands[i]->size)
      return;
  // The compare's number: the condition that makes it holds it, and so does
  // every later condition its flags serve.
  if (pc->link == nullptr)
    pc->link = reinterpret_cast<void *>(static_cast<uintptr_t>(++g_compare_number));
  c->flags |= NODE_SHARED_COMPARE;
  c->link = pc->link;
}
