// Common-subexpression elimination inside one basic block: a table of the
// values computed so far, keyed by operator and operand values, emptied at
// the end of the block and thinned by stores, calls and trapping operations.
#include "opt/cse.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"
#include "opt/lists.h"
#include "opt/register_bindings.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t SYM_VOLATILE = 0x08000000;         // W-code storage attributes
constexpr uint32_t SYM_SEEN_BY_HANDLERS = 0x00000040; // W-code storage attributes
constexpr uint8_t FLOAT_TYPE = 11;

enum EntryKind : uint8_t { KIND_OPERATOR = 0, KIND_VARIABLE = 1, KIND_CONSTANT = 2 };

struct CseEntry;

// The identity of a value: equal keys mean equal values at this point.
struct CseKey {
  const void *first = nullptr; // operand 1's entry, or the variable's symbol
  const void *second = nullptr;
  int32_t size = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t aux = 0;
  const void *overflow = nullptr;
  uint8_t opcode = 0;
  uint8_t data_type = 0;
  uint8_t kind = 0;
  bool operator==(const CseKey &) const = default;
};

using EntryList = std::list<CseEntry *>;

struct CseKeyHash {
  size_t operator()(const CseKey &k) const {
    size_t h = 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2); };
    mix(std::hash<const void *>()(k.first));
    mix(std::hash<const void *>()(k.second));
    mix(static_cast<uint32_t>(k.size));
    mix(static_cast<uint32_t>(k.value1));
    mix(static_cast<uint32_t>(k.value2));
    mix(static_cast<uint32_t>(k.aux));
    mix(std::hash<const void *>()(k.overflow));
    mix(k.opcode | (size_t{k.data_type} << 8) | (size_t{k.kind} << 16));
    return h;
  }
};

// An entry's place in one chain of entries.
struct Link {
  CseEntry *prev = nullptr;
  CseEntry *next = nullptr;
};

// The entries a key's value uses (at most two operands).
struct Operands {
  std::array<CseEntry *, 2> at{};
  int count = 0;
  void push_back(CseEntry *e) { at[count++] = e; }
  bool empty() const { return count == 0; }
};

struct CseEntry {
  CseKey key;
  IlNode *node = nullptr;
  uint16_t call_epoch = 0;
  bool live = true;
  bool watched = false;
  bool listed = false; // its node has an alias list
  bool ranged = false; // a load or store of its symbol at an offset
  bool direct = false;
  bool wide_list = false;
  Link in_bucket; // among the entries of its key, the latest first
  Link in_watch;
  Link in_group;  // unless ranged
  Link in_listed; // among the entries with wide alias lists
  std::multimap<int32_t, CseEntry *>::iterator in_range;
  // Where an entry whose alias list holds plain symbols only is filed, by
  // each of them.
  std::vector<std::pair<const void *, EntryList::iterator>> in_lists;
  const IlSymbol *symbol = nullptr;
  Operands operands;                   // entries this one's key uses
  std::vector<CseEntry *> dependents;  // entries whose key uses this one
  std::vector<CseEntry *> store_links; // stores forwarding this value / the stored value

  // Made new for another value; the lists keep their room.
  void reuse() {
    std::vector<std::pair<const void *, EntryList::iterator>> lists = std::move(in_lists);
    std::vector<CseEntry *> uses = std::move(dependents);
    std::vector<CseEntry *> links = std::move(store_links);
    *this = CseEntry{};
    in_lists = std::move(lists);
    in_lists.clear();
    dependents = std::move(uses);
    dependents.clear();
    store_links = std::move(links);
    store_links.clear();
  }
};

// Entries chained through one of their links, in the order they joined.
template <Link CseEntry::*L> class Chain {
public:
  class iterator {
  public:
    explicit iterator(CseEntry *e) : e_(e) {}
    CseEntry *operator*() const { return e_; }
    iterator &operator++() {
      e_ = (e_->*L).next;
      return *this;
    }
    bool operator!=(const iterator &o) const { return e_ != o.e_; }

  private:
    CseEntry *e_;
  };
  iterator begin() const { return iterator(head_); }
  iterator end() const { return iterator(nullptr); }
  bool empty() const { return head_ == nullptr; }
  void push_back(CseEntry *e) {
    (e->*L) = Link{tail_, nullptr};
    (tail_ != nullptr ? (tail_->*L).next : head_) = e;
    tail_ = e;
  }
  void erase(CseEntry *e) {
    Link &l = e->*L;
    (l.prev != nullptr ? (l.prev->*L).next : head_) = l.next;
    (l.next != nullptr ? (l.next->*L).prev : tail_) = l.prev;
    l = Link{};
  }
  void clear() { head_ = tail_ = nullptr; }

private:
  CseEntry *head_ = nullptr;
  CseEntry *tail_ = nullptr;
};

size_t spread(size_t h) { return h * 0x9e3779b97f4a7c15u; }

// Open addressing over a power-of-two number of slots. A slot once taken
// stays until the table is emptied, so nothing is ever moved but by growth;
// a table that held far fewer than it has room for shrinks when emptied, so
// that emptying costs what was filled.
template <typename Slot> class SlotTable {
public:
  // The slot for HASH that SAME accepts, or the free slot where it goes.
  template <typename Same> Slot &probe(size_t hash, Same same) {
    if (slots_.empty())
      slots_.resize(MIN_SLOTS);
    size_t mask = slots_.size() - 1;
    for (size_t i = spread(hash) >> shift_;; i = (i + 1) & mask) {
      Slot &s = slots_[i];
      if (!s.taken() || (s.hash == hash && same(s)))
        return s;
    }
  }
  template <typename Same> Slot *find(size_t hash, Same same) {
    if (slots_.empty())
      return nullptr;
    Slot &s = probe(hash, same);
    return s.taken() ? &s : nullptr;
  }
  // Counts a slot that probe handed out free and the caller filled; the
  // slot may move.
  void filled() {
    if (++used_ * 2 > slots_.size())
      grow();
  }
  void clear() {
    if (used_ == 0)
      return;
    if (slots_.size() > MIN_SLOTS && slots_.size() > 8 * used_)
      slots_.clear();
    else
      std::fill(slots_.begin(), slots_.end(), Slot{});
    if (slots_.empty())
      shift_ = 64 - MIN_BITS;
    used_ = 0;
  }
  // Gives back the room of a large table.
  void release() {
    if (slots_.size() <= KEPT_SLOTS)
      return;
    clear();
    slots_ = std::vector<Slot>();
    shift_ = 64 - MIN_BITS;
  }

private:
  static constexpr int MIN_BITS = 6;
  static constexpr size_t MIN_SLOTS = size_t{1} << MIN_BITS;
  static constexpr size_t KEPT_SLOTS = 4096;
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
      if (!s.taken())
        continue;
      size_t i = spread(s.hash) >> shift_;
      while (slots_[i].taken())
        i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 64 - MIN_BITS;
};

// The latest live entry of each key. A key whose entries are all dead keeps
// its slot with no entry; the slot's first entry holds the key.
struct KeySlot {
  size_t hash = 0;
  CseEntry *keeper = nullptr;
  CseEntry *latest = nullptr;
  bool taken() const { return keeper != nullptr; }
};

struct NodeSlot {
  size_t hash = 0;
  const IlNode *node = nullptr;
  CseEntry *entry = nullptr;
  bool taken() const { return node != nullptr; }
};

// The entries of a block, made in chunks kept from block to block.
class EntryPool {
public:
  CseEntry *make() {
    if (used_ / CHUNK == chunks_.size())
      chunks_.push_back(std::make_unique<CseEntry[]>(CHUNK));
    CseEntry *e = &chunks_[used_ / CHUNK][used_ % CHUNK];
    ++used_;
    e->reuse();
    return e;
  }
  void clear() { used_ = 0; }
  // Gives back all chunks but the first.
  void release() {
    clear();
    if (chunks_.size() > 1)
      chunks_.resize(1);
  }

private:
  static constexpr size_t CHUNK = 1024;
  std::vector<std::unique_ptr<CseEntry[]>> chunks_;
  size_t used_ = 0;
};

struct CseState {
  SlotTable<KeySlot> by_key;
  SlotTable<NodeSlot> by_node;
  Chain<&CseEntry::in_watch> watch; // entries that stores and calls may invalidate, oldest first
  // The watched entries by their node's symbol, and those whose node has an
  // alias list: a store to a variable reached by its name only changes no
  // other entry.
  struct Group {
    std::multimap<int32_t, CseEntry *> ranged; // by offset
    int32_t widest = 1;                        // the largest size among them
    Chain<&CseEntry::in_group> direct;         // other direct references
    Chain<&CseEntry::in_group> indirect;
    bool may_alias = false; // of no symbol, or of one that may alias or overlay another
  };
  std::unordered_map<const IlSymbol *, Group> watch_by_symbol;
  // What a store to a plain variable that overlays nothing may change in the other groups:
  // every entry of the groups that may alias, the indirect references of the rest.
  std::vector<const IlSymbol *> aliasing_groups;
  std::unordered_set<const IlSymbol *> with_indirect;
  // Watched entries with alias lists: those of plain symbols only by each
  // symbol, the others in one list.
  std::unordered_map<const void *, EntryList> watch_by_list_symbol;
  Chain<&CseEntry::in_listed> watch_wide_lists;
  // Entries of floating values recorded since they were last dropped.
  std::vector<CseEntry *> floating;
  std::unordered_map<const IlNode *, IlNode *> replaced;
  EntryPool entries;
  // Variables whose address the block computes.
  std::unordered_set<const IlSymbol *> addressed;
  uint16_t call_epoch = 0;
  // The calls met in the block, in order: how many more floating values
  // may still be kept in x87 registers across each, and the variables
  // already counted against it.
  struct CallRecord {
    uint16_t number;
    int allowance;
    std::vector<const IlNode *> listed;
  };
  std::vector<CallRecord> calls;
  // x87 places a loop keeps its floating variables in all through the
  // block, with two more for the statement around a call: the calls keep
  // them too, so fewer other values fit. A value not reused is computed
  // again from those places, without reading memory.
  int held_places = 0;
  bool float_seen = false;
  int16_t height_limit = 64;
  // Guarded-region depth at the end of the last block swept.
  const IlBlock *last_block = nullptr;
  int last_depth = 0;
};

CseState g;

bool is_int_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }
bool is_float(const IlNode *n) { return n->data_type == FLOAT_TYPE; }
bool is_store(const IlNode *n) { return n->opcode == 12 || n->opcode == 26 || n->opcode == 131; }
bool is_call(const IlNode *n) { return n->opcode == 39 || n->opcode == 41; }

bool not_keyable_type(uint8_t t) {
  switch (t) {
  case 3:
  case 9:
  case 10:
  case 13:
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

bool volatile_symbol(const IlSymbol *s) {
  return s != nullptr && (s->storage_attributes & SYM_VOLATILE);
}

ListCell *alias_list(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(n->attach) : nullptr;
}

// The symbol a node stands for: the first of its alias list, else its own.
IlSymbol *node_symbol(const IlNode *n) {
  if (ListCell *l = alias_list(n); l != nullptr && l->value != nullptr)
    return static_cast<IlSymbol *>(l->value);
  return n->symbol;
}

bool direct_reference(const IlNode *n) {
  return n->opcode == 12 || n->opcode == 30 || n->opcode == 29 || n->opcode == 81 ||
         n->opcode == 130 || n->opcode == 131;
}

// A symbol that aliases no other symbol but those that name alias sets
// (sym_may_alias).
bool plain_symbol(const void *value) {
  auto *s = static_cast<const IlSymbol *>(value);
  return s != nullptr && s->alias_index == 0 && !(s->flags & SYM_ALIAS_BY_SETS);
}

bool may_overlay(const IlSymbol *s) { return (s->flags & SYM_MEMBER) || s->base != nullptr; }

size_t key_hash(const CseKey &k) { return CseKeyHash()(k); }
size_t node_hash(const IlNode *n) { return std::hash<const IlNode *>()(n); }

KeySlot *key_slot(const CseKey &k) {
  return g.by_key.find(key_hash(k), [&k](const KeySlot &s) { return s.keeper->key == k; });
}

NodeSlot *node_slot(const IlNode *n) {
  return g.by_node.find(node_hash(n), [n](const NodeSlot &s) { return s.node == n; });
}

CseEntry *entry_of_node(const IlNode *n) {
  NodeSlot *s = node_slot(n);
  return s == nullptr ? nullptr : s->entry;
}

void unwatch(CseEntry *e) {
  if (!e->watched)
    return;
  g.watch.erase(e);
  auto &group = g.watch_by_symbol[e->symbol];
  if (e->ranged)
    group.ranged.erase(e->in_range);
  else
    (e->direct ? group.direct : group.indirect).erase(e);
  if (!e->ranged && !e->direct && group.indirect.empty())
    g.with_indirect.erase(e->symbol);
  if (e->wide_list)
    g.watch_wide_lists.erase(e);
  for (auto &[value, at] : e->in_lists)
    g.watch_by_list_symbol[value].erase(at);
  e->in_lists.clear();
  e->watched = false;
}

void drop_from(std::vector<CseEntry *> &list, CseEntry *e) {
  list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

// Takes an entry out of every table; what depends on its value goes too.
void kill_entry(CseEntry *e) {
  if (!e->live)
    return;
  e->live = false;
  unwatch(e);
  Link &same = e->in_bucket;
  (same.prev != nullptr ? same.prev->in_bucket.next : key_slot(e->key)->latest) = same.next;
  if (same.next != nullptr)
    same.next->in_bucket.prev = same.prev;
  same = Link{};
  if (NodeSlot *s = node_slot(e->node); s != nullptr && s->entry == e)
    s->entry = nullptr;
  std::vector<CseEntry *> dependents = std::move(e->dependents);
  for (CseEntry *d : dependents)
    kill_entry(d);
  // Nothing is recorded meanwhile: the list keeps its room for the entry's next use.
  e->dependents = std::move(dependents);
  e->dependents.clear();
  std::vector<CseEntry *> stores = std::move(e->store_links);
  for (CseEntry *s : stores)
    if (s->node->opcode == 12 || s->node->opcode == 131) {
      drop_from(s->store_links, e);
      kill_entry(s);
    }
  // Dead entries stay in the dependents lists of their operands until the
  // flush; every use of those lists skips them.
}

// Kills the entries of the nodes of a tree (operands first).
void kill_node_values(IlNode *tree) {
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr)
      kill_node_values(tree->operands[i]);
  if (CseEntry *e = entry_of_node(tree))
    kill_entry(e);
}

CseEntry *find(const CseKey &key) {
  KeySlot *s = key_slot(key);
  return s == nullptr ? nullptr : s->latest;
}

void record(CseEntry *e) {
  if (is_float(e->node)) {
    g.float_seen = true;
    g.floating.push_back(e);
  }
  size_t hash = key_hash(e->key);
  KeySlot &same = g.by_key.probe(hash, [e](const KeySlot &s) { return s.keeper->key == e->key; });
  bool new_key = !same.taken();
  if (new_key)
    same = KeySlot{hash, e, nullptr};
  e->in_bucket = Link{nullptr, same.latest};
  if (same.latest != nullptr)
    same.latest->in_bucket.prev = e;
  same.latest = e;
  if (new_key)
    g.by_key.filled();
  IlNode *n = e->node;
  hash = node_hash(n);
  NodeSlot &at = g.by_node.probe(hash, [n](const NodeSlot &s) { return s.node == n; });
  bool new_node = !at.taken();
  at = NodeSlot{hash, n, e};
  if (new_node)
    g.by_node.filled();
  // Indirect loads and stores are watched with or without a symbol: a store
  // through another pointer may change them.
  if ((n->symbol != nullptr && n->opcode != 29) || n->opcode == 6 || n->opcode == 26) {
    g.watch.push_back(e);
    e->watched = true;
    e->symbol = node_symbol(n);
    auto [at, made] = g.watch_by_symbol.try_emplace(e->symbol);
    auto &group = at->second;
    if (made && (e->symbol == nullptr || !plain_symbol(e->symbol) || may_overlay(e->symbol))) {
      group.may_alias = true;
      g.aliasing_groups.push_back(e->symbol);
    }
    e->direct = direct_reference(n);
    e->ranged = e->symbol != nullptr && (n->opcode == 30 || n->opcode == 12);
    if (e->ranged) {
      e->in_range = group.ranged.emplace(n->value2, e);
      group.widest = std::max(group.widest, std::max(n->size, 1));
    } else {
      (e->direct ? group.direct : group.indirect).push_back(e);
      if (!e->direct)
        g.with_indirect.insert(e->symbol);
    }
    ListCell *list = alias_list(n);
    e->listed = list != nullptr;
    for (ListCell *c = list; c != nullptr && !e->wide_list; c = c->next)
      e->wide_list = !plain_symbol(c->value);
    if (e->wide_list) {
      g.watch_wide_lists.push_back(e);
    } else {
      for (ListCell *c = list; c != nullptr; c = c->next) {
        auto &same = g.watch_by_list_symbol[c->value];
        e->in_lists.emplace_back(c->value, same.insert(same.end(), e));
      }
    }
  }
  for (int i = 0; i < e->operands.count; ++i)
    e->operands.at[i]->dependents.push_back(e);
}

CseEntry *new_entry(const CseKey &key, IlNode *node) {
  CseEntry *e = g.entries.make();
  e->key = key;
  e->node = node;
  e->call_epoch = g.call_epoch;
  return e;
}

// Finds an equal value, or records the node as the first of its kind.
CseEntry *lookup(const CseKey &key, IlNode *node, bool exchange, Operands operands = {}) {
  if (CseEntry *e = find(key))
    return e;
  if (exchange) {
    CseKey swapped = key;
    std::swap(swapped.first, swapped.second);
    if (CseEntry *e = find(swapped))
      return e;
  }
  CseEntry *e = new_entry(key, node);
  e->operands = operands;
  record(e);
  return nullptr;
}

CseKey variable_key(const IlNode *n) {
  CseKey k;
  k.kind = KIND_VARIABLE;
  k.first = n->symbol;
  k.size = n->size;
  k.value1 = n->value1;
  k.value2 = n->value2;
  // A store and a later load of the same place have one key.
  k.opcode = n->opcode == 12 ? 30 : n->opcode == 131 ? 130 : n->opcode;
  k.data_type = n->data_type;
  return k;
}

// At most two operands.
bool operator_key(const IlNode *n, CseKey &k, Operands &operands) {
  k.kind = KIND_OPERATOR;
  for (int i = 0; i < n->operand_count; ++i) {
    CseEntry *e = entry_of_node(n->operands[i]);
    if (e == nullptr)
      return false; // a value without identity (a call, a volatile load)
    operands.push_back(e);
  }
  if (operands.empty())
    return false;
  k.first = operands.at[0];
  k.second = operands.count > 1 ? operands.at[1] : nullptr;
  k.size = n->size;
  k.value1 = n->value1;
  k.value2 = n->value2;
  k.aux = il_value3(n);
  if (backend_options.overflow_checking && n->attach_kind == ATTACH_OVERFLOW &&
      (n->data_type == 5 || n->data_type == 6 || n->data_type == 9 || n->data_type == 10))
    k.overflow = n->attach;
  k.opcode = n->opcode;
  k.data_type = n->data_type;
  return true;
}

bool keyed_operator(uint8_t op) {
  switch (op) {
  case 1:
  case 2:
  case 5:
  case 53:
  case 65:
  case 82:
  case 93:
  case 94:
  case 95:
  case 97:
    return true;
  default:
    return (op >= 13 && op <= 24) || (op >= 44 && op <= 46) || (op >= 48 && op <= 51);
  }
}

bool ranges_overlap(int32_t a, int32_t asize, int32_t b, int32_t bsize) {
  return a < b + std::max(bsize, 1) && b < a + std::max(asize, 1);
}

// An address reduced to its base node and constant offset.
const IlNode *address_base(const IlNode *a, int32_t &offset) {
  while (a->opcode == 5 && a->operand_count == 1) {
    offset += a->value1;
    a = a->operands[0];
  }
  return a;
}

// A register candidate whose address the block does not take.
bool name_only(const IlSymbol *s) {
  return sym_is_register_candidate(s, true) && g.addressed.count(s) == 0;
}

// Whether the store may change the value of the entry's node.
bool store_may_change(const IlNode *store, const IlNode *n) {
  IlSymbol *ss = node_symbol(store);
  IlSymbol *es = node_symbol(n);
  ListCell *sl = alias_list(store);
  ListCell *el = alias_list(n);
  if (ss != nullptr && ss == es) {
    if (store->opcode == 26 && (n->opcode == 6 || n->opcode == 26)) {
      int32_t so = store->value2;
      int32_t eo = n->value2;
      const IlNode *entry_address = n->opcode == 6 ? n->operands[0] : n->operands[1];
      if (address_base(store->operands[1], so) == address_base(entry_address, eo))
        return ranges_overlap(so, store->size, eo, n->size);
    } else if (store->opcode == 12 && (n->opcode == 30 || n->opcode == 12)) {
      return ranges_overlap(store->value2, store->size, n->value2, n->size);
    } else if (store->opcode == 131 && (n->opcode == 130 || n->opcode == 131)) {
      return store->value2 == n->value2 && store->value1 == n->value1;
    }
  }
  if (sl != nullptr && el != nullptr)
    return opt_lists_may_alias_marked(el, sl, nullptr);
  // A variable whose address is never taken is reached by its name only.
  if (ss != es && ss != nullptr && direct_reference(store) && name_only(ss))
    return false;
  if (ss != es && es != nullptr && direct_reference(n) && name_only(es))
    return false;
  // Without alias lists only two plain variables are known apart.
  if (direct_reference(store) && direct_reference(n) && ss != nullptr && es != nullptr) {
    if (ss == es)
      return true;
    return sym_may_alias(es, ss) || may_overlay(ss) || may_overlay(es);
  }
  return true;
}

// Entries with alias lists that a store with one may change: those whose
// lists may meet a symbol the store writes.
template <typename Visit> void visit_listed(const IlNode *store, const IlSymbol *ss, Visit &visit) {
  ListCell *sl = alias_list(store);
  if (sl == nullptr)
    return;
  bool all = false;
  for (ListCell *c = sl; c != nullptr && !all; c = c->next)
    all = (c->flags & ALIAS_WRITTEN) && !plain_symbol(c->value);
  if (all) {
    for (CseEntry *e : g.watch)
      if (e->listed && e->symbol != ss)
        visit(e);
    return;
  }
  // Two different plain symbols never alias: an entry of plain symbols only
  // can meet the store's list only in a symbol of its own.
  for (CseEntry *e : g.watch_wide_lists)
    if (e->symbol != ss)
      visit(e);
  for (ListCell *c = sl; c != nullptr; c = c->next)
    if (c->flags & ALIAS_WRITTEN)
      if (auto it = g.watch_by_list_symbol.find(c->value); it != g.watch_by_list_symbol.end())
        for (CseEntry *e : it->second)
          if (e->symbol != ss)
            visit(e);
}

void kill_by_store(const IlNode *store) {
  std::vector<CseEntry *> hits;
  auto visit = [&](CseEntry *e) {
    if (e->node != store && store_may_change(store, e->node))
      hits.push_back(e);
  };
  auto visit_group = [&](const CseState::Group &group, bool ranged, bool direct) {
    if (ranged)
      for (const auto &[offset, e] : group.ranged)
        visit(e);
    if (direct)
      for (CseEntry *e : group.direct)
        visit(e);
    for (CseEntry *e : group.indirect)
      visit(e);
  };
  IlSymbol *ss = node_symbol(store);
  bool plain = ss != nullptr && direct_reference(store);
  if (!plain || (store->opcode != 12 && !name_only(ss))) {
    for (CseEntry *e : g.watch)
      visit(e);
  } else {
    // The cases of store_may_change that tell entries apart by their
    // symbols: entries whose symbol cannot be changed are not visited.
    if (auto it = g.watch_by_symbol.find(ss); it != g.watch_by_symbol.end()) {
      const CseState::Group &same = it->second;
      if (store->opcode == 12) {
        // Loads and stores of the same variable change only where they overlap.
        int64_t from = int64_t{store->value2} - same.widest + 1;
        int64_t to = int64_t{store->value2} + std::max(store->size, 1);
        auto r = from < INT32_MIN ? same.ranged.begin()
                                  : same.ranged.lower_bound(static_cast<int32_t>(from));
        for (; r != same.ranged.end() && r->first < to; ++r)
          visit(r->second);
        visit_group(same, false, true);
      } else {
        visit_group(same, true, true);
      }
    }
    visit_listed(store, ss, visit);
    auto visit_other = [&](const IlSymbol *es, const CseState::Group &group) {
      // Direct references of a variable that neither aliases nor overlays
      // the stored one, or that is reached by its name only, keep their
      // values (entries with alias lists were seen above).
      IlSymbol *other = const_cast<IlSymbol *>(es);
      bool direct =
          other == nullptr || (!name_only(other) &&
                               (sym_may_alias(other, ss) || may_overlay(ss) || may_overlay(other)));
      visit_group(group, direct, direct);
    };
    if (name_only(ss)) {
      // A variable reached by its name only is changed by no other entry's store.
    } else if (plain_symbol(ss) && !may_overlay(ss)) {
      // A plain variable that overlays nothing aliases no other plain one: the
      // other groups of such variables give their indirect references only.
      for (const IlSymbol *es : g.aliasing_groups)
        if (es != ss)
          visit_other(es, g.watch_by_symbol.at(es));
      for (const IlSymbol *es : g.with_indirect)
        if (const CseState::Group &group = g.watch_by_symbol.at(es); es != ss && !group.may_alias)
          visit_group(group, false, false);
    } else {
      for (const auto &[es, group] : g.watch_by_symbol)
        if (es != ss)
          visit_other(es, group);
    }
  }
  for (CseEntry *e : hits)
    kill_entry(e);
}

// A call of a nested procedure, or through a pointer, may reach the frames
// of the procedures that enclose it.
bool reaches_enclosing_frames(const IlNode *call) {
  return call->opcode != 39 || call->symbol == nullptr || call->symbol->level > 1;
}

// Whether a local of the procedure being optimized lives only in its frame.
bool own_register_candidate(const IlSymbol *s) {
  if (!name_only(s))
    return false;
  const IlSymbol *proc = opt_state.proc_symbol;
  return proc == nullptr || s->parent == nullptr || s->parent == proc;
}

bool call_may_change(const IlNode *call, const IlNode *n) {
  IlSymbol *s = node_symbol(n);
  if (is_int_type(n->data_type) && s != nullptr && direct_reference(n) &&
      own_register_candidate(s) && !reaches_enclosing_frames(call))
    return false;
  ListCell *cl = alias_list(call);
  ListCell *el = alias_list(n);
  if (cl != nullptr && el != nullptr && !is_float(n) && opt_alias_list_informative(cl))
    return opt_lists_may_alias_marked(el, cl, nullptr);
  return true;
}


void kill_by_call(const IlNode *call) {
  ++g.call_epoch;
  g.calls.push_back({g.call_epoch, std::max(0, opt_call_x87_kept(call) - g.held_places), {}});
  std::vector<CseEntry *> hits;
  for (CseEntry *e : g.watch)
    if (call_may_change(call, e->node))
      hits.push_back(e);
  for (CseEntry *e : hits)
    kill_entry(e);
}

void kill_floating() {
  std::vector<CseEntry *> hits;
  for (CseEntry *e : g.floating)
    if (e->live && is_float(e->node))
      hits.push_back(e);
  g.floating.clear();
  for (CseEntry *e : hits)
    kill_entry(e);
  g.float_seen = false;
}

// Values of variables that a handler may read are stored back before an
// operation that may trap inside a guarded region.
void region_kill() {
  std::vector<CseEntry *> hits;
  for (CseEntry *e : g.watch) {
    IlSymbol *s = node_symbol(e->node);
    if (s != nullptr && (s->storage_attributes & SYM_SEEN_BY_HANDLERS))
      hits.push_back(e);
  }
  for (CseEntry *e : hits)
    kill_entry(e);
}

// Puts `r` into operand slot `i` of `node` in place of `op`.
void replace_operand(IlNode *node, int i, IlNode *op, IlNode *r) {
  bool others = op->use_count > 1 && op->ref_count > 1;
  if (!others)
    g.replaced.erase(op);
  il_release_node(op, true);
  if (others && op->opcode != 27) {
    // Its other parents meet it again and take the same replacement.
    --op->pass_stamp;
    g.replaced[op] = r;
  }
  node->operands[i] = r;
  if (r->ref_count <= r->use_count)
    ++r->ref_count;
  ++r->use_count;
}

CseEntry *cse_tree(IlNode *node);

// A division and a remainder of the same operands are linked through their
// next words, so that one divide instruction gives both.
void pair_division(IlNode *node, CseEntry *found) {
  IlNode *n = node;
  if (found != nullptr) {
    IlNode *f = found->node;
    IlNode *partner = node->next;
    if (partner != nullptr && partner->next == node && f->next == nullptr) {
      partner->next = f;
      f->next = partner;
      node->next = nullptr;
    }
    n = f;
  }
  if (n->next != nullptr || n->operand_count != 2)
    return;
  CseEntry *first = entry_of_node(n->operands[0]);
  if (first == nullptr)
    return;
  uint8_t other = n->opcode == 14 ? 15 : 14;
  for (CseEntry *d : first->dependents) {
    IlNode *m = d->node;
    if (d->live && m != n && m->opcode == other && m->next == nullptr && m->operand_count == 2 &&
        m->operands[0] == n->operands[0] && m->operands[1] == n->operands[1] &&
        m->size == n->size && m->data_type == n->data_type) {
      m->next = n;
      n->next = m;
      return;
    }
  }
}

bool reuse_across_calls(const CseEntry *e);

void visit_operand(IlNode *node, int i) {
  IlNode *op = node->operands[i];
  if (op == nullptr)
    return;
  IlNode *r = op;
  bool mapped = false;
  CseEntry *e = nullptr;
  if (auto it = g.replaced.find(op); it != g.replaced.end()) {
    r = it->second;
    mapped = true;
  } else {
    e = cse_tree(op);
    bool refused =
        is_float(op) && op->height == 1 && is_call(node) && !backend_options.fp_extended_folding;
    if (e != nullptr && !refused && e->node->height <= g.height_limit) {
      r = is_store(e->node) ? e->node->operands[0] : e->node;
      if (node->opcode == 131 && op->opcode == 130 && op->symbol == node->symbol &&
          op->value2 == node->value2 && e->node->symbol != node->symbol &&
          e->node->value2 != node->value2)
        r = op;
    }
  }
  if (r == op)
    return;
  // Floating values live in x87 registers across calls only as far as the
  // calls keep them. A value refused is computed again, and that copy is
  // the one later uses find.
  // The read of a loop's x87 place is read again after a call: the place
  // is still there, and a copy kept across the call would take another.
  bool same_epoch = mapped || (e != nullptr && e->call_epoch == g.call_epoch);
  bool place_read = op->opcode == 130 && opt_is_floating_register(static_cast<uint8_t>(op->value1));
  if (!same_epoch && is_float(op) &&
      (place_read ||
       (!backend_options.fp_extended_folding && (e == nullptr || !reuse_across_calls(e))))) {
    if (e != nullptr && e->live && e->node != op) {
      kill_entry(e);
      --op->pass_stamp;
      cse_tree(op);
    }
    return;
  }
  replace_operand(node, i, op, r);
}

// A floating value computed before calls of the block is reused after them
// while each of those calls lets one more value stay in an x87 register:
// every reuse takes one from each call's allowance, a variable's value once
// per call. Otherwise it is computed again.
bool reuse_across_calls(const CseEntry *e) {
  auto later = std::find_if(g.calls.begin(), g.calls.end(), [&](const CseState::CallRecord &c) {
    return c.number > e->call_epoch;
  });
  if (later == g.calls.end())
    return true;
  bool counted = e->key.kind == KIND_VARIABLE || is_store(e->node);
  for (auto c = later; c != g.calls.end(); ++c) {
    bool listed =
        counted && std::find(c->listed.begin(), c->listed.end(), e->node) != c->listed.end();
    if (!listed && c->allowance <= 0)
      return false;
  }
  for (auto c = later; c != g.calls.end(); ++c) {
    if (counted && std::find(c->listed.begin(), c->listed.end(), e->node) != c->listed.end())
      continue;
    --c->allowance;
    if (counted)
      c->listed.push_back(e->node);
  }
  return true;
}

// x - x, x == x and the like over one integer node become constants.
bool fold_same_operands(IlNode *node) {
  if (node->operand_count != 2 || node->operands[0] != node->operands[1])
    return false;
  IlNode *x = node->operands[0];
  if (!(is_int_type(node->data_type) || node->data_type == FLOAT_TYPE) || is_float(x) ||
      is_float(node) || volatile_symbol(node->symbol) || volatile_symbol(x->symbol))
    return false;
  if (backend_options.source_language == 8 && (node->opcode == 14 || node->opcode == 15))
    return false;
  int64_t value;
  switch (node->opcode) {
  case 14:
  case 18:
  case 19:
  case 21:
    value = 1;
    break;
  case 15:
  case 17:
  case 20:
  case 22:
  case 23:
  case 46:
    value = 0;
    break;
  default:
    return false;
  }
  if (x->ref_count <= 2) {
    kill_node_values(x);
    g.replaced.erase(x);
  }
  il_release_node(x, true);
  il_release_node(x, true);
  if (node->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(node->attach);
    list_free_chain(&list);
  }
  node->attach = nullptr;
  node->attach_kind = ATTACH_NONE;
  node->operands[0] = node->operands[1] = nullptr;
  node->operand_count = 0;
  node->opcode = 27;
  node->symbol = nullptr;
  node->height = 1;
  node->value1 = static_cast<int32_t>(value);
  node->value2 = 0;
  return true;
}

void store_rules(IlNode *store) {
  IlNode *v = store->operands[0];
  if (not_keyable_type(store->data_type) ||
      (store->opcode == 12 && volatile_symbol(store->symbol))) {
    kill_by_store(store);
    return;
  }
  bool no_forwarding = is_float(store) && !backend_options.fp_extended_folding &&
                       !(store->flags & 0x00002000) && store->size != 16 && v->opcode != 30 &&
                       v->opcode != 6;
  kill_by_store(store);
  bool register_copy = store->opcode == 131 && (store->flags & 0x10) && v->opcode == 130;
  if (no_forwarding || register_copy)
    return;
  CseEntry *ve = entry_of_node(v);
  // A value that holds a call is not forwarded: a later load stays a load.
  if (ve == nullptr && (v->use_count > 1 || il_tree_has_call(v)))
    return;
  CseKey k = variable_key(store);
  if (find(k) != nullptr)
    return;
  CseEntry *se = new_entry(k, store);
  record(se);
  if (ve != nullptr) {
    ve->store_links.push_back(se);
    se->store_links.push_back(ve);
  }
}

void indirect_store_rules(IlNode *store) {
  IlNode *v = store->operands[0];
  bool no_forwarding = not_keyable_type(store->data_type) ||
                       (is_float(store) && !backend_options.fp_extended_folding &&
                        store->size != 16 && v->opcode != 30 && v->opcode != 6);
  kill_by_store(store);
  CseEntry *ve = entry_of_node(v);
  CseEntry *ae = entry_of_node(store->operands[1]);
  if (no_forwarding || ve == nullptr || ae == nullptr)
    return;
  // A later indirect load of the same address finds the stored value.
  CseKey k;
  k.kind = KIND_OPERATOR;
  k.first = ae;
  k.size = store->size;
  k.value1 = store->value1;
  k.value2 = store->value2;
  k.aux = il_value3(store);
  k.opcode = 6;
  k.data_type = store->data_type;
  CseEntry *se = new_entry(k, store);
  se->operands.push_back(ae);
  record(se);
  ve->store_links.push_back(se);
  se->store_links.push_back(ve);
}

CseEntry *cse_tree(IlNode *node) {
  if (node->pass_stamp >= opt_pass_number)
    return nullptr;
  bool kept_eval = false;
  if (node->opcode == 52 && (node->flags & NODE_KEEP)) {
    if (node->operand_count > 0 && node->operands[0]->use_count <= 1)
      node->flags &= ~NODE_KEEP;
    else
      kept_eval = true;
  }
  if (!kept_eval) {
    if (node->operand_count == 2 && node->operands[0] != nullptr && node->operands[1] != nullptr &&
        node->operands[1]->height > node->operands[0]->height) {
      visit_operand(node, 1);
      visit_operand(node, 0);
    } else {
      for (int i = 0; i < node->operand_count; ++i)
        visit_operand(node, i);
    }
    il_compute_height(node);
  }
  node->pass_stamp = opt_pass_number;
  if (fold_same_operands(node))
    il_normalize_constant(node);

  uint8_t op = node->opcode;
  if (keyed_operator(op) && node->operand_count >= 1 && node->operand_count <= 2) {
    CseKey k;
    Operands operands;
    if (!operator_key(node, k, operands))
      return nullptr;
    bool exchange = node->operand_count == 2 && (il_attr_table[op].attributes & IL_COMMUTATIVE);
    CseEntry *found = lookup(k, node, exchange, operands);
    if (op == 14 || op == 15)
      pair_division(node, found);
    return found;
  }
  switch (op) {
  case 6: {
    if (not_keyable_type(node->data_type) || volatile_symbol(node->symbol) ||
        node->operand_count != 1)
      return nullptr;
    CseKey k;
    Operands operands;
    if (!operator_key(node, k, operands))
      return nullptr;
    return lookup(k, node, false, operands);
  }
  case 8:
  case 9:
  case 10:
  case 80:
  case 118:
    if (g.float_seen)
      kill_floating();
    return nullptr;
  case 12:
  case 131:
    store_rules(node);
    return nullptr;
  case 26:
    indirect_store_rules(node);
    return nullptr;
  case 27: {
    CseKey k;
    k.kind = KIND_CONSTANT;
    k.size = node->size;
    k.value1 = node->value1;
    k.value2 = node->value2;
    k.opcode = 27;
    k.data_type = node->data_type;
    return lookup(k, node, false);
  }
  case 29:
  case 81:
    if (op == 29 && node->symbol != nullptr)
      g.addressed.insert(node->symbol);
    return lookup(variable_key(node), node, false);
  case 30:
  case 130: {
    if (not_keyable_type(node->data_type) || (op == 30 && volatile_symbol(node->symbol)))
      return nullptr;
    CseEntry *e = lookup(variable_key(node), node, false);
    if (e != nullptr && is_store(e->node) && !e->store_links.empty())
      return e->store_links.front();
    return e;
  }
  case 39:
  case 41:
    kill_by_call(node);
    return nullptr;
  default:
    return nullptr;
  }
}

void flush() {
  g.by_key.clear();
  g.by_node.clear();
  g.watch.clear();
  g.watch_by_symbol.clear();
  g.aliasing_groups.clear();
  g.with_indirect.clear();
  g.watch_by_list_symbol.clear();
  g.watch_wide_lists.clear();
  g.floating.clear();
  g.replaced.clear();
  g.entries.clear();
  g.calls.clear();
  g.float_seen = false;
}

// A conditional branch comparing 8-byte integers: their halves are compared
// in several steps, so nothing is reused past it.
bool compares_long_integers(const IlNode *s) {
  if (s->opcode != 8 && s->opcode != 9)
    return false;
  const IlNode *c = s->operands[0];
  if (c->opcode == 65 && c->operand_count == 1)
    c = c->operands[0];
  if (!(il_attr_table[c->opcode].attributes & IL_RELATIONAL))
    return false;
  if ((s->opcode == 8 && c->opcode == 18) || (s->opcode == 9 && c->opcode == 23))
    return false;
  for (int i = 0; i < 2 && i < c->operand_count; ++i) {
    const IlNode *o = c->operands[i];
    if (o->opcode == 65 && o->operand_count == 1 && o->size != 8 &&
        (o->data_type == 5 || o->data_type == 6))
      o = o->operands[0];
    if (o->size == 8 && (o->data_type == 5 || o->data_type == 6))
      return true;
  }
  return false;
}

int start_depth(const IlBlock *block) {
  if (block == opt_state.current_proc)
    return 0;
  if (block->prev != nullptr && block->prev == g.last_block)
    return g.last_depth;
  return 1; // not known: handle the block as guarded
}

// One pass over the block's statements; answers the region depth at its end.
int sweep_block(IlBlock *block, int depth) {
  for (IlNode *s = block->first; s != nullptr; s = s->next) {
    il_prefetch_ahead(s);
    if (il_attr_table[s->opcode].attributes & IL_TRANSPARENT) {
      if (s->opcode == 62 && s->value1 == 21)
        ++depth;
      else if (s->opcode == 62 && s->value1 == 22 && depth > 0)
        --depth;
      continue;
    }
    bool guarded_trap = depth > 0 && opt_tree_may_trap(s, true);
    if (guarded_trap)
      region_kill();
    cse_tree(s);
    if (guarded_trap)
      region_kill();
    if (s->next != nullptr && compares_long_integers(s))
      flush();
  }
  flush();
  return depth;
}

void collect_indirect(IlNode *n, IlNodeSet &seen, std::vector<IlNode *> &out) {
  if (!seen.insert(n))
    return;
  if ((n->opcode == 6 && n->operand_count >= 1 && n->operands[0]->opcode == 29) ||
      (n->opcode == 26 && n->operand_count >= 2 && n->operands[1]->opcode == 29))
    out.push_back(n);
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      collect_indirect(n->operands[i], seen, out);
}

// Loads and stores through the address of a variable become plain loads and
// stores of it; true when any did.
bool fold_indirect(IlBlock *block) {
  if (opt_state.level < 3)
    return false;
  IlNodeSet seen;
  std::vector<IlNode *> found;
  for (IlNode *s = block->first; s != nullptr; s = s->next) {
    il_prefetch_ahead(s);
    if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT))
      collect_indirect(s, seen, found);
  }
  bool changed = false;
  for (IlNode *n : found) {
    uint8_t before = n->opcode;
    if (before == 6)
      opt_fold_load_address(n);
    else
      opt_fold_store_address(n);
    changed |= n->opcode != before;
  }
  return changed;
}

} // namespace

// The x87 places the binding lists at the block's head hold to its end.
int held_x87_places(const IlBlock *block) {
  int places = 0;
  for (const IlNode *s = block->first; s != nullptr; s = s->next) {
    if (s->opcode == 132) {
      for (const IlNode *item = s; item != nullptr && item->opcode == 132;
           item = item->operand_count > 0 ? item->operands[0] : nullptr)
        if (opt_is_floating_register(static_cast<uint8_t>(item->value1)) &&
            opt_binding_flag(item) != 0)
          ++places;
    } else if (s->opcode != 33 && s->opcode != 63) {
      break;
    }
  }
  return places > 0 ? places + 2 : 0;
}

void cse_block(IlBlock *block) {
  if (block == nullptr)
    return;
  g.call_epoch = 0;
  g.calls.clear();
  g.held_places = held_x87_places(block);
  g.addressed.clear();
  g.height_limit = (opt_state.pass_flags & OPT_INLINE_PREPASS) ? 32 : 64;
  int first_depth = start_depth(block);
  int depth = first_depth;
  // Sweep again while indirect accesses become direct: the new loads and
  // stores of variables take part in the next sweep.
  for (int sweep = 0; sweep < 8; ++sweep) {
    depth = sweep_block(block, first_depth);
    if (!fold_indirect(block))
      break;
    ++opt_pass_number;
  }
  g.last_block = block;
  g.last_depth = depth;
  // What a long block took goes back for the phases after this one.
  g.by_key.release();
  g.by_node.release();
  g.entries.release();
}

void cse_install() { opt_phases.cse_block = cse_block; }
