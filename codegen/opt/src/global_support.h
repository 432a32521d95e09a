// Tests and list helpers shared by the procedure-wide passes of the Walk.
#pragma once

#include "il/il.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <unordered_map>
#include <vector>

namespace gw {

// W-code flags that keep a variable in memory and its stores observable.
constexpr uint32_t SYM_IN_REGIONS = 0x00000020 | 0x00000040; // bits 5 and 6
constexpr uint32_t SYM_OBSERVABLE = 0x02000000;              // bit 25
constexpr uint32_t SYM_VOLATILE = 0x08000000;                // bit 27
constexpr uint32_t SYM_ADDRESS_TAKEN = 0x10000000;           // bit 28

inline ListCell *alias_list(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(n->attach) : nullptr;
}

inline bool is_call(const IlNode *n) {
  return n->opcode == 39 || n->opcode == 41 || n->opcode == 74;
}

// Calls and allocations anywhere in the tree.
inline bool has_effect(const IlNode *n) {
  if (is_call(n) || n->opcode == 98)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && has_effect(n->operands[i]))
      return true;
  return false;
}

// The procedure being walked: set from its entry statement by each pass.
inline IlSymbol *g_proc = nullptr;
inline IlSymbol *proc_symbol() { return g_proc; }
inline void set_proc(IlBlock *first) {
  g_proc = opt_state.proc_symbol;
  IlNode *s = first != nullptr ? il_first_real_stmt(first->first) : nullptr;
  if (s != nullptr && (s->opcode == 40 || s->opcode == 129) && s->symbol != nullptr)
    g_proc = s->symbol;
}

// An automatic of this procedure that only direct loads and stores reach.
inline bool plain_local(const IlSymbol *s) {
  IlSymbol *proc = proc_symbol();
  if (s == nullptr || proc == nullptr || s->parent != proc)
    return false;
  if (proc->proc() != nullptr && proc->proc()->result_holder == s)
    return false;
  return s->storage_class == 1 && sym_is_register_candidate(s, false) &&
         !(s->storage_attributes &
           (SYM_IN_REGIONS | SYM_OBSERVABLE | SYM_VOLATILE | SYM_ADDRESS_TAKEN));
}

// A procedure nested in the one being walked: it reaches that one's frame.
inline bool nested_in_proc(const IlSymbol *s) {
  if (s == nullptr || s->proc() == nullptr)
    return false;
  for (const IlSymbol *p = s->parent; p != nullptr; p = p->parent)
    if (p == proc_symbol())
      return true;
  return false;
}

// One way into a join: a block that ends with a jump to the label, or
// (jump null) the block that falls into it.
struct JoinWay {
  IlBlock *block;
  IlNode *jump;
};
// The blocks from `first` on that end with a jump, by the jump's label, in
// block order; `update` a block after its statements change.
class JumpEnds {
public:
  explicit JumpEnds(IlBlock *first);
  IlBlock *first() const { return first_; }
  const std::vector<IlBlock *> &to(const IlSymbol *label) const;
  void update(IlBlock *b);

private:
  struct Entry {
    size_t order;
    bool jumps;
    const IlSymbol *label;
  };
  IlBlock *first_;
  std::unordered_map<const IlBlock *, Entry> blocks_;
  std::unordered_map<const IlSymbol *, std::vector<IlBlock *>> by_label_;
};
// Every way into the block `target`, which starts with a label named by
// `references` statements: empty unless all of them are jumps that end
// their blocks and the block before falls in plainly or not at all.
std::vector<JoinWay> join_ways(IlBlock *first, IlBlock *target, int references);
std::vector<JoinWay> join_ways(IlBlock *target, int references, const JumpEnds &ends);

inline bool is_label_stmt(const IlNode *s) {
  return s->opcode == 33 || s->opcode == 63 || s->opcode == 40 || s->opcode == 129;
}

inline void insert_before(IlBlock *block, IlNode *node, IlNode *existing) {
  il_insert_before(node, existing);
  if (block->first == existing)
    block->first = node;
}

// Counts the references below `n`; true when there was one. A shared
// operand is counted on every way to it, but one known to name no label is
// passed over (`label_free`; short trees are not remembered).
inline bool count_label_refs(const IlNode *n, bool root,
                             std::unordered_map<const IlSymbol *, int> &refs,
                             IlNodeSet &label_free) {
  bool named = false;
  if (!root || !(n->opcode == 33 || n->opcode == 63))
    if (n->symbol != nullptr && n->symbol->label() != nullptr) {
      ++refs[n->symbol];
      named = true;
    }
  if (n->opcode == 118 && n->attach_kind == ATTACH_CASE_LIST)
    for (auto *c = static_cast<const CaseRecord *>(n->attach); c != nullptr; c = c->link)
      if (c->label != nullptr) {
        ++refs[c->label];
        named = true;
      }
  for (int i = 0; i < n->operand_count; ++i) {
    const IlNode *op = n->operands[i];
    if (op != nullptr && !(IlSharedVisits::remembered(op) && label_free.contains(op)))
      named = count_label_refs(op, false, refs, label_free) || named;
  }
  if (!named && !root && IlSharedVisits::remembered(n))
    label_free.insert(n);
  return named;
}

// The conditional branches (IL 8 and 9) and switches (IL 118) of a
// procedure with their blocks, in statement order.
using BranchList = std::vector<std::pair<IlBlock *, IlNode *>>;

// References to each label from every statement but its own label statement;
// the same sweep lists the branches into `branches` when given.
inline std::unordered_map<const IlSymbol *, int> label_references(IlBlock *first,
                                                                  BranchList *branches = nullptr) {
  std::unordered_map<const IlSymbol *, int> refs;
  IlNodeSet label_free;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      if (branches != nullptr && (s->opcode == 8 || s->opcode == 9 || s->opcode == 118))
        branches->emplace_back(b, s);
      count_label_refs(s, true, refs, label_free);
    }
  return refs;
}

// walk_join_stores with the label references already counted.
int join_register_stores(IlBlock *first, const std::unordered_map<const IlSymbol *, int> &refs);

} // namespace gw
