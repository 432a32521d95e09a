// Duplicate register values of a block merged: loads of one register
// variable with no definition between them become one shared node.
#include "opt/cse.h"

#include "il/il.h"
#include "opt/register_bindings.h"
#include "opt/tree_utils.h"
#include "symbols/symbol.h"

#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t NODE_HELD_FOR_BINDING = 0x04000000;

using Key = std::tuple<const IlSymbol *, int32_t, int32_t>; // variable, register, offset

Key key_of(const IlNode *n) { return {n->symbol, n->value1, n->value2}; }

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }
bool conditional_branch(const IlNode *s) { return s->opcode == 8 || s->opcode == 9; }

struct Edge {
  IlNode *parent;
  int slot;
  IlNode *statement;
};

// One event of the block in evaluation order: the first meeting of a
// register load, or a register definition (after its operands).
struct Event {
  IlNode *node;
  IlNode *statement;
};

struct BlockScan {
  std::vector<Event> events;
  std::unordered_map<IlNode *, std::vector<Edge>> edges; // register load -> its parents
  IlNodeSet seen;
};

void scan_tree(BlockScan &scan, IlNode *parent, int slot, IlNode *n, IlNode *statement) {
  if (n->opcode == 130) {
    auto &list = scan.edges[n];
    if (list.empty())
      scan.events.push_back({n, statement});
    list.push_back({parent, slot, statement});
    return;
  }
  if (!scan.seen.insert(n))
    return;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      scan_tree(scan, n, i, n->operands[i], statement);
  if (n->opcode == 131)
    scan.events.push_back({n, statement});
}

// A value used by a conditional branch that a binding list of the same
// register class naming the variable follows stays in its register.
void hold_for_binding(IlNode *value, const Key &key, IlNode *branch) {
  bool floating = opt_is_floating_register(static_cast<uint8_t>(std::get<1>(key)));
  for (IlNode *s = branch->next; s != nullptr && transparent(s); s = s->next) {
    if (s->opcode != 132 || opt_is_floating_register(static_cast<uint8_t>(s->value1)) != floating)
      continue;
    for (IlNode *item = s;; item = item->operands[0]) {
      if (item->symbol == std::get<0>(key) && item->value2 == std::get<2>(key)) {
        ++value->use_count;
        if (value->opcode == 130)
          value->flags |= NODE_HELD_FOR_BINDING;
        return;
      }
      if (item->operand_count == 0 || item->operands[0] == nullptr)
        break;
    }
  }
}

void merge_block(IlBlock *block) {
  BlockScan scan;
  for (IlNode *s = block->first; s != nullptr; s = s->next) {
    il_prefetch_ahead(s);
    if (transparent(s))
      continue;
    for (int i = 0; i < s->operand_count; ++i)
      if (s->operands[i] != nullptr)
        scan_tree(scan, s, i, s->operands[i], s);
    if (s->opcode == 131)
      scan.events.push_back({s, s});
  }
  if (scan.events.empty())
    return;
  // The value of each register variable: its first load since the block's
  // start or since its last definition. Merging later loads into the value
  // a definition stores miscompiled unrolled loops (the defined tree shared
  // past the definition), so a definition only starts a new value.
  std::map<Key, IlNode *> current;
  std::vector<std::tuple<IlNode *, Key, IlNode *>> branch_values;
  for (const Event &e : scan.events) {
    IlNode *n = e.node;
    Key key = key_of(n);
    IlNode *&value = current[key];
    if (n->opcode == 131) {
      value = nullptr;
      continue;
    }
    const std::vector<Edge> &edges = scan.edges[n];
    bool absorbable = value != nullptr && value != n && value->size == n->size &&
                      value->data_type == n->data_type &&
                      static_cast<int32_t>(edges.size()) == n->ref_count;
    if (!absorbable) {
      value = n;
    } else {
      for (const Edge &edge : edges)
        edge.parent->operands[edge.slot] = value;
      value->use_count += n->use_count;
      value->ref_count += n->ref_count;
      for (const Edge &edge : edges)
        il_recompute_heights(edge.statement);
      n->use_count = n->ref_count = 1;
      il_release_node(n, false);
    }
    for (const Edge &edge : edges)
      if (conditional_branch(edge.statement))
        branch_values.emplace_back(value, key, edge.statement);
  }
  std::set<std::pair<IlNode *, IlNode *>> held;
  for (const auto &[value, key, branch] : branch_values)
    if (held.insert({value, branch}).second)
      hold_for_binding(value, key, branch);
}

} // namespace

void opt_merge_register_values(IlBlock *first) {
  ++opt_pass_number;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    merge_block(b);
}
