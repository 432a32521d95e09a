// The Walk's passes across blocks after the Local Walk at level 3: value
// facts that branches give to the paths they start, expressions that both
// paths of a fork compute, computed once before the branch, and statements
// that end every way into a join, run once after its label.
#include "opt/global_walk.h"

#include "flow_build.h"
#include "global_support.h"

#include "opt/driver.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/loop_registers.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/frame.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

using LabelRefs = std::unordered_map<const IlSymbol *, int>;

bool single_reference(const LabelRefs &refs, const IlSymbol *label) {
  if (label == nullptr || label->label() == nullptr)
    return false;
  if (flow_label_flags(label) & (LABEL_BLOCKS_LANDING | LABEL_FIXED))
    return false;
  auto it = refs.find(label);
  return it != refs.end() && it->second == 1;
}

// From `s` on, the first label or statement that is not transparent.
IlNode *first_real_or_label(IlNode *s) {
  for (; s != nullptr; s = s->next)
    if (gw::is_label_stmt(s) ||
        !(flow_is_transparent(s) || (il_attr_table[s->opcode].attributes & IL_DEBUG)))
      return s;
  return nullptr;
}

// The blocks that start with a label, by the label, in block order.
class LabelStarts {
public:
  explicit LabelStarts(IlBlock *first) {
    size_t order = 0;
    for (IlBlock *b = first; b != nullptr; b = b->next) {
      order_.emplace(b, order++);
      IlNode *s = first_real_or_label(b->first);
      if (s != nullptr && s->opcode == 33)
        by_label_[s->symbol].push_back(b);
    }
  }
  // The first block after `from` that starts with `label`, or null.
  IlBlock *after(IlBlock *from, const IlSymbol *label) const {
    auto it = by_label_.find(label);
    if (it == by_label_.end())
      return nullptr;
    size_t from_order = order_.at(from);
    for (IlBlock *b : it->second)
      if (order_.at(b) > from_order)
        return b;
    return nullptr;
  }

private:
  std::unordered_map<const IlBlock *, size_t> order_;
  std::unordered_map<const IlSymbol *, std::vector<IlBlock *>> by_label_;
};

// The block after `from` that starts with the label, reached only by jumps:
// the block before it does not fall into it.
IlBlock *jump_only_target(IlBlock *from, const IlSymbol *label, const LabelStarts &starts) {
  IlBlock *b = starts.after(from, label);
  if (b == nullptr)
    return nullptr;
  IlNode *before = flow_last_real(b->prev);
  return before != nullptr && flow_no_fallthrough(before) ? b : nullptr;
}

// Where the path that falls out of `s` begins: the next real statement of
// its block, or of the next block when that one has no label; null when a
// label (another way in) or nothing comes first.
IlNode *fall_through_start(IlBlock *block, IlNode *s, IlBlock **path_block) {
  *path_block = block;
  IlNode *n = first_real_or_label(s->next);
  if (n == nullptr && block->next != nullptr) {
    *path_block = block->next;
    n = first_real_or_label(block->next->first);
  }
  return n == nullptr || gw::is_label_stmt(n) ? nullptr : n;
}

// The first real statement after a block's leading label.
IlNode *after_label(IlBlock *block) {
  IlNode *label = first_real_or_label(block->first);
  IlNode *n = label != nullptr ? first_real_or_label(label->next) : nullptr;
  return n == nullptr || gw::is_label_stmt(n) ? nullptr : n;
}

// ---------------------------------------------------------------------------
// Pointer targets.

// Through address arithmetic to the base address.
IlNode *strip_address(IlNode *a) {
  for (;;) {
    if ((a->opcode == 24 || a->opcode == 94) && a->operand_count == 2)
      a = a->operands[1];
    else if (a->opcode == 5 && a->operand_count == 1)
      a = a->operands[0];
    else
      return a;
  }
}

// The address operand of an indirect load or store.
IlNode *access_address(const IlNode *n) {
  if (n->opcode == 6 && n->operand_count >= 1)
    return n->operands[0];
  if (n->opcode == 26 && n->operand_count >= 2)
    return n->operands[1];
  return nullptr;
}

struct PointerRecord {
  const IlSymbol *target = nullptr;
  ListCell *targets = nullptr; // the alias list of the target's address
  std::vector<IlNode *> accesses;
  bool valid = true;
};

// A whole-word load of the pointer variable with nothing else on it.
bool pointer_load(const IlNode *n) {
  return n->opcode == 30 && n->operand_count == 0 && n->size == 4 && n->value2 == 0;
}

class PointerScan {
public:
  std::unordered_map<const IlSymbol *, PointerRecord> records;

  // Definitions: every store to a pointer candidate stores one variable's address.
  void definition(IlNode *s) {
    if (s->opcode != 12 || s->symbol == nullptr || !gw::plain_local(s->symbol) ||
        s->symbol->data_type != 4)
      return;
    PointerRecord &r = records[s->symbol];
    IlNode *v = s->operand_count == 1 ? strip_address(s->operands[0]) : nullptr;
    bool address = s->size == 4 && s->data_type == 4 && s->value2 == 0 && v != nullptr &&
                   v->opcode == 29 && v->operand_count == 0 && v->symbol != nullptr &&
                   v->symbol->data_type == 13 && gw::alias_list(v) != nullptr;
    if (!address || (r.target != nullptr && r.target != v->symbol)) {
      r.valid = false;
      return;
    }
    r.target = v->symbol;
    r.targets = gw::alias_list(v);
  }

  // Uses: a pointer may only be loaded to address an indirect load or store.
  void uses(IlNode *n, bool root) {
    if (IlNode *a = access_address(n)) {
      IlNode *base = strip_address(a);
      if (pointer_load(base) && base->use_count == 1)
        if (auto it = records.find(base->symbol); it != records.end()) {
          it->second.accesses.push_back(n);
          accounted_.insert(base);
        }
    }
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        uses(n->operands[i], false);
    bool nested_call = (n->opcode == 39 || n->opcode == 29) && gw::nested_in_proc(n->symbol);
    if (n->opcode == 41 || n->opcode == 74 || nested_call)
      invalidate_all_ = true;
    if (n->symbol == nullptr)
      return;
    auto it = records.find(n->symbol);
    if (it == records.end())
      return;
    bool defining = root && n->opcode == 12;
    bool accounted = accounted_.contains(n);
    if (!defining && !accounted)
      it->second.valid = false; // an escape or a use of another kind
  }

  bool invalidate_all() const { return invalidate_all_; }

private:
  IlNodeSet accounted_; // pointer loads that address an access
  bool invalidate_all_ = false;
};

ListCell *narrowed_list(ListCell *targets, bool store) {
  ListCell *copy = list_copy(targets);
  for (ListCell *c = copy; c != nullptr; c = c->next)
    c->flags = store ? (c->flags | ALIAS_WRITTEN) & ~ALIAS_READ : ALIAS_READ;
  return copy;
}

// ---------------------------------------------------------------------------
// Value facts.

bool fact_variable(const IlNode *x) {
  return x->opcode == 30 && x->operand_count == 0 && x->symbol != nullptr &&
         opt_is_int_type(x->data_type) &&
         !(x->symbol->storage_attributes &
           (gw::SYM_VOLATILE | gw::SYM_OBSERVABLE | gw::SYM_IN_REGIONS));
}

void branch_fact(IlBlock *b, IlNode *branch, const LabelRefs &refs, const LabelStarts &starts,
                 std::vector<IlNode *> &added) {
  IlNode *cond = branch->operands[0];
  IlNode *x = nullptr;
  uint8_t relation = 23;
  int64_t value = 0;
  if (fact_variable(cond)) {
    x = cond;
  } else if ((cond->opcode == 18 || cond->opcode == 23) && cond->operand_count == 2 &&
             fact_variable(cond->operands[1]) && cond->operands[0]->opcode == 27 &&
             opt_is_int_type(cond->operands[0]->data_type) &&
             cond->operands[0]->size == cond->operands[1]->size) {
    x = cond->operands[1];
    relation = cond->opcode;
    value = opt_const_value(cond->operands[0]);
  }
  if (x == nullptr)
    return;
  bool taken_equal = (branch->opcode == 9) == (relation == 18);
  if (taken_equal) {
    if (!single_reference(refs, branch->symbol))
      return;
    IlBlock *target = jump_only_target(b, branch->symbol, starts);
    if (target == nullptr)
      return;
    if (IlNode *before = after_label(target))
      added.push_back(walk_insert_fact(x, static_cast<int32_t>(value),
                                       static_cast<int32_t>(value >> 32), target, before));
    return;
  }
  IlBlock *path_block = nullptr;
  if (IlNode *before = fall_through_start(b, branch, &path_block))
    added.push_back(walk_insert_fact(x, static_cast<int32_t>(value),
                                     static_cast<int32_t>(value >> 32), path_block, before));
}

// A single-value case of a switch on a variable starts with its value.
void switch_facts(IlBlock *b, IlNode *w, const LabelRefs &refs, const LabelStarts &starts,
                  std::vector<IlNode *> &added) {
  if (w->attach_kind != ATTACH_CASE_LIST || w->operand_count < 1)
    return;
  IlNode *x = w->operands[0];
  if (x->opcode == 65 && x->operand_count == 1 && x->operands[0]->size == x->size)
    x = x->operands[0];
  if (!fact_variable(x) || (x->data_type != 5 && x->data_type != 6) || x->size != 4)
    return;
  for (auto *k = static_cast<CaseRecord *>(w->attach); k != nullptr; k = k->link) {
    if (k->words[0] != k->words[1] || !single_reference(refs, k->label))
      continue;
    IlBlock *target = jump_only_target(b, k->label, starts);
    if (target == nullptr)
      continue;
    if (IlNode *before = after_label(target))
      added.push_back(walk_insert_fact(x, k->words[0], k->words[0] < 0 ? -1 : 0, target, before));
  }
}

// ---------------------------------------------------------------------------
// Expressions common to both paths of a fork.

bool value_type(const IlNode *n) {
  return (opt_is_int_type(n->data_type) || n->data_type == 4) && n->size >= 1 && n->size <= 4;
}

bool is_leaf(const IlNode *n) { return n->opcode == 27 || n->opcode == 29 || n->opcode == 30; }

// Computes a value from constants, addresses and loads of memory that does
// not change behind the program's back, without traps or effects.
bool pure(const IlNode *n) {
  if (n->use_count != 1 || !value_type(n))
    return false;
  switch (n->opcode) {
  case 27:
  case 29:
    return n->operand_count == 0;
  case 30:
    return n->operand_count == 0 && n->symbol != nullptr &&
           !(n->symbol->storage_attributes & (gw::SYM_VOLATILE | gw::SYM_IN_REGIONS));
  case 1:
  case 2:
  case 5:
  case 97:
  case 13:
  case 16:
  case 17:
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
  case 44:
  case 45:
  case 46:
  case 48:
  case 49:
  case 50:
  case 51:
  case 93:
  case 94:
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] == nullptr || !pure(n->operands[i]))
        return false;
    return n->operand_count > 0;
  default:
    return false;
  }
}

// Worth a temporary: an operation over at least one operation.
bool worth_hoisting(const IlNode *n) {
  if (is_leaf(n) || !pure(n))
    return false;
  for (int i = 0; i < n->operand_count; ++i)
    if (!is_leaf(n->operands[i]))
      return true;
  return false;
}

bool same_expr(const IlNode *a, const IlNode *b) {
  if (a->opcode != b->opcode || a->size != b->size || a->data_type != b->data_type ||
      a->height != b->height || a->symbol != b->symbol || a->value1 != b->value1 ||
      a->value2 != b->value2 || a->operand_count != b->operand_count)
    return false;
  for (int i = 0; i < a->operand_count; ++i)
    if (!same_expr(a->operands[i], b->operands[i]))
      return false;
  return true;
}

// Arithmetic that overflow checking may make trap.
bool may_trap(const IlNode *n) {
  switch (n->opcode) {
  case 1:
  case 2:
  case 5:
  case 13:
  case 16:
  case 17:
  case 48:
  case 93:
  case 94:
    return true;
  default:
    break;
  }
  for (int i = 0; i < n->operand_count; ++i)
    if (may_trap(n->operands[i]))
      return true;
  return false;
}

// Whether a symbol and one of its members (or the members of one item)
// share storage.
bool related(const IlSymbol *a, const IlSymbol *b) {
  for (const IlSymbol *x = a; x != nullptr && x->proc() == nullptr; x = x->parent)
    for (const IlSymbol *y = b; y != nullptr && y->proc() == nullptr; y = y->parent)
      if (x == y)
        return true;
  return false;
}

bool reads_written(const IlNode *n, const std::vector<const IlNode *> &written) {
  if (n->opcode == 30)
    for (const IlNode *w : written) {
      ListCell *list = gw::alias_list(w);
      if (related(w->symbol, n->symbol) || sym_may_alias(w->symbol, n->symbol) ||
          (list != nullptr && opt_symbol_written_in(n->symbol, list)))
        return true;
    }
  for (int i = 0; i < n->operand_count; ++i)
    if (reads_written(n->operands[i], written))
      return true;
  return false;
}

struct Occurrence {
  IlNode *node;
  IlNode *parent;
  int slot;
  IlNode *stmt;
  IlBlock *block;
};

// The expressions a path computes before anything it does may change them.
class PathScan {
public:
  std::vector<Occurrence> found;

  void path(IlBlock *block, IlNode *from) {
    for (IlNode *s = from; s != nullptr; s = s->next) {
      if (gw::is_label_stmt(s))
        return;
      if (flow_is_transparent(s) || (il_attr_table[s->opcode].attributes & IL_DEBUG))
        continue;
      bool store = s->opcode == 12 && s->operand_count == 1 && s->symbol != nullptr;
      if ((!store && s->opcode != 52) || gw::has_effect(s))
        return;
      for (int i = 0; i < s->operand_count; ++i)
        collect(s, i, s, block);
      if (store) {
        written_.push_back(s);
        after_store_ = true;
      }
    }
  }

private:
  void collect(IlNode *parent, int slot, IlNode *stmt, IlBlock *block) {
    IlNode *n = parent->operands[slot];
    // A trap (overflow) must not move before a store the path made first.
    if (worth_hoisting(n) && !reads_written(n, written_) && !(after_store_ && may_trap(n)))
      found.push_back(Occurrence{n, parent, slot, stmt, block});
    for (int i = 0; i < n->operand_count; ++i)
      collect(n, i, stmt, block);
  }

  std::vector<const IlNode *> written_;
  bool after_store_ = false;
};

bool inside(const IlNode *tree, const IlNode *n) {
  if (tree == n)
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (inside(tree->operands[i], n))
      return true;
  return false;
}

IlNode *temp_access(uint8_t opcode, IlSymbol *temp, const IlNode *like, uint32_t alias_flags) {
  IlNode *n = il_new_node(opcode, 2);
  n->data_type = like->data_type;
  n->size = like->size;
  n->symbol = temp;
  n->sym_class = temp->storage_class;
  n->use_count = n->ref_count = 1;
  n->line = like->line;
  n->height = 1;
  ListCell *cell = list_new_cell(temp);
  cell->flags = alias_flags;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
  return n;
}

void mark(std::vector<IlBlock *> &changed, IlBlock *b) {
  if (std::find(changed.begin(), changed.end(), b) == changed.end())
    changed.push_back(b);
}

std::vector<IlBlock *> g_changed;

// ---------------------------------------------------------------------------
// Statements that end every way into a join.

// A tree that a copy can compute again later: no call, register, label or
// linked division. Shared nodes have their value fixed where first computed:
// constants and addresses do not change, and shared plain loads go to
// `shared` for the caller to check; anything else shared refuses.
bool movable_tree(const IlNode *n, std::vector<const IlNode *> &shared) {
  switch (n->opcode) {
  case 14:
  case 15:
  case 39:
  case 41:
  case 74:
  case 98:
  case 128:
  case 130:
  case 131:
  case 132:
    return false;
  default:
    break;
  }
  bool fixed = (n->opcode == 27 || n->opcode == 29) && n->operand_count == 0;
  if (n->use_count != 1 && !fixed) {
    if (n->opcode != 30 || n->operand_count != 0 || n->symbol == nullptr ||
        (n->symbol->storage_attributes & (gw::SYM_VOLATILE | gw::SYM_IN_REGIONS)))
      return false;
    shared.push_back(n);
  }
  if (n->symbol != nullptr && n->symbol->label() != nullptr)
    return false;
  if (n->attach_kind != ATTACH_NONE && n->attach_kind != ATTACH_ALIAS_LIST)
    return false;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] == nullptr || !movable_tree(n->operands[i], shared))
      return false;
  return true;
}

// How often `n` is an operand below `tree` (not looking into `n` itself).
int uses_below(const IlNode *tree, const IlNode *n) {
  int count = 0;
  for (int i = 0; i < tree->operand_count; ++i) {
    const IlNode *op = tree->operands[i];
    if (op == n)
      ++count;
    else if (op != nullptr)
      count += uses_below(op, n);
  }
  return count;
}

// A load that `tail` shares with earlier statements of its block reads, when
// loaded again after the jump, what it read where it was first computed:
// all its uses lie in the block, and from the first of them on only variable
// stores that cannot write what it reads come before `tail`.
bool reload_same(IlBlock *block, IlNode *tail, const IlNode *load) {
  int uses = uses_below(tail, load);
  IlNode *earliest = tail;
  for (IlNode *s = tail; s != block->first && uses < load->use_count;) {
    s = s->prev;
    if (int n = uses_below(s, load)) {
      uses += n;
      earliest = s;
    }
  }
  if (uses != load->use_count)
    return false;
  std::vector<const IlNode *> written;
  for (IlNode *s = earliest; s != tail; s = s->next) {
    if (flow_is_transparent(s) || (il_attr_table[s->opcode].attributes & IL_DEBUG))
      continue;
    if (gw::has_effect(s) || (s->opcode != 12 && s->opcode != 52) ||
        (s->opcode == 12 && (s->operand_count != 1 || s->symbol == nullptr)))
      return false;
    if (s->opcode == 12)
      written.push_back(s);
  }
  return !reads_written(load, written);
}

bool sinkable(IlBlock *block, IlNode *s) {
  if ((s->opcode != 12 && s->opcode != 26 && s->opcode != 52) ||
      (s->flags & (NODE_PINNED_STORE | NODE_DOOMED)))
    return false;
  if (s->attach_kind != ATTACH_NONE && s->attach_kind != ATTACH_ALIAS_LIST)
    return false;
  std::vector<const IlNode *> shared;
  for (int i = 0; i < s->operand_count; ++i)
    if (s->operands[i] == nullptr || !movable_tree(s->operands[i], shared))
      return false;
  for (const IlNode *load : shared)
    if (!reload_same(block, s, load))
      return false;
  return true;
}

// The last real statement of a way before its jump, or null.
IlNode *way_tail(const gw::JoinWay &w) {
  IlNode *tail = nullptr;
  for (IlNode *s = w.block->first; s != nullptr && s != w.jump; s = s->next)
    if (!flow_is_transparent(s) && !(il_attr_table[s->opcode].attributes & IL_DEBUG))
      tail = s;
  return tail;
}

// Where statements placed at the start of the block go: past its label and
// the register bindings that follow it.
IlNode *join_insert_point(IlBlock *target) {
  IlNode *at = first_real_or_label(target->first);
  while (at->next != nullptr && at->next->opcode == 132)
    at = at->next;
  return at;
}

} // namespace

namespace {

int sink_common(IlBlock *first, IlBlock *target, int references, gw::JumpEnds &ends) {
  std::vector<gw::JoinWay> ways = gw::join_ways(target, references, ends);
  if (ways.size() < 2)
    return 0;
  for (const gw::JoinWay &w : ways)
    if (loop_block_registers(w.block) != nullptr)
      return 0; // a value held in a register inside a loop
  if (loop_block_registers(target) != nullptr)
    return 0;
  int sunk = 0;
  for (;;) {
    std::vector<IlNode *> tails;
    for (const gw::JoinWay &w : ways) {
      IlNode *t = way_tail(w);
      if (t == nullptr || gw::is_label_stmt(t) || !sinkable(w.block, t) ||
          (!tails.empty() && !same_expr(t, tails.front())))
        return sunk;
      tails.push_back(t);
    }
    IlNode *copy = il_copy_tree(tails.front());
    copy->next = copy->prev = nullptr;
    copy->pass_stamp = opt_pass_number;
    il_insert_after(copy, join_insert_point(target));
    for (IlNode *t : tails) {
      il_unlink_stmt(t, first);
      opt_delete_tree(t, true, true);
    }
    for (const gw::JoinWay &w : ways) {
      mark(g_changed, w.block);
      ends.update(w.block);
    }
    mark(g_changed, target);
    ends.update(target);
    ++sunk;
  }
}

} // namespace

int walk_sink_common(IlBlock *first, IlBlock *target, int references) {
  gw::JumpEnds ends(first);
  return sink_common(first, target, references, ends);
}

namespace {

// The pointer targets of the definitions that `scan` has met.
void pointer_targets(IlBlock *first, PointerScan &scan) {
  if (scan.records.empty())
    return;
  ++opt_pass_number;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      if (!(il_attr_table[s->opcode].attributes & IL_DEBUG))
        scan.uses(s, true);
    }
  if (scan.invalidate_all())
    return;
  for (auto &[pointer, r] : scan.records) {
    if (!r.valid || r.targets == nullptr)
      continue;
    for (IlNode *access : r.accesses) {
      bool store = access->opcode == 26;
      if (access->attach_kind == ATTACH_ALIAS_LIST)
        list_free_chain(reinterpret_cast<ListCell **>(&access->attach));
      else if (access->attach_kind != ATTACH_NONE)
        continue;
      access->attach = narrowed_list(r.targets, store);
      access->attach_kind = ATTACH_ALIAS_LIST;
    }
  }
}

} // namespace

void walk_pointer_targets(IlBlock *first) {
  gw::set_proc(first);
  PointerScan scan;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      scan.definition(s);
    }
  pointer_targets(first, scan);
}

IlNode *walk_insert_fact(IlNode *variable, int32_t low, int32_t high, IlBlock *block,
                         IlNode *before) {
  int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                       static_cast<uint32_t>(low));
  IlNode *c = opt_new_const(variable->data_type, variable->size, value);
  IlNode *s = opt_new_node(12, variable->data_type, variable->size, c);
  --c->use_count; // opt_new_node took the constant's one use over
  --c->ref_count;
  s->symbol = variable->symbol;
  s->sym_class = variable->sym_class;
  s->value2 = variable->value2;
  s->line = before->line;
  s->flags |= NODE_DOOMED;
  s->pass_stamp = 0;
  if (ListCell *list = gw::alias_list(variable)) {
    ListCell *copy = list_copy(list);
    for (ListCell *cell = copy; cell != nullptr; cell = cell->next)
      cell->flags = (cell->flags | ALIAS_WRITTEN) & ~ALIAS_READ;
    s->attach = copy;
    s->attach_kind = ATTACH_ALIAS_LIST;
  }
  gw::insert_before(block, s, before);
  block->flags |= BLK_HAS_DOOMED;
  return s;
}

namespace {

// The facts of walk_branch_facts from the procedure's branches; `refs` then
// counts the stores it added too.
void branch_facts(IlBlock *first, LabelRefs &refs, const gw::BranchList &branches) {
  gw::set_proc(first);
  const LabelStarts starts(first);
  std::vector<IlNode *> added;
  for (auto [b, s] : branches)
    if ((s->opcode == 8 || s->opcode == 9) && s->operand_count >= 1)
      branch_fact(b, s, refs, starts, added);
    else if (s->opcode == 118)
      switch_facts(b, s, refs, starts, added);
  IlNodeSet label_free;
  for (IlNode *s : added)
    gw::count_label_refs(s, true, refs, label_free);
}

} // namespace

void walk_branch_facts(IlBlock *first) {
  gw::BranchList branches;
  LabelRefs refs = gw::label_references(first, &branches);
  branch_facts(first, refs, branches);
}

int walk_hoist_common(IlBlock *fork_block, IlNode *branch, IlBlock *target_block) {
  if (gw::has_effect(branch))
    return 0;
  PathScan fall;
  IlBlock *fall_block = nullptr;
  if (IlNode *start = fall_through_start(fork_block, branch, &fall_block);
      start != nullptr && fall_block != target_block)
    fall.path(fall_block, start);
  PathScan taken;
  if (IlNode *start = after_label(target_block))
    taken.path(target_block, start);
  if (fall.found.empty() || taken.found.empty())
    return 0;

  IlSymbol *proc = gw::proc_symbol();
  std::vector<const IlNode *> moved; // trees that leave their paths
  auto covered = [&moved](const IlNode *n) {
    for (const IlNode *m : moved)
      if (inside(m, n))
        return true;
    return false;
  };
  int hoisted = 0;
  for (const Occurrence &lead : fall.found) {
    if (covered(lead.node))
      continue;
    std::vector<Occurrence> group;
    for (const Occurrence &o : taken.found)
      if (!covered(o.node) && same_expr(lead.node, o.node))
        group.push_back(o);
    if (group.empty())
      continue;
    for (const Occurrence &o : fall.found)
      if (!covered(o.node) && same_expr(lead.node, o.node))
        group.push_back(o);
    for (const Occurrence &o : group)
      moved.push_back(o.node);

    IlNode *expr = lead.node;
    IlSymbol *temp = frame_services().sym_new_temporary(proc, expr->data_type, expr->size);
    IlNode *store = temp_access(12, temp, expr, ALIAS_WRITTEN);
    store->operands[0] = expr; // the slot's use moves to the store
    store->operand_count = 1;
    store->height = static_cast<int16_t>(expr->height + 1);
    store->line = branch->line;
    gw::insert_before(fork_block, store, branch);
    for (const Occurrence &o : group) {
      o.parent->operands[o.slot] = temp_access(30, temp, o.node, ALIAS_READ);
      if (o.node != expr)
        opt_delete_tree(o.node, false, true);
      il_recompute_heights(o.stmt);
      mark(g_changed, o.block);
    }
    mark(g_changed, fork_block);
    ++hoisted;
  }
  return hoisted;
}

namespace {

// The hoists add stores only and the facts before them too, so the
// branches listed before either are still the procedure's branches.
bool join_points(IlBlock *first, const LabelRefs &refs, const gw::BranchList &branches) {
  gw::set_proc(first);
  g_changed.clear();
  // The hoists put stores before branches, past any leading label.
  const LabelStarts starts(first);
  for (auto [b, s] : branches) {
    if ((s->opcode != 8 && s->opcode != 9) || s->operand_count < 1 ||
        !single_reference(refs, s->symbol))
      continue;
    if (IlBlock *target = jump_only_target(b, s->symbol, starts))
      walk_hoist_common(b, s, target);
  }
  gw::JumpEnds ends(first);
  for (IlBlock *t = first->next; t != nullptr; t = t->next) {
    IlNode *label = first_real_or_label(t->first);
    if (label == nullptr || label->opcode != 33 || label->symbol == nullptr ||
        (flow_label_flags(label->symbol) & (LABEL_BLOCKS_LANDING | LABEL_FIXED)))
      continue;
    if (auto it = refs.find(label->symbol); it != refs.end() && it->second >= 1)
      sink_common(first, t, it->second, ends);
  }
  bool changed = !g_changed.empty();
  ++opt_pass_number;
  for (IlBlock *b : g_changed)
    if (opt_phases.cse_block != nullptr)
      opt_phases.cse_block(b);
  g_changed.clear();
  if (changed)
    opt_state.rerun_requested = true;
  return changed;
}

} // namespace

bool walk_join_points(IlBlock *first) {
  if (!walk_state.no_indirect_jump)
    return false;
  gw::BranchList branches;
  LabelRefs refs = gw::label_references(first, &branches);
  return join_points(first, refs, branches);
}

namespace {

// Labels reached one way only are marked; a mark left from an earlier walk
// goes where the label is now reached more ways.
void mark_single_reference_labels() {
  label_table_each([](IlSymbol *label, int32_t references) {
    if (references == 1)
      label->flags |= SYM_LABEL_SINGLE_REF;
    else
      label->flags &= ~SYM_LABEL_SINGLE_REF;
  });
}

} // namespace

void walk_late_opts(IlBlock *first) {
  if (opt_state.level < 3 || first == nullptr)
    return;
  gw::set_proc(first);
  uint8_t flags = opt_state.pass_flags;
  // The label references, counted once for the passes below: the facts add
  // stores that are counted as they come, and a change at the joins counts
  // them again.
  LabelRefs refs;
  gw::BranchList branches;
  bool counted = false;
  if (!(flags & (OPT_FINAL_WALK | OPT_RERUN_WALK | OPT_INLINE_PREPASS))) {
    if (walk_state.no_indirect_jump) {
      // One sweep finds the pointers' definitions, the label references and
      // the branches: the pointer targets change alias lists alone.
      PointerScan scan;
      IlNodeSet label_free;
      for (IlBlock *b = first; b != nullptr; b = b->next)
        for (IlNode *s = b->first; s != nullptr; s = s->next) {
          il_prefetch_ahead(s);
          scan.definition(s);
          if (s->opcode == 8 || s->opcode == 9 || s->opcode == 118)
            branches.emplace_back(b, s);
          gw::count_label_refs(s, true, refs, label_free);
        }
      counted = true;
      pointer_targets(first, scan);
    } else {
      walk_pointer_targets(first);
    }
  }
  auto label_refs = [&]() -> LabelRefs & {
    if (!counted) {
      branches.clear();
      refs = gw::label_references(first, &branches);
    }
    counted = true;
    return refs;
  };
  if (!(flags & OPT_STAGE_TWO) && !(flags & OPT_RERUN_WALK) && walk_state.no_indirect_jump)
    branch_facts(first, label_refs(), branches);
  if (!(flags & OPT_RERUN_WALK) && walk_state.no_indirect_jump &&
      join_points(first, label_refs(), branches))
    counted = false;
  bool last_walk =
      ((flags & OPT_FINAL_WALK) && !opt_state.rerun_requested) || (flags & OPT_RERUN_WALK);
  // Only when no walk follows that would treat the register stores again.
  if (!(flags & (OPT_INLINE_PREPASS | OPT_RERUN_WALK)) && (flags & OPT_FINAL_WALK) &&
      !opt_state.rerun_requested && walk_state.no_indirect_jump)
    gw::join_register_stores(first, label_refs());
  if (!(flags & OPT_INLINE_PREPASS) && last_walk && walk_state.no_indirect_jump)
    mark_single_reference_labels();
}

void global_walk_install() {
  walk_level3_hooks.global_walk = walk_global;
  walk_level3_hooks.late_opts = walk_late_opts;
}

void global_walk_uninstall() { walk_level3_hooks = WalkLevel3Hooks{}; }
