// The Walk's rules for stores, loads, calls and plain statements: self
// assignments, repeated and dead stores within a block, uses of stored
// values, direct calls through procedure addresses, built-in call rules,
// evaluations whose value nobody wants, string call chaining and integer
// powers.
#include "driver/options.h"
#include "flow_build.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "rule_build.h"
#include "select/builtin_ll_simplify.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t SYM_OBSERVABLE = 0x02000000 | 0x08000000; // bits 25 and 27
constexpr uint32_t SYM_VOLATILE = 0x08000000;
constexpr uint32_t SYM_PURE_CALLS = 0x00000200; // attributes of a callee
constexpr uint32_t BUILTIN_NO_EFFECTS = 0x04;

ListCell *alias_list(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(n->attach) : nullptr;
}

bool may_have_effect(const IlNode *n) {
  if (n->opcode == 39 || n->opcode == 41 || n->opcode == 74 || n->opcode == 98)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && may_have_effect(n->operands[i]))
      return true;
  return false;
}

bool trees_equal(const IlNode *a, const IlNode *b) {
  if (a == b)
    return true;
  if (a->opcode != b->opcode || a->data_type != b->data_type || a->size != b->size ||
      a->symbol != b->symbol || a->value1 != b->value1 || a->value2 != b->value2 ||
      a->operand_count != b->operand_count || a->opcode == 39 || a->opcode == 41)
    return false;
  for (int i = 0; i < a->operand_count; ++i)
    if (!trees_equal(a->operands[i], b->operands[i]))
      return false;
  return true;
}

IlNode *cell_store(const LinkCell *c) { return static_cast<IlNode *>(c->value); }

bool same_target(const IlNode *a, const IlNode *b) {
  if (a->opcode != b->opcode || a->size != b->size)
    return false;
  if (a->opcode == 12)
    return a->symbol == b->symbol && a->value2 == b->value2;
  if (a->opcode == 26)
    return a->value2 == b->value2 && trees_equal(a->operands[1], b->operands[1]);
  return false;
}

// The cells of *list that `n` may touch, newest first (all of them when the
// index cannot tell).
const std::vector<LinkCell *> &cells_for(LinkCell **list, const IlNode *n) {
  static std::vector<LinkCell *> cells;
  if (!walk_state.store_index.candidates(list, n, cells))
    for (LinkCell *c = *list; c != nullptr; c = c->next)
      cells.push_back(c);
  return cells;
}

void remove_cell(LinkCell *c, LinkCell **list) {
  dlist_remove(c, list);
  walk_state.store_index.removed(list, c);
}

LinkCell *avail_store_find(const IlNode *s) {
  for (LinkCell *c : cells_for(&walk_state.avail_stores, s))
    if (same_target(cell_store(c), s))
      return c;
  return nullptr;
}

// Whether store `t` may write what the earlier store `e` wrote.
bool may_overwrite(const IlNode *e, const IlNode *t) {
  if (e->opcode == 12 && t->opcode == 12) {
    if (e->symbol == t->symbol)
      return e->value2 < t->value2 + t->size && t->value2 < e->value2 + e->size;
    if (alias_list(e) != nullptr && alias_list(t) != nullptr)
      return opt_lists_may_alias(alias_list(e), alias_list(t), nullptr);
    return sym_may_alias(e->symbol, t->symbol);
  }
  if (alias_list(e) != nullptr && alias_list(t) != nullptr)
    return opt_lists_may_alias(alias_list(e), alias_list(t), nullptr);
  return true;
}

void kill_stores(LinkCell **list, const IlNode *s) {
  std::vector<LinkCell *> dead;
  for (LinkCell *c : cells_for(list, s))
    if (cell_store(c) != s && may_overwrite(cell_store(c), s))
      dead.push_back(c);
  for (LinkCell *c : dead)
    remove_cell(c, list);
}

// Whether reading through `n` (a load or address) may read what `s` stored.
bool may_read(const IlNode *s, const IlNode *n) {
  if (s->opcode == 12 && (n->opcode == 30 || n->opcode == 29 || n->opcode == 130)) {
    if (n->symbol == s->symbol)
      return true;
    if (alias_list(n) != nullptr && alias_list(s) != nullptr)
      return opt_lists_may_alias(alias_list(s), alias_list(n), nullptr);
    return sym_may_alias(s->symbol, n->symbol);
  }
  if (alias_list(n) != nullptr && alias_list(s) != nullptr)
    return opt_lists_may_alias(alias_list(s), alias_list(n), nullptr);
  return true;
}

void count_read(LinkCell **list, const IlNode *n) {
  for (LinkCell *c : cells_for(list, n))
    if (may_read(cell_store(c), n)) {
      ++c->key;
      walk_state.counted_reads.add(n, c, cell_store(c));
    }
}

void mark_call(LinkCell *list, const IlNode *call) {
  for (LinkCell *c = list; c != nullptr; c = c->next) {
    const IlNode *s = cell_store(c);
    // Locals count too: nested procedures read their callers' frames.
    if (alias_list(call) != nullptr && alias_list(s) != nullptr &&
        opt_alias_list_informative(alias_list(call)) &&
        !opt_lists_may_alias(alias_list(s), alias_list(call), nullptr))
      continue;
    ++c->key;
  }
}

bool pinned(const IlNode *s) { return s->flags & NODE_PINNED_STORE; }

// Deletes an earlier store of `block` (its value evaluated when it has an
// effect, or where it stood when a later statement reuses it).
void delete_earlier_store(IlNode *s, IlBlock *block) {
  if (may_have_effect(s->operands[0])) {
    s->opcode = 52;
    s->symbol = nullptr;
    if (s->attach_kind == ATTACH_ALIAS_LIST)
      list_free_chain(reinterpret_cast<ListCell **>(&s->attach));
    s->attach = nullptr;
    s->attach_kind = ATTACH_NONE;
    if (s->operand_count > 1) {
      opt_delete_tree(s->operands[1], false, false);
      s->operand_count = 1;
    }
    return;
  }
  opt_place_shared_subtrees(s->operands[0], s, block);
  opt_delete_tree(s, true, false);
}

bool self_assignment(const IlNode *s) {
  IlNode *v = s->operands[0];
  if (s->opcode == 12)
    return v->opcode == 30 && v->symbol == s->symbol && v->value2 == s->value2 &&
           v->size == s->size && v->data_type == s->data_type &&
           !(s->symbol->storage_attributes & SYM_VOLATILE);
  if (s->opcode == 26)
    return v->opcode == 6 && v->operands[0] == s->operands[1] && v->value2 == s->value2 &&
           v->size == s->size && v->data_type == s->data_type;
  if (s->opcode == 131)
    return v->opcode == 130 && v->symbol == s->symbol && v->value1 == s->value1 &&
           v->value2 == s->value2;
  return false;
}

bool integer_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

// x = (narrow)((wide)x + k) on a 1- or 2-byte x: the addition is done in x's
// own width (the low bytes of a sum depend only on the low bytes of its
// operands), so x can be stepped where it lies. Both conversions go. Not
// when the block reads x since its last store: common-subexpression
// elimination would give both reads one widening, which stays anyway, and
// the step had better read it than keep x and its widening alive side by
// side.
bool reads_symbol(const IlNode *n, const IlSymbol *x) {
  if (n->opcode == 30 && n->symbol == x)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && reads_symbol(n->operands[i], x))
      return true;
  return false;
}

bool read_since_stored(const IlNode *s, const IlBlock *block) {
  if (block == nullptr)
    return true;
  for (const IlNode *t = s; t != block->first;) {
    t = t->prev;
    if (t == nullptr)
      return true;
    if (t->opcode == 12 && t->symbol == s->symbol)
      return false;
    if (reads_symbol(t, s->symbol))
      return true;
  }
  return false;
}

void narrow_read_modify_write(IlNode *s) {
  if (opt_state.level < 3 || s->opcode != 12 || (opt_state.pass_flags & OPT_AFTER_LOOPS) ||
      s->size >= 4 || !integer_type(s->data_type))
    return;
  IlNode *v = s->operands[0];
  if (v->opcode != 65 || v->operand_count != 1 || v->use_count != 1 || v->size != s->size)
    return;
  IlNode *a = v->operands[0];
  if (a->opcode != 5 || a->operand_count != 1 || a->size != 4 || a->use_count != 1 ||
      a->attach_kind == ATTACH_OVERFLOW || !integer_type(a->data_type))
    return;
  IlNode *c = a->operands[0];
  if (c->opcode != 65 || c->operand_count != 1 || c->use_count != 1)
    return;
  IlNode *load = c->operands[0];
  if (load->opcode != 30 || load->symbol != s->symbol || load->value1 != s->value1 ||
      load->value2 != s->value2 || load->size != s->size || !integer_type(load->data_type) ||
      read_since_stored(s, walk_state.cur_block))
    return;
  ++load->use_count;
  ++load->ref_count;
  il_release_node(c, true);
  a->operands[0] = load;
  a->size = load->size;
  a->data_type = load->data_type;
  a->height = 2;
  s->operands[0] = a;
  v->operand_count = 0;
  v->operands[0] = nullptr;
  il_release_node(v, false);
  s->height = 3;
}

// r = L after r = L + c, L a register load of r taken before: r = r - c, so
// that L need not stay alive beside r.
void restore_from_increment(IlNode *s, const IlBlock *block) {
  IlNode *v = s->operands[0];
  if (v->opcode != 130 || v->use_count < 2 || v->symbol != s->symbol || v->value1 != s->value1 ||
      v->value2 != s->value2 || block == nullptr)
    return;
  for (IlNode *p = s; p != block->first;) {
    p = p->prev;
    if (p->opcode != 131 || p->symbol != s->symbol || p->value1 != s->value1)
      continue;
    IlNode *step = p->operand_count == 1 ? p->operands[0] : nullptr;
    if (p->value2 != s->value2 || step == nullptr || step->opcode != 5 || step->operands[0] != v ||
        step->value1 == INT32_MIN)
      return; // another write of the register comes between
    IlNode *now = il_new_node(130, 2);
    il_copy_node(now, v);
    now->next = now->prev = nullptr;
    now->attach = nullptr;
    if (v->attach_kind == ATTACH_ALIAS_LIST)
      now->attach = list_copy(static_cast<const ListCell *>(v->attach));
    else
      now->attach_kind = 0;
    now->use_count = now->ref_count = 1;
    now->pass_stamp = opt_pass_number;
    IlNode *back = opt_new_node(5, v->data_type, v->size, now);
    il_release_node(now, false);
    back->value1 = -step->value1;
    opt_set_operand(s, 0, back);
    il_release_node(back, false);
    return;
  }
}

// Sinking: x = L + k right after a statement that read L (the load of x it
// steps, shared by the two) waits on pending_stmts and goes down to just
// before the next statement that may read or write x, or to the block's end.
bool sink_candidate(const IlNode *s) {
  if (opt_state.level < 3 || !walk_state.tracking_on || s->opcode != 12 || pinned(s) ||
      (s->flags & 0x30) || s->symbol == nullptr || (s->symbol->storage_attributes & SYM_VOLATILE) ||
      !integer_type(s->data_type))
    return false;
  const IlNode *v = s->operands[0];
  if (v->opcode != 5 || v->use_count != 1 || v->operand_count != 1 ||
      v->attach_kind == ATTACH_OVERFLOW || !integer_type(v->data_type))
    return false;
  const IlNode *load = v->operands[0];
  if (load->opcode != 30 || load->use_count != 2 || load->symbol != s->symbol ||
      load->value2 != s->value2 || load->size != s->size)
    return false;
  const IlNode *p = s->prev;
  return p != nullptr && p->next == s && p->operand_count > 0 && p->operands[0] == load;
}

bool movable_past(const IlNode *t) {
  return t->opcode == 12 || t->opcode == 26 || t->opcode == 52 || t->opcode == 131 ||
         t->opcode == 37;
}

// Whether the tree may read or write what the pending store S writes, or
// does something S must not pass (a call: it may read any variable).
bool conflicts(const IlNode *n, const IlNode *s, std::unordered_set<const IlNode *> &seen) {
  if (!seen.insert(n).second)
    return false;
  switch (n->opcode) {
  case 39:
  case 41:
  case 74:
  case 98:
    return true;
  case 6:
  case 29:
  case 30:
  case 130:
    if (n == s->operands[0]->operands[0] || may_read(s, n))
      return true;
    break;
  case 12:
  case 26:
  case 131:
    if (n->symbol == s->symbol || may_overwrite(s, n) || may_overwrite(n, s))
      return true;
    break;
  default:
    break;
  }
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && conflicts(n->operands[i], s, seen))
      return true;
  return false;
}

// A store of 0 or 1 that a test of the variable follows: its path goes
// where the test leads.
void thread_flag_store(IlNode *s) {
  if (opt_state.level < 3 || !walk_state.tracking_on || s->opcode != 12 || s->operand_count != 1 ||
      !integer_type(s->data_type) || s->operands[0]->opcode != 27 || s->symbol == nullptr ||
      !sym_is_register_candidate(s->symbol, false))
    return;
  int64_t c = opt_const_value(s->operands[0]);
  if (c != 0 && c != 1)
    return;
  IlNode *next = s->next;
  while (next != nullptr &&
         (flow_is_transparent(next) || (il_attr_table[next->opcode].attributes & IL_DEBUG)))
    next = next->next;
  if (next == nullptr)
    walk_thread_flag_store(s, c, walk_state.cur_block);
  else if (next->opcode == 10)
    walk_thread_flag_store_jump(s, c, next);
}

IlNode *store_rules(IlNode *s) {
  if (s->opcode == 26)
    s = opt_fold_store_address(s);
  if (s->operand_count < 1)
    return s;
  if (s->opcode == 131)
    restore_from_increment(s, walk_state.cur_block);
  narrow_read_modify_write(s);
  thread_flag_store(s);
  if (!pinned(s) && self_assignment(s) && s->operands[0]->use_count == 1)
    return nullptr;
  if (opt_state.level < 3 || (s->opcode != 12 && s->opcode != 26) || (s->flags & 0x30))
    return s;
  if (LinkCell *c = avail_store_find(s)) {
    IlNode *e = cell_store(c);
    if (c->key == 0) {
      if (!c->cellflags) {
        if (!(e->symbol != nullptr && (e->symbol->storage_attributes & SYM_OBSERVABLE)) &&
            !pinned(e)) {
          auto *block = reinterpret_cast<IlBlock *>(c->aux);
          remove_cell(c, &walk_state.avail_stores);
          delete_earlier_store(e, block);
        }
      } else if (e->operands[0] == s->operands[0] && e->opcode == s->opcode && !pinned(s)) {
        return nullptr; // the location holds the value already
      } else {
        remove_cell(c, &walk_state.avail_stores);
      }
    }
  }
  kill_stores(&walk_state.avail_stores, s);
  kill_stores(&walk_state.kept_stores, s);
  LinkCell *cell = dlist_prepend(s, &walk_state.avail_stores);
  walk_state.store_index.added(&walk_state.avail_stores, cell);
  cell->key = 0;
  cell->aux = reinterpret_cast<uintptr_t>(walk_state.cur_block);
  cell->cellflags = 0;
  if (sink_candidate(s) && dlist_find(s, walk_state.pending_stmts) == nullptr)
    dlist_prepend(s, &walk_state.pending_stmts);
  return s;
}

IlNode *load_rules(IlNode *n) {
  if (n->opcode == 27) {
    if (n->size < 8)
      n->value2 = n->data_type == 6 || n->value1 >= 0 ? 0 : -1;
    if (n->data_type == 21 || (n->data_type == 4 && n->value1 == 0 && n->value2 == 0))
      n->data_type = 6;
    return n;
  }
  if (n->opcode == 6)
    n = opt_fold_load_address(n);
  if (opt_state.level >= 3 && n->pass_stamp < opt_pass_number &&
      (n->opcode == 6 || n->opcode == 29 || n->opcode == 30 || n->opcode == 130)) {
    count_read(&walk_state.avail_stores, n);
    count_read(&walk_state.kept_stores, n);
    n->pass_stamp = opt_pass_number;
  }
  return n;
}

// The descriptor of a direct call of a built-in, or null.
const BuiltinDesc *builtin_of(const IlNode *k) {
  if (k->opcode != 39 || k->symbol == nullptr || k->symbol->storage_class != 66)
    return nullptr;
  const ProcExt *p = k->symbol->proc();
  if (p == nullptr || p->builtin_index == 0)
    return nullptr;
  return select_services().builtin(p->builtin_index);
}

IlNode *call_rules(IlNode *k) {
  if (k->opcode == 41 && k->operand_count >= 1 && k->operands[0]->opcode == 29 &&
      k->operands[0]->symbol != nullptr &&
      (k->operands[0]->symbol->data_type == 2 || k->operands[0]->symbol->proc() != nullptr) &&
      k->operands[0]->value2 == 0) {
    IlNode *target = k->operands[0];
    k->opcode = 39;
    k->symbol = target->symbol;
    k->sym_class = target->symbol->storage_class;
    if (opt_state.level >= 3 && target->attach_kind == ATTACH_ALIAS_LIST) {
      if (k->attach_kind == ATTACH_ALIAS_LIST)
        list_free_chain(reinterpret_cast<ListCell **>(&k->attach));
      k->attach = list_copy(alias_list(target));
      k->attach_kind = ATTACH_ALIAS_LIST;
    }
    for (int i = 1; i < k->operand_count; ++i)
      k->operands[i - 1] = k->operands[i];
    --k->operand_count;
    k->operands[k->operand_count] = nullptr;
    opt_delete_tree(target, false, false);
    il_compute_height(k);
  }
  if (opt_state.level >= 3 && k->pass_stamp < opt_pass_number) {
    mark_call(walk_state.avail_stores, k);
    mark_call(walk_state.kept_stores, k);
  }
  if (const BuiltinDesc *b = builtin_of(k)) {
    if (b->flags & BUILTIN_NO_EFFECTS)
      k->symbol->attributes |= SYM_PURE_CALLS;
    // A statement root has no slot to take a replacement.
    if (b->walk_rule != nullptr && walk_parent() != nullptr)
      return reinterpret_cast<BuiltinSimplifier>(b->walk_rule)(k);
  }
  return k;
}

// The previous statement of the list that is not transparent, or null.
IlNode *prev_real(IlNode *s) {
  for (IlNode *p = s; p->prev != nullptr && p->prev->next == p;) {
    p = p->prev;
    if (!(il_attr_table[p->opcode].attributes & IL_TRANSPARENT))
      return p;
  }
  return nullptr;
}

bool is_call(const IlNode *n) { return n->opcode == 39 || n->opcode == 41; }

// A direct call of the built-in `name` through the default linkage.
bool calls_builtin(const IlNode *n, const char *name) {
  if (builtin_of(n) == nullptr)
    return false;
  const IlSymbol *f = n->symbol;
  size_t length = std::strlen(name);
  return f->name != nullptr && f->name_length == length &&
         std::memcmp(f->name, name, length) == 0 && f->proc()->linkage == 0;
}

bool copies_string(const IlNode *n) {
  return n->operand_count >= 2 && (calls_builtin(n, "__strcpy") || calls_builtin(n, "__strcat"));
}

// The destination argument of a chain of string copies and concatenations.
const IlNode *destination(const IlNode *call) {
  const IlNode *d = call->operands[1];
  while (copies_string(d))
    d = d->operands[1];
  return d;
}

// Whether the tree holds a node whose effect the placement of shared
// subtrees does not see (a call-like operation or a stack allocation).
bool holds_unplaced_effect(const IlNode *n) {
  if (n->opcode == 74 || n->opcode == 98)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && holds_unplaced_effect(n->operands[i]))
      return true;
  return false;
}

bool holds(const IlNode *tree, const IlNode *node) {
  LinkCell *visited = nullptr;
  bool found = il_tree_contains(tree, node, false, &visited);
  dlist_free(visited);
  return found;
}

// Whether a statement after `s` in the list holds `node`.
bool later_holds(const IlNode *s, const IlNode *node) {
  for (const IlNode *t = s->next; t != nullptr; t = t->next)
    if (holds(t, node))
      return true;
  return false;
}

// The nearest earlier statement of the list that holds `node`, or null.
IlNode *earlier_holding(IlNode *s, const IlNode *node) {
  for (IlNode *p = s; p->prev != nullptr && p->prev->next == p;) {
    p = p->prev;
    if (holds(p, node))
      return p;
  }
  return nullptr;
}

// An evaluation S whose value is wanted only for its effects: kept when it
// has some (or the value is first evaluated here for a later user), else
// deleted after its shared parts were placed. Null when deleted.
IlNode *discard_eval(IlNode *s, IlBlock *block) {
  IlNode *v = s->operands[0];
  if (v->use_count == 1 && (opt_tree_has_side_effect(v) || holds_unplaced_effect(v)))
    return s;
  if ((s->flags & NODE_KEEP) && (is_call(v) || v->opcode == 128))
    return s;
  if (v->use_count > 1) {
    // The first evaluation of a shared value stays where it is.
    IlNode *p = earlier_holding(s, v);
    if (p == nullptr || (is_call(v) && v->use_count == 2 && later_holds(s, v)))
      return s;
    if (is_call(v) && p->opcode == 52 && p->operands[0] == v)
      p->flags &= ~NODE_KEEP;
    return nullptr;
  }
  opt_place_shared_subtrees(v, s, block);
  return nullptr;
}

// IL 52: the keep mark of a value used once is dropped; __strcat after
// __strcpy or __strcat into the same destination takes the previous call
// (which returns the destination) as its destination.
IlNode *eval_rules(IlNode *s) {
  if (s->operand_count < 1 || s->operands[0] == nullptr)
    return s;
  IlNode *v = s->operands[0];
  if ((s->flags & NODE_KEEP) && v->use_count == 1) {
    if (v->opcode != 128 || (v->operand_count > 0 && v->operands[0]->use_count == 1))
      s->flags &= ~NODE_KEEP;
  }
  if (calls_builtin(v, "__strcat") && v->operand_count >= 2) {
    IlNode *p = prev_real(s);
    IlNode *pc =
        p != nullptr && p->opcode == 52 && p->operand_count >= 1 ? p->operands[0] : nullptr;
    if (pc != nullptr && pc != v && copies_string(pc) && destination(pc) == v->operands[1]) {
      IlNode *old = v->operands[1];
      ++pc->use_count;
      ++pc->ref_count;
      v->operands[1] = pc;
      opt_delete_tree(old, false, false);
      il_compute_height(v);
      il_compute_height(s);
    }
  }
  return discard_eval(s, walk_state.cur_block);
}

// IL 77: a shared widening conversion as the value keeps its other uses.
IlNode *value_stmt_rules(IlNode *s) {
  if (opt_state.level < 3 || !(opt_state.pass_flags & OPT_STAGE_TWO) || s->operand_count < 1)
    return s;
  IlNode *v = s->operands[0];
  if (v != nullptr && v->opcode == 65 && v->use_count > 1 && v->operand_count == 1 &&
      opt_is_int_type(v->data_type) && opt_is_int_type(v->operands[0]->data_type) &&
      v->size > v->operands[0]->size)
    opt_note_shared_conversion(v);
  return s;
}

// IL 37: of two source-line statements in a row the second stands.
IlNode *dup37_rules(IlNode *s) {
  if (s->next != nullptr && s->next->opcode == 37)
    return nullptr;
  return s;
}

IlNode *drop_stmt(IlNode *) { return nullptr; }

IlNode *exit_rules(IlNode *s) {
  if (opt_state.level >= 3)
    walk_remove_stores_at_exit(true);
  return s;
}

uint64_t power(uint64_t base, uint64_t exponent, bool wide) {
  uint64_t r = 1;
  for (uint64_t i = 0; i < exponent && i < 128; ++i)
    r = wide ? r * base : static_cast<uint32_t>(r * base);
  return r;
}

IlNode *power_rules(IlNode *p) {
  if (p->operand_count != 2)
    return p;
  IlNode *e = p->operands[0];
  IlNode *b = p->operands[1];
  if (e->opcode != 27 || !opt_is_int_type(p->data_type))
    return p;
  int64_t n = opt_const_value(e);
  if (b->opcode == 27 && opt_is_int_type(b->data_type)) {
    int64_t base = opt_const_value(b);
    bool wide = e->size == 8 || b->size == 8;
    if (n == 0 && base == 0)
      return p; // 0 ** 0 stays for run time
    int64_t value;
    if (n >= 0) {
      if (n > 127 && base != 0 && base != 1 && base != -1)
        return p;
      value =
          static_cast<int64_t>(power(static_cast<uint64_t>(base), static_cast<uint64_t>(n), wide));
      if (!wide)
        value = static_cast<int32_t>(value);
    } else {
      if (base == 0)
        return p;
      value = base == 1 ? 1 : base == -1 ? ((-n) % 2 == 0 ? 1 : -1) : 0;
    }
    return rb_replace_owned(p, opt_new_const(p->data_type, p->size, value));
  }
  if (n == 1)
    return walk_replace(p, b);
  if (n == 2 && !may_have_effect(b))
    return rb_replace_owned(p, opt_new_node(16, p->data_type, p->size, b, b));
  return p;
}

} // namespace

namespace {

// A symbol that aliases no other symbol.
bool isolated(const IlSymbol *s) {
  return s != nullptr && s->alias_index == 0 && !(s->flags & SYM_ALIAS_BY_SETS);
}

// The symbols a direct store or load `n` may touch when they and the entries
// of its alias list alias no other symbol: any other such store or load
// touches it only through one of them. False otherwise.
bool own_symbols(const IlNode *n, std::vector<const IlSymbol *> &symbols) {
  symbols.clear();
  if ((n->opcode != 12 && n->opcode != 29 && n->opcode != 30 && n->opcode != 130) ||
      !isolated(n->symbol))
    return false;
  symbols.push_back(n->symbol);
  for (const ListCell *c = alias_list(n); c != nullptr; c = c->next) {
    const auto *s = static_cast<const IlSymbol *>(c->value);
    if (!isolated(s))
      return false;
    symbols.push_back(s);
  }
  return true;
}

} // namespace

namespace {

// Clearing a hash table writes its whole bucket array, which keeps the size
// of the most stores the table ever held: the index is emptied at every
// label, so one long block early in a procedure would make each later
// emptying cost as much. A table far larger than what it holds is made
// afresh instead.
template <typename Table> void empty_table(Table &table) {
  if (table.bucket_count() > 64 && table.bucket_count() > 8 * table.size())
    Table().swap(table);
  else
    table.clear();
}

} // namespace

void StoreIndex::empty_slot(Slot &slot) {
  empty_table(slot.live);
  slot.base = slot.next;
  slot.alive.clear();
  empty_table(slot.by_symbol);
  slot.general.clear();
  empty_table(slot.by_store);
}

StoreIndex::Slot &StoreIndex::slot(LinkCell **list) {
  Slot &slot = slots_[list == &walk_state.kept_stores ? 1 : 0];
  if (!slot.current || slot.head != *list) {
    // Changed behind the index: built again from the oldest cell on.
    empty_slot(slot);
    if (*list != nullptr)
      for (LinkCell *c = (*list)->prev;; c = c->prev) {
        enter(slot, c);
        if (c == *list)
          break;
      }
    slot.head = *list;
    slot.current = true;
  }
  return slot;
}

void StoreIndex::enter(Slot &slot, LinkCell *cell) {
  uint64_t seq = ++slot.next;
  forget(slot, cell);
  slot.live.emplace(cell, seq);
  slot.alive.push_back(1);
  slot.by_store.emplace(cell_store(cell), Entry{cell, seq});
  std::vector<const IlSymbol *> &symbols = entry_symbols_;
  if (!own_symbols(cell_store(cell), symbols)) {
    slot.general.emplace_back(cell, seq);
    return;
  }
  std::sort(symbols.begin(), symbols.end());
  symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
  for (const IlSymbol *s : symbols)
    slot.by_symbol[s].emplace_back(cell, seq);
}

void StoreIndex::added(LinkCell **list, LinkCell *cell) {
  Slot &s = slots_[list == &walk_state.kept_stores ? 1 : 0];
  if (s.current && s.head == cell->next) {
    enter(s, cell);
    s.head = cell;
  } else {
    s.current = false;
  }
}

void StoreIndex::removed(LinkCell **list, LinkCell *cell) {
  Slot &s = slots_[list == &walk_state.kept_stores ? 1 : 0];
  if (s.current && (s.head == cell || s.head == *list)) {
    forget(s, cell);
    s.head = *list;
  } else {
    s.current = false;
  }
}

void StoreIndex::cleared(LinkCell **list) {
  Slot &s = slots_[list == &walk_state.kept_stores ? 1 : 0];
  empty_slot(s);
  s.head = *list;
  s.current = true;
}

// The cell's entry, if it has one, is no longer live.
void StoreIndex::forget(Slot &slot, LinkCell *cell) {
  auto it = slot.live.find(cell);
  if (it == slot.live.end())
    return;
  slot.alive[it->second - slot.base - 1] = 0;
  slot.live.erase(it);
}

// Moves the live entries of `entries` to `found`, dropping the dead ones.
void StoreIndex::collect(Slot &slot, std::vector<Entry> &entries, std::vector<Entry> &found) {
  size_t kept = 0;
  for (const Entry &e : entries) {
    if (e.second <= slot.base || !slot.alive[e.second - slot.base - 1])
      continue;
    entries[kept++] = e;
    found.push_back(e);
  }
  entries.resize(kept);
}

bool StoreIndex::candidates(LinkCell **list, const IlNode *n, std::vector<LinkCell *> &out) {
  out.clear();
  std::vector<const IlSymbol *> &symbols = query_symbols_;
  if (!own_symbols(n, symbols))
    return false;
  Slot &s = slot(list);
  std::vector<Entry> &found = found_;
  found.clear();
  // Each list holds its entries oldest first (entered so, kept so by collect): merging
  // them keeps `found` in that order, with the same entry of two lists side by side,
  // where sorting the whole of it again for each query was most of a long block's time.
  const auto older = [](const Entry &a, const Entry &b) { return a.second < b.second; };
  collect(s, s.general, found);
  for (const IlSymbol *sym : symbols) {
    auto it = s.by_symbol.find(sym);
    if (it == s.by_symbol.end())
      continue;
    const size_t before = found.size();
    collect(s, it->second, found);
    if (before == 0 || found.size() == before || found[before - 1].second < found[before].second)
      continue;
    std::vector<Entry> &merged = merged_;
    merged.clear();
    std::merge(found.begin(), found.begin() + before, found.begin() + before, found.end(),
               std::back_inserter(merged), older);
    found.swap(merged);
  }
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (auto e = found.rbegin(); e != found.rend(); ++e)
    out.push_back(e->first);
  return true;
}

void StoreIndex::take_cells_of(LinkCell **list, const IlNode *store, std::vector<LinkCell *> &out) {
  out.clear();
  Slot &s = slot(list);
  auto [first, last] = s.by_store.equal_range(store);
  std::vector<Entry> &found = found_;
  found.clear();
  for (auto it = first; it != last; ++it) {
    auto live = s.live.find(it->second.first);
    if (live != s.live.end() && live->second == it->second.second)
      found.push_back(it->second);
  }
  s.by_store.erase(first, last);
  std::sort(found.begin(), found.end(),
            [](const Entry &a, const Entry &b) { return a.second > b.second; });
  for (const Entry &e : found)
    out.push_back(e.first);
}

void walk_remove_stores_at_exit(bool at_exit) {
  // Only the procedure's own frame ends here; nested procedures store into
  // their callers' frames.
  IlSymbol *proc =
      walk_state.entry_symbol != nullptr ? walk_state.entry_symbol : opt_state.proc_symbol;
  for (LinkCell *c = walk_state.avail_stores; c != nullptr;) {
    LinkCell *next = c->next;
    IlNode *s = cell_store(c);
    IlSymbol *sym = s->symbol;
    bool dead = c->key == 0 && !c->cellflags && s->opcode == 12 && sym != nullptr &&
                proc != nullptr && sym->parent == proc &&
                (sym->storage_class == 1 || sym_is_register_candidate(sym, false)) &&
                !(sym->storage_attributes & SYM_OBSERVABLE) && !pinned(s) &&
                !(sym->storage_attributes & 0x10000000);
    if (dead) {
      auto *block = reinterpret_cast<IlBlock *>(c->aux);
      remove_cell(c, &walk_state.avail_stores);
      delete_earlier_store(s, block);
    }
    c = next;
  }
  if (at_exit) {
    dlist_free(walk_state.avail_stores);
    walk_state.avail_stores = nullptr;
    dlist_free(walk_state.kept_stores);
    walk_state.kept_stores = nullptr;
    walk_state.store_index.cleared(&walk_state.avail_stores);
    walk_state.store_index.cleared(&walk_state.kept_stores);
  }
}

void walk_flush_pending(IlNode *stmt, bool all, bool after) {
  WalkState &ws = walk_state;
  if (ws.pending_stmts == nullptr || stmt == nullptr)
    return;
  bool barrier = all || !movable_past(stmt);
  // Oldest first, so that the moved statements keep their order.
  for (LinkCell *c = ws.pending_stmts->prev;;) {
    LinkCell *older = c == ws.pending_stmts ? nullptr : c->prev;
    auto *s = static_cast<IlNode *>(c->value);
    std::unordered_set<const IlNode *> seen;
    if (s != stmt && (barrier || conflicts(stmt, s, seen))) {
      dlist_remove(c, &ws.pending_stmts);
      IlBlock *first = opt_state.current_proc ? opt_state.current_proc : ws.cur_block;
      il_unlink_stmt(s, first);
      if (after)
        il_insert_after(s, stmt);
      else
        il_insert_before(s, stmt);
      if (after)
        stmt = s;
    }
    if (older == nullptr)
      break;
    c = older;
  }
}

void walk_flush_pending_at_end(IlBlock *block) {
  if (walk_state.pending_stmts == nullptr || block == nullptr || block->first == nullptr)
    return;
  IlNode *last = block->first->prev;
  walk_flush_pending(last, true, movable_past(last));
}

void walk_forget_pending(const IlNode *stmt) {
  if (LinkCell *c = dlist_find(const_cast<IlNode *>(stmt), walk_state.pending_stmts))
    dlist_remove(c, &walk_state.pending_stmts);
}

void walk_mark_stores_passed() {
  for (LinkCell *c = walk_state.avail_stores; c != nullptr; c = c->next)
    c->cellflags = 1;
}

void walk_install_store_rules() {
  for (uint8_t code : {12, 26, 131})
    walk_handler_table[code] = store_rules;
  for (uint8_t code : {6, 27, 29, 30, 130})
    walk_handler_table[code] = load_rules;
  walk_handler_table[39] = call_rules;
  walk_handler_table[41] = call_rules;
  walk_handler_table[74] = call_rules;
  walk_handler_table[35] = exit_rules;
  walk_handler_table[37] = dup37_rules;
  walk_handler_table[52] = eval_rules;
  walk_handler_table[77] = value_stmt_rules;
  walk_handler_table[122] = power_rules;
  for (uint8_t code : {125, 126, 127})
    walk_handler_table[code] = drop_stmt;
}
