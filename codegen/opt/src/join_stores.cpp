// Paths that all end by storing into the same variable before they meet at
// one label: each path puts its value into one register, and the store
// happens once, after the label.
#include "flow_build.h"
#include "global_support.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/lists.h"
#include "opt/loop_registers.h"
#include "opt/register_bindings.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// A symbol with any of these bits set is refused by joinable_store.
constexpr uint32_t SYM_NOT_PLAIN = 0x08000000 | 0x02000000 | 0x00000060;

// Filters out statements that must not hide a store or jump from the searches below.
bool real(const IlNode *s) {
  return !flow_is_transparent(s) && !(il_attr_table[s->opcode].attributes & IL_DEBUG);
}

// Searches strictly before s and never steps past the block's first statement, whose prev wraps
// round to the last one.
IlNode *real_before(IlBlock *b, IlNode *s) {
  while (s != b->first) {
    s = s->prev;
    if (real(s))
      return s;
  }
  return nullptr;
}

// From the block's end (its first statement's prev): a long block is not
// walked for the statement that ends it.
IlNode *last_real(IlBlock *b) {
  IlNode *last = b->first != nullptr ? b->first->prev : nullptr;
  return last == nullptr || real(last) ? last : real_before(b, last);
}

// The block's leading label statement, or null.
IlNode *leading_label(IlBlock *b) {
  for (IlNode *s = b->first; s != nullptr; s = s->next) {
    // The label test comes before the test for real statements, so a label is found even if it
    // counts as real itself. Any other real statement in front means the block does not start with
    // a label.
    if (s->opcode == 33)
      return s;
    if (real(s))
      return nullptr;
  }
  return nullptr;
}

// Accepts null so that a path with no real statement before its end is refused here rather than by
// each caller.
bool joinable_store(const IlNode *s) {
  if (s == nullptr || s->opcode != 12 || s->operand_count != 1 || s->symbol == nullptr)
    return false;
  if (!opt_is_int_type(s->data_type) || (s->size != 1 && s->size != 2 && s->size != 4))
    return false;
  return !(s->flags & (0x30 | NODE_PINNED_STORE | NODE_DOOMED)) &&
         !(s->symbol->storage_attributes & SYM_NOT_PLAIN) && s->symbol->data_type != 13;
}

// One store will stand in for all of them, so every property that selects the location or the
// width must agree.
bool same_target(const IlNode *a, const IlNode *b) {
  return a->symbol == b->symbol && a->value2 == b->value2 && a->size == b->size &&
         a->data_type == b->data_type;
}

void note_registers(const IlNode *n, uint16_t &used) {
  // These opcodes carry a register number from 1 to 6 in value1, kept as bit number minus one:
  // register 3 sets 0x4. Operands are searched too, since a register may be mentioned deep in a
  // tree.
  if ((n->opcode == 130 || n->opcode == 131 || n->opcode == 132) && n->value1 >= 1 &&
      n->value1 <= 6)
    used |= static_cast<uint16_t>(1u << (n->value1 - 1));
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      note_registers(n->operands[i], used);
}

// Registers the procedure holds anywhere already, those that parameters
// arrive in among them (their binding lists name them).
uint16_t registers_in_use(IlBlock *first) {
  // This is a union over all blocks, not a liveness test: a register mentioned once anywhere is
  // unavailable everywhere, so a newly chosen one cannot clash with an existing use.
  uint16_t used = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    if (const LoopBlockRegisters *t = loop_block_registers(b))
      used |= t->mask;
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      note_registers(s, used);
    }
  }
  return used;
}

// A free register for a value of `size` bytes, 0 when none: one-byte
// values need a register with a byte form.
uint8_t free_register(uint16_t used, int32_t size) {
  uint8_t last = size == 1 ? 4 : 6;
  for (uint8_t r = 1; r <= last; ++r)
    if (!(used & (1u << (r - 1))))
      return r;
  return 0;
}

IlNode *register_load(const IlNode *like, uint8_t reg) {
  IlNode *n = opt_new_register_load(like, reg);
  n->pass_stamp = opt_pass_number;
  // The load still names the variable in an alias list, marked as a read, although its value comes
  // from a register.
  ListCell *cell = list_new_cell(like->symbol);
  cell->flags = ALIAS_READ;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
  return n;
}

// The store that ends each way into the block that `target` starts, when
// every way in ends with one into the same target.
std::vector<IlNode *> join_stores(IlBlock *target, int references, const gw::JumpEnds &ends,
                                  std::vector<gw::JoinWay> &ways) {
  std::vector<IlNode *> stores;
  ways = gw::join_ways(target, references, ends);
  // A way with a jump is searched from just before that jump; a way that falls in has a null jump,
  // and its last real statement must be the store.
  for (const gw::JoinWay &w : ways)
    stores.push_back(w.jump != nullptr ? real_before(w.block, w.jump) : last_real(w.block));
  // With a single store there is nothing to share. This also covers the empty list that join_ways
  // returns when it cannot account for every way in.
  if (stores.size() < 2)
    return {};
  for (IlNode *s : stores)
    if (!joinable_store(s) || !same_target(s, stores.front()))
      return {};
  return stores;
}

} // namespace

// Indexes blocks by the label their closing jump (opcode 10) goes to, so that each label need not
// rescan the procedure. Blocks are numbered in chain order, and every list keeps that order.
gw::JumpEnds::JumpEnds(IlBlock *first) : first_(first) {
  size_t order = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    IlNode *last = last_real(b);
    bool jumps = last != nullptr && last->opcode == 10;
    const IlSymbol *label = jumps ? last->symbol : nullptr;
    blocks_.emplace(b, Entry{order++, jumps, label});
    if (jumps)
      by_label_[label].push_back(b);
  }
}

const std::vector<IlBlock *> &gw::JumpEnds::to(const IlSymbol *label) const {
  // A shared empty list lets an unknown label return a reference too.
  static const std::vector<IlBlock *> none;
  auto it = by_label_.find(label);
  return it == by_label_.end() ? none : it->second;
}

// Call this after changing a block's statements, since the index remembers how the block ended
// before. Blocks that were not in the chain at construction are ignored.
void gw::JumpEnds::update(IlBlock *b) {
  auto it = blocks_.find(b);
  if (it == blocks_.end())
    return;
  Entry &e = it->second;
  IlNode *last = last_real(b);
  bool jumps = last != nullptr && last->opcode == 10;
  const IlSymbol *label = jumps ? last->symbol : nullptr;
  if (jumps == e.jumps && label == e.label)
    return;
  if (e.jumps) {
    std::vector<IlBlock *> &old = by_label_[e.label];
    old.erase(std::find(old.begin(), old.end(), b));
  }
  e.jumps = jumps;
  e.label = label;
  if (!jumps)
    return;
  std::vector<IlBlock *> &now = by_label_[label];
  // Inserting by block number keeps the order the constructor made: number 5 goes between 2 and 7.
  auto at = std::lower_bound(now.begin(), now.end(), e.order, [this](IlBlock *x, size_t order) {
    return blocks_.at(x).order < order;
  });
  now.insert(at, b);
}

std::vector<gw::JoinWay> gw::join_ways(IlBlock *first, IlBlock *target, int references) {
  // The cheap refusals come first because building the index walks every block.
  if (leading_label(target) == nullptr || target == first)
    return {};
  return join_ways(target, references, JumpEnds(first));
}

// An empty result means the ways in are not fully known or cannot be used, so callers must not
// read it as a label without predecessors.
std::vector<gw::JoinWay> gw::join_ways(IlBlock *target, int references, const JumpEnds &ends) {
  IlNode *label_stmt = leading_label(target);
  if (label_stmt == nullptr || target == ends.first())
    return {};
  std::vector<JoinWay> ways;
  for (IlBlock *b : ends.to(label_stmt->symbol)) {
    // A block that jumps back to its own label is refused.
    if (b == target)
      return {};
    ways.push_back(JoinWay{b, last_real(b)});
  }
  // Every reference must be a closing jump found in the index. If the label has three references
  // and only two such jumps exist, something else, such as a conditional branch, also gets there,
  // and control could arrive without passing a listed way.
  if (static_cast<int>(ways.size()) != references)
    return {};
  IlNode *tail = target->prev != nullptr ? last_real(target->prev) : nullptr;
  if (tail == nullptr)
    return {};
  // The block in front adds a way when it simply runs on into the label, and adds none when its
  // last statement prevents that.
  if (!flow_no_fallthrough(tail) &&
      !(il_attr_table[tail->opcode].attributes & (IL_TRANSFERS | IL_CONDITIONAL)))
    ways.push_back(JoinWay{target->prev, nullptr});
  else if (!flow_no_fallthrough(tail))
    return {}; // a conditional branch falls in
  return ways;
}

int walk_join_stores(IlBlock *first) {
  // An indirect jump could reach a label without appearing among its references, which would
  // defeat the counting in join_ways.
  if (first == nullptr || !walk_state.no_indirect_jump)
    return 0;
  return gw::join_register_stores(first, gw::label_references(first));
}

// Returns the number of labels joined. The reference counts can be taken once up front, because
// the rewrite changes stores and leaves jumps and labels alone.
int gw::join_register_stores(IlBlock *first, const std::unordered_map<const IlSymbol *, int> &refs) {
  uint16_t used = registers_in_use(first);
  gw::JumpEnds ends(first);
  std::vector<gw::JoinWay> ways;
  int joined = 0;
  // The first block is skipped because it is also entered from outside the chain.
  for (IlBlock *t = first->next; t != nullptr; t = t->next) {
    IlNode *label_stmt = leading_label(t);
    if (label_stmt == nullptr || label_stmt->symbol == nullptr ||
        (flow_label_flags(label_stmt->symbol) & (LABEL_BLOCKS_LANDING | LABEL_FIXED)))
      continue;
    auto it = refs.find(label_stmt->symbol);
    if (it == refs.end() || it->second < 1)
      continue;
    std::vector<IlNode *> stores = join_stores(t, it->second, ends, ways);
    if (stores.empty())
      continue;
    // Running out of registers ends the whole walk; joins already made stay.
    uint8_t reg = free_register(used, stores.front()->size);
    if (reg == 0)
      return joined;
    // Later labels must not pick this register again, as its new uses were not there when
    // registers_in_use ran.
    used |= static_cast<uint16_t>(1u << (reg - 1));
    for (IlNode *s : stores) {
      // Each store is turned in place into a register assignment, keeping its operand as the
      // value.
      s->opcode = 131;
      s->value1 = reg;
    }
    const IlNode *like = stores.front();
    IlNode *store = il_new_node(12, 1);
    il_copy_node(store, like);
    store->next = store->prev = nullptr;
    // The copied node already has opcode 131 and the register number, since the loop above rewrote
    // its model, so both fields must be set back. Symbol, value2, size and type carry over from
    // the copy.
    store->opcode = 12;
    store->value1 = 0;
    // Replaces the operand pointer copied from the first store, whose tree still belongs to that
    // path.
    store->operands[0] = register_load(like, reg);
    store->operand_count = 1;
    store->use_count = store->ref_count = 1;
    store->pass_stamp = opt_pass_number;
    store->flags = 0;
    il_compute_height(store);
    IlNode *at = label_stmt;
    // Statements of opcode 132 directly behind the label keep their place ahead of the store.
    while (at->next != nullptr && at->next->opcode == 132)
      at = at->next;
    il_insert_after(store, at);
    for (const gw::JoinWay &w : ways)
      ends.update(w.block);
    // If the block held only its label, it now ends in the new store, which a later label can join
    // in turn.
    ends.update(t);
    ++joined;
  }
  return joined;
}
