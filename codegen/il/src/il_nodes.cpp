// Creating, linking and releasing IL nodes and blocks.
#include "il/il.h"

#include "driver/messages.h"
#include "opt/lists.h"
#include "symbols/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Allocates, links and releases IL nodes and blocks. Nodes with up to two operands, blocks, extra
// records and case records come from pool size classes whose handles are cached here on first use;
// larger nodes come from the C heap. In a statement list `next` ends in null, while the first
// statement's `prev` names the last one, so the end is found without a walk and a statement is
// first exactly when prev->next is not itself. Nodes can be shared between parents, so a release
// only drops counts until the last reference goes.
PoolClass *g_small = nullptr;
PoolClass *g_block = nullptr;
PoolClass *g_extra = nullptr;
PoolClass *g_case = nullptr;

// The operand slots lie directly behind the node, so allocation and clearing must both use this
// size rather than sizeof(IlNode).
constexpr uint32_t small_bytes() { return sizeof(IlNode) + 2 * sizeof(IlNode *); }

PoolClass *extra_class() {
  if (g_extra == nullptr)
    g_extra = pool_size_class(sizeof(IlExtra));
  return g_extra;
}

PoolClass *case_class() {
  if (g_case == nullptr)
    g_case = pool_size_class(sizeof(CaseRecord));
  return g_case;
}

// The record is made by the first write only. It is zeroed, so setting value3 alone leaves value4
// reading 0, the same answer the readers give for a node without a record.
IlExtra *extra_of(IlNode *node) {
  if (node->extra == nullptr) {
    node->extra = static_cast<IlExtra *>(pool_class_alloc(extra_class()));
    *node->extra = IlExtra{};
  }
  return node->extra;
}

} // namespace

PoolClass *il_small_node_class() {
  if (g_small == nullptr)
    g_small = pool_size_class(small_bytes());
  return g_small;
}

PoolClass *il_block_class() {
  if (g_block == nullptr)
    g_block = pool_size_class(sizeof(IlBlock));
  return g_block;
}

// The caller still has to set operand_count and both counts, which start at 0. Height 1 is what
// il_compute_height gives a node without operands.
IlNode *il_new_node(uint8_t opcode, uint16_t operands) {
  IlNode *node;
  if (operands <= 2) {
    node = static_cast<IlNode *>(pool_class_alloc(il_small_node_class()));
    std::memset(static_cast<void *>(node), 0, small_bytes());
    // Two even when fewer were asked for: il_node_is_heap tests for room above 2, and
    // il_release_node relies on that to choose between the pool and free().
    node->operand_room = 2;
  } else {
    node = static_cast<IlNode *>(std::calloc(1, sizeof(IlNode) + operands * sizeof(IlNode *)));
    if (node == nullptr)
      msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
    node->operand_room = operands;
  }
  // This points into the node's own allocation, so a plain byte copy of a node would go on using
  // the source's slots.
  node->operands = reinterpret_cast<IlNode **>(node + 1);
  node->opcode = opcode;
  node->height = 1;
  return node;
}

bool il_node_is_heap(const IlNode *node) { return node->operand_room > 2; }

void il_set_value3(IlNode *node, int32_t value) { extra_of(node)->value3 = value; }
void il_set_value4(IlNode *node, int32_t value) { extra_of(node)->value4 = value; }
int32_t il_value3(const IlNode *node) { return node->extra ? node->extra->value3 : 0; }
int32_t il_value4(const IlNode *node) { return node->extra ? node->extra->value4 : 0; }

IlBlock *il_new_block() {
  auto *block = static_cast<IlBlock *>(pool_class_alloc(il_block_class()));
  std::memset(static_cast<void *>(block), 0, sizeof *block);
  return block;
}

void il_free_block(IlBlock *block) { pool_class_free(il_block_class(), block); }

void il_free_blocks(IlBlock *first) {
  if (first == nullptr)
    return;
  // Read before the loop, because the first block is freed in its first round. Comparing with it
  // ends a closed ring, and the null test ends an open list.
  IlBlock *last = first->prev;
  for (IlBlock *b = first; b != nullptr;) {
    IlBlock *next = b == last ? nullptr : b->next;
    il_free_block(b);
    b = next;
  }
}

// Each successor is read before its statement is released, since the release may free it.
void il_release_statements(IlBlock *block) {
  for (IlNode *s = block->first; s != nullptr;) {
    IlNode *n = s->next;
    il_release_node(s, true);
    s = n;
  }
  block->first = nullptr;
}

void il_release_blocks(IlBlock *first) {
  if (first == nullptr)
    return;
  for (IlBlock *b = first; b != nullptr;) {
    IlBlock *next = b == first->prev ? nullptr : b->next;
    il_release_statements(b);
    b = next;
  }
  il_free_blocks(first);
}

// Gives the relation that holds when `op` does not: 18 pairs with 23, 19 with 22 and 20 with 21.
// Other opcodes come back unchanged.
uint8_t il_negate_relation(uint8_t op) {
  static const uint8_t neg[6] = {23, 22, 21, 20, 19, 18};
  return op >= 18 && op <= 23 ? neg[op - 18] : op;
}

// Gives the relation to use once the two operands are swapped: 19 pairs with 21 and 20 with 22,
// while 18 and 23 stay as they are.
uint8_t il_reverse_relation(uint8_t op) {
  static const uint8_t rev[6] = {18, 21, 22, 19, 20, 23};
  return op >= 18 && op <= 23 ? rev[op - 18] : op;
}

bool il_relations_opposite(uint8_t a, uint8_t b) {
  // Without the range test, two equal opcodes that are not relations would count as opposite,
  // because il_negate_relation returns them unchanged.
  return a >= 18 && a <= 23 && il_negate_relation(a) == b;
}

bool il_relations_swapped(uint8_t a, uint8_t b) {
  return a >= 18 && a <= 23 && il_reverse_relation(a) == b;
}

// Trusts the heights stored in the operands: operands of height 1 and 3 give 4. After a change
// deep in a tree, use il_recompute_heights, which works from the leaves up.
void il_compute_height(IlNode *node) {
  int16_t h = 0;
  for (int i = 0; i < node->operand_count; ++i)
    if (node->operands[i] != nullptr)
      h = std::max(h, node->operands[i]->height);
  node->height = static_cast<int16_t>(h + 1);
}

void il_recompute_heights(IlNode *tree) {
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr)
      il_recompute_heights(tree->operands[i]);
  il_compute_height(tree);
}

void il_release_node(IlNode *node, bool recursive) {
  if (node == nullptr)
    return;
  // Operands are released only along with the last reference. With ref_count 2 the first release
  // just lowers the counts, as the other parent still needs the whole subtree.
  if (recursive && node->ref_count == 1)
    for (int i = 0; i < node->operand_count; ++i)
      il_release_node(node->operands[i], true);
  --node->use_count;
  if (--node->ref_count > 0)
    return;
  switch (node->opcode) {
  case 14:
  case 15:
    // Two such nodes can point at each other through `next`. The partner's link is cleared so that
    // it does not point at freed memory; the calls below do the same through `prev`.
    if (node->next != nullptr && (node->next->opcode == 14 || node->next->opcode == 15) &&
        node->next->next == node)
      node->next->next = nullptr;
    break;
  case 39:
  case 41:
  case 128:
    if (node->prev != nullptr && node->prev->prev == node)
      node->prev->prev = nullptr;
    break;
  case 118:
    if (node->attach_kind == ATTACH_CASE_LIST) {
      for (auto *c = static_cast<CaseRecord *>(node->attach); c != nullptr;) {
        CaseRecord *next = c->link;
        pool_class_free(case_class(), c);
        c = next;
      }
      node->attach = nullptr;
    }
    break;
  default:
    break;
  }
  if (node->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(node->attach);
    list_free_chain(&list);
    node->attach = nullptr;
  }
  if (node->extra != nullptr) {
    pool_class_free(extra_class(), node->extra);
    node->extra = nullptr;
  }
  if (!il_node_is_heap(node)) {
    node->opcode = 0;
    pool_class_free(il_small_node_class(), node);
  } else {
    std::free(node);
  }
}

IlNode *il_last_stmt(IlNode *first) { return first ? first->prev : nullptr; }

void il_append_stmt(IlNode **first, IlNode *stmt) {
  // A statement is appended alone: whatever followed it before is cut off.
  stmt->next = nullptr;
  if (*first == nullptr) {
    stmt->prev = stmt;
    *first = stmt;
    return;
  }
  IlNode *last = (*first)->prev;
  last->next = stmt;
  stmt->prev = last;
  (*first)->prev = stmt;
}

IlNode *il_insert_after(IlNode *node, IlNode *existing) {
  node->next = existing->next;
  node->prev = existing;
  if (existing->next != nullptr) {
    existing->next->prev = node;
  } else {
    // `existing` was the last statement: the first statement names the new one.
    IlNode *first = existing;
    // Walks back to the first statement, recognised because its `prev` is the last one, whose
    // `next` is null. A single statement stops at once.
    while (first->prev->next == first)
      first = first->prev;
    first->prev = node;
  }
  existing->next = node;
  return node;
}

// Returns the old `prev` of `existing`. If `existing` was first, that is the last statement rather
// than a predecessor, and the caller must make `node` the block's first statement.
IlNode *il_insert_before(IlNode *node, IlNode *existing) {
  IlNode *before = existing->prev;
  node->next = existing;
  if (before->next == existing) {
    before->next = node;
    node->prev = before;
  } else {
    // `existing` was the first statement; the caller updates the block.
    node->prev = before; // the last statement
  }
  existing->prev = node;
  return before;
}

IlNode *il_unlink_stmt(IlNode *stmt, IlBlock *first_block) {
  IlNode *prev = stmt->prev;
  IlNode *next = stmt->next;
  bool was_first = prev->next != stmt;
  if (was_first) {
    // A statement does not name its block, so the owner is searched for from `first_block`,
    // through a ring or an open list. It is needed only when a first statement is removed.
    for (IlBlock *b = first_block; b != nullptr; b = b->next) {
      if (b->first == stmt) {
        b->first = next;
        break;
      }
      if (b->next == first_block)
        break;
    }
    if (next != nullptr)
      next->prev = prev; // the last statement
  } else {
    prev->next = next;
    if (next != nullptr) {
      next->prev = prev;
    } else {
      IlNode *first = prev;
      // The first statement's `prev` still names the removed statement here, whose `next` is null,
      // so the walk stops there. Removing B from A, B leaves A naming itself as last.
      while (first->prev->next == first)
        first = first->prev;
      first->prev = prev;
    }
  }
  stmt->next = stmt->prev = nullptr;
  return stmt;
}

IlNode *il_first_real_stmt(IlNode *first) {
  for (IlNode *s = first; s != nullptr; s = s->next)
    if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT))
      return s;
  return nullptr;
}

void il_reset() { g_small = g_block = g_extra = g_case = nullptr; }
