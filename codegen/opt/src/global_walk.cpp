// The procedure-wide reference analysis that runs before the Local Walk at
// level 3: doomed statements of the first walk go, constants stored within a
// block reach the loads that follow, locals that are never read lose their
// stores, and a local's single constant definition replaces its uses.
#include "opt/global_walk.h"

#include "global_support.h"

#include "opt/driver.h"
#include "opt/register_bindings.h"
#include "opt/register_parms.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Ref {
  IlNode *node;
  IlNode *parent; // null for a statement
  int slot;
  IlNode *stmt;
  IlBlock *block; // the statement's
};

struct VarRecord {
  IlSymbol *symbol;
  std::vector<Ref> uses;
  std::vector<Ref> defs; // direct stores
  bool blocked = false;  // reached in another way than a plain load or store
};

struct RefTable {
  std::vector<VarRecord> records;
  std::unordered_map<const IlSymbol *, size_t> index;
  std::unordered_set<const IlSymbol *> blocked;
  std::vector<IlBlock *> changed;

  VarRecord *find(const IlSymbol *s) {
    auto it = index.find(s);
    return it == index.end() ? nullptr : &records[it->second];
  }
  VarRecord &record(IlSymbol *s) {
    auto [it, added] = index.emplace(s, records.size());
    if (added)
      records.push_back(VarRecord{s, {}, {}});
    return records[it->second];
  }
  void mark_changed(IlBlock *b) {
    if (std::find(changed.begin(), changed.end(), b) == changed.end())
      changed.push_back(b);
  }
};

// Doomed statements of the first walk's value facts leave before the second walk.
void delete_doomed(IlBlock *first) {
  // Every block is searched: a doomed statement may have moved.
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr;) {
      IlNode *next = s->next;
      if (s->flags & NODE_DOOMED) {
        // A value that a later statement reuses is still computed here.
        if (s->operand_count > 0 && s->operands[0] != nullptr)
          opt_place_shared_subtrees(s->operands[0], s, b);
        opt_delete_tree(s, true, true);
      }
      s = next;
    }
    b->flags &= static_cast<uint16_t>(~BLK_HAS_DOOMED);
  }
}

// First scan: every local that is reached in another way than by a direct
// load or store of the whole, or that something may read or write through an
// alias list or an unknown pointer, takes no part.
class BlockScan {
public:
  explicit BlockScan(RefTable &table) : table_(table) {}

  void statement(IlNode *s) {
    if (!(il_attr_table[s->opcode].attributes & IL_DEBUG))
      visit(s, true);
  }

private:
  void block_all() { all_blocked_ = true; }

  void visit(IlNode *n, bool root) {
    for (int i = 0; i < n->operand_count; ++i) {
      IlNode *op = n->operands[i];
      // What a shared operand adds to the table, it added the first time.
      if (op != nullptr && visited_.enter(op))
        visit(op, false);
    }
    IlSymbol *s = n->symbol;
    bool local = s != nullptr && gw::plain_local(s);
    bool plain = local && ((n->opcode == 30 && !root && n->operand_count == 0) ||
                           (n->opcode == 12 && root && n->operand_count == 1));
    if (local && !plain)
      table_.blocked.insert(s);
    // A member or a based item shares or reaches another item's storage.
    for (const IlSymbol *up = s; up != nullptr && up->proc() == nullptr; up = up->parent) {
      if (up != s && gw::plain_local(up))
        table_.blocked.insert(up);
      if (up->base != nullptr && gw::plain_local(up->base))
        table_.blocked.insert(up->base);
    }
    ListCell *list = gw::alias_list(n);
    bool reaches_memory = gw::is_call(n) || n->opcode == 6 || n->opcode == 26;
    if (reaches_memory && list == nullptr)
      block_all();
    // Procedures nested in this one reach its frame whatever the lists say;
    // so may whatever an indirect call or a nested procedure's address reaches.
    if (n->opcode == 41 || n->opcode == 74 ||
        ((n->opcode == 39 || n->opcode == 29) && gw::nested_in_proc(s)))
      block_all();
    if (list != nullptr && !plain)
      for (ListCell *c = list; c != nullptr; c = c->next)
        note_named(static_cast<IlSymbol *>(c->value));
  }

  // Each symbol once: the lists of a long procedure name the same few again and again.
  void note_named(IlSymbol *named) {
    if (!named_.insert(named).second)
      return;
    if (!isolated(named))
      named_with_sets_.push_back(named);
  }

  // Two distinct symbols of which neither takes part in alias sets never alias.
  static bool isolated(const IlSymbol *s) {
    return s == nullptr || (s->alias_index == 0 && !(s->flags & SYM_ALIAS_BY_SETS));
  }

  bool named_or_aliased(IlSymbol *local) const {
    if (named_.count(local) != 0)
      return true;
    if (isolated(local))
      return std::any_of(named_with_sets_.begin(), named_with_sets_.end(),
                         [local](IlSymbol *named) { return sym_may_alias(named, local); });
    return std::any_of(named_.begin(), named_.end(),
                       [local](IlSymbol *named) { return sym_may_alias(named, local); });
  }

public:
  // Applies what the lists named, once every local is known.
  void finish(const std::vector<IlSymbol *> &locals) {
    for (IlSymbol *local : locals) {
      if (all_blocked_) {
        table_.blocked.insert(local);
        continue;
      }
      if (named_or_aliased(local))
        table_.blocked.insert(local);
    }
  }

private:
  RefTable &table_;
  bool all_blocked_ = false;
  std::unordered_set<IlSymbol *> named_; // the symbols of the lists
  std::vector<IlSymbol *> named_with_sets_;
  IlSharedVisits visited_;
};

// Locals in the order of their first use; a shared operand's are known the
// second time it is reached.
void collect_locals(IlNode *n, std::vector<IlSymbol *> &locals,
                    std::unordered_set<const IlSymbol *> &seen, IlSharedVisits &visited) {
  for (int i = 0; i < n->operand_count; ++i) {
    IlNode *op = n->operands[i];
    if (op != nullptr && visited.enter(op))
      collect_locals(op, locals, seen, visited);
  }
  if (n->symbol != nullptr && gw::plain_local(n->symbol) && seen.insert(n->symbol).second)
    locals.push_back(n->symbol);
}

bool same_access(const IlNode *a, const IlNode *b) {
  return a->value2 == b->value2 && a->size == b->size;
}

// A constant of the store's own size and an integer type.
IlNode *constant_value(const IlNode *store) {
  IlNode *v = store->operands[0];
  if (v->opcode == 27 && opt_is_int_type(v->data_type) && v->size == store->size &&
      opt_is_int_type(store->data_type))
    return v;
  return nullptr;
}

// Removes the references of a tree that is about to be released.
void drop_refs(RefTable &table, IlNode *n) {
  if (n->ref_count > 1)
    return;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      drop_refs(table, n->operands[i]);
  if (n->symbol == nullptr || (n->opcode != 30 && n->opcode != 12))
    return;
  if (VarRecord *r = table.find(n->symbol)) {
    auto gone = [n](const Ref &ref) { return ref.node == n; };
    r->uses.erase(std::remove_if(r->uses.begin(), r->uses.end(), gone), r->uses.end());
    r->defs.erase(std::remove_if(r->defs.begin(), r->defs.end(), gone), r->defs.end());
  }
}

// Replaces a load used once by a constant of the load's size and type.
void replace_use(const Ref &use, const IlNode *constant) {
  IlNode *c = opt_new_const(use.node->data_type, use.node->size, opt_const_value(constant));
  use.parent->operands[use.slot] = c;
  opt_delete_tree(use.node, false, true);
  il_recompute_heights(use.parent);
}

// Second scan: per block, constants stored into a local reach the single-use
// loads that follow; every load and store of a local is recorded.
class RefCollector {
public:
  explicit RefCollector(RefTable &table) : table_(table) {}

  void block(IlBlock *b) {
    available_.clear();
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      if (gw::is_label_stmt(s))
        available_.clear();
      if (il_attr_table[s->opcode].attributes & IL_DEBUG)
        continue;
      cur_block_ = b;
      cur_stmt_ = s;
      for (int i = 0; i < s->operand_count; ++i)
        if (s->operands[i] != nullptr)
          operand(s, i);
      if (s->opcode == 12 && tracked(s->symbol)) {
        table_.record(s->symbol).defs.push_back(Ref{s, nullptr, -1, s, b});
        available_.erase(s->symbol);
        if (IlNode *c = constant_value(s); c != nullptr && !(s->flags & NODE_PINNED_STORE))
          available_[s->symbol] = s;
      }
    }
  }

private:
  bool tracked(const IlSymbol *s) const {
    return s != nullptr && gw::plain_local(s) && table_.blocked.count(s) == 0;
  }

  void operand(IlNode *parent, int slot) {
    IlNode *n = parent->operands[slot];
    if (n->pass_stamp == opt_pass_number)
      return; // a shared node met before
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        operand(n, i);
    n->pass_stamp = opt_pass_number;
    if (n->opcode != 30 || !tracked(n->symbol))
      return;
    auto it = available_.find(n->symbol);
    if (it != available_.end() && n->use_count == 1 && same_access(it->second, n)) {
      replace_use(Ref{n, parent, slot, cur_stmt_, cur_block_}, constant_value(it->second));
      table_.mark_changed(cur_block_);
      return;
    }
    table_.record(n->symbol).uses.push_back(Ref{n, parent, slot, cur_stmt_, cur_block_});
  }

  RefTable &table_;
  IlBlock *cur_block_ = nullptr;
  IlNode *cur_stmt_ = nullptr;
  std::unordered_map<const IlSymbol *, IlNode *> available_;
};

// A store that is no longer wanted: its value stays as an evaluation when
// it has an effect.
void delete_store(RefTable &table, const Ref &def) {
  IlNode *s = def.node;
  IlBlock *b = def.block;
  if (b != nullptr)
    table.mark_changed(b);
  if (gw::has_effect(s->operands[0])) {
    s->opcode = 52;
    s->symbol = nullptr;
    if (s->attach_kind == ATTACH_ALIAS_LIST)
      list_free_chain(reinterpret_cast<ListCell **>(&s->attach));
    s->attach = nullptr;
    s->attach_kind = ATTACH_NONE;
    return;
  }
  drop_refs(table, s);
  // A value that a later statement reuses is still computed here.
  if (b != nullptr)
    opt_place_shared_subtrees(s->operands[0], s, b);
  opt_delete_tree(s, true, true);
}

void settle_record(RefTable &table, VarRecord &r) {
  for (const Ref &d : r.defs)
    if (d.node->flags & (NODE_PINNED_STORE | 0x30))
      return;
  if (r.uses.empty()) {
    std::vector<Ref> defs = r.defs;
    for (const Ref &d : defs)
      delete_store(table, d);
    return;
  }
  if (r.defs.size() != 1)
    return;
  const Ref def_ref = r.defs.front();
  IlNode *def = def_ref.node;
  IlNode *c = constant_value(def);
  if (c == nullptr)
    return;
  std::vector<Ref> kept;
  for (const Ref &u : r.uses) {
    if (u.node->use_count != 1 || u.node->data_type == 13 || !same_access(def, u.node) ||
        !opt_is_int_type(u.node->data_type)) {
      kept.push_back(u);
      continue;
    }
    if (u.block != nullptr)
      table.mark_changed(u.block);
    replace_use(u, c);
  }
  r.uses = kept;
  if (r.uses.empty())
    delete_store(table, def_ref);
}

// A register parameter's home gets the arriving register: the homing store
// follows the entry's declarations and register binding lists.
IlNode *home_store(const IlNode *decl, uint8_t register_code, bool floating) {
  IlNode *reg = opt_new_register_load(decl, register_code);
  if (floating)
    reg->flags |= 0x80;
  IlNode *store = il_new_node(12, 2);
  store->symbol = decl->symbol;
  store->sym_class = decl->symbol->storage_class;
  store->value2 = decl->value2;
  store->data_type = decl->data_type;
  store->size = decl->size;
  store->use_count = store->ref_count = 1;
  store->line = decl->line;
  store->operands[0] = reg;
  store->operand_count = 1;
  il_compute_height(store);
  for (IlNode *n : {reg, store}) {
    ListCell *cell = list_new_cell(decl->symbol);
    cell->flags = n == reg ? ALIAS_READ : ALIAS_WRITTEN;
    n->attach = cell;
    n->attach_kind = ATTACH_ALIAS_LIST;
  }
  return store;
}

bool is_home_store(const IlNode *s, const RegParmEntry &e) {
  return s->opcode == 12 && s->symbol == e.symbol && s->value2 == e.offset &&
         s->operand_count == 1 && s->operands[0]->opcode == 130 &&
         s->operands[0]->value1 == e.register_code;
}

// Every register parameter of the main entry is stored to its home there.
bool home_register_parms(IlBlock *first) {
  IlNode *entry = il_first_real_stmt(first->first);
  if (entry == nullptr || entry->opcode != 40)
    return false;
  IlNode *pos = entry;
  std::vector<IlNode *> decls;
  for (IlNode *s = entry->next; s != nullptr && s->opcode != 38; s = s->next)
    if (s->opcode == 11) {
      decls.push_back(s);
      pos = s;
    }
  // Past the binding lists and the stores the entry pass placed already.
  std::vector<const IlNode *> placed;
  auto entry_store = [](const IlNode *s) {
    return s->opcode == 12 && s->operand_count == 1 &&
           (s->operands[0]->opcode == 130 || (s->flags & 0x10000000));
  };
  while (pos->next != nullptr && (pos->next->opcode == 132 || entry_store(pos->next))) {
    if (pos->next->opcode == 12)
      placed.push_back(pos->next);
    pos = pos->next;
  }
  bool homed = false;
  auto home = [&](const RegParmEntry &e, bool floating) {
    if (e.symbol == nullptr)
      return;
    for (const IlNode *s : placed)
      if (is_home_store(s, e))
        return;
    for (IlNode *decl : decls)
      if (decl->symbol == e.symbol && decl->value2 == e.offset) {
        IlNode *store = home_store(decl, e.register_code, floating);
        il_insert_after(store, pos);
        pos = store;
        homed = true;
        return;
      }
  };
  for (int k = 0; k < regparm_integer_count() && k < 6; ++k)
    home(regparm_table.integer[k], false);
  for (int k = 0; k < regparm_floating_count() && k < 8; ++k)
    home(regparm_table.floating[k], true);
  return homed;
}

} // namespace

void walk_global(IlBlock *first) {
  if (opt_state.level < 3)
    return;
  gw::set_proc(first);
  uint8_t flags = opt_state.pass_flags;
  if ((flags & OPT_STAGE_TWO) && !(flags & OPT_STAGE_THREE))
    delete_doomed(first);

  RefTable table;
  if ((flags & OPT_FINAL_WALK) && !(flags & OPT_INLINE_PREPASS) && home_register_parms(first))
    table.mark_changed(first);
  std::vector<IlSymbol *> locals;
  std::unordered_set<const IlSymbol *> seen;
  IlSharedVisits visited;
  BlockScan scan(table);
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      collect_locals(s, locals, seen, visited);
      scan.statement(s);
    }
  scan.finish(locals);

  ++opt_pass_number;
  RefCollector collect(table);
  for (IlBlock *b = first; b != nullptr; b = b->next)
    collect.block(b);
  for (VarRecord &r : table.records)
    settle_record(table, r);

  ++opt_pass_number;
  for (IlBlock *b : table.changed)
    if (opt_phases.cse_block != nullptr)
      opt_phases.cse_block(b);
}
