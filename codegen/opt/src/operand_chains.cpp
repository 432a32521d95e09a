// Chains of one associative operator: their leaves gathered into an operand
// array, sorted canonically or by use count, and written back.
#include "opt/rules.h"

#include "il/il.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <cstddef>
#include <vector>

namespace {

// Flattens a tree of one two-operand operator into a flat list of leaves, permutes the list, and
// stores it back into the same tree positions, so the tree keeps its shape and only its leaves
// trade places. Collecting fills two parallel vectors, one with the leaves and one with the
// operand slots they came from. Both sorts permute the leaves alone and then pour them into the
// slots in collection order. The vectors are shared by all calls, so a returned array holds good
// only until the next collect or free.
struct Slot {
  IlNode *holder;
  uint16_t index;
};

std::vector<OperandEntry> g_entries;
std::vector<Slot> g_slots;

// Ranks a leaf for the canonical order, lowest first. An integer conversion directly over opcode
// 30 or 29 is ranked as the node below it, with `through` set so that the comparison looks below
// it too.
uint8_t kind_of(IlNode *leaf, uint8_t *through, IlNode **inner) {
  *through = 0;
  *inner = leaf;
  if (leaf->opcode == 65 && opt_is_int_type(leaf->data_type) && leaf->operand_count > 0 &&
      (leaf->operands[0]->opcode == 30 || leaf->operands[0]->opcode == 29) &&
      opt_is_int_type(leaf->operands[0]->data_type)) {
    *through = 1;
    *inner = leaf->operands[0];
  }
  switch ((*inner)->opcode) {
  case 39:
  case 41:
    return 0;
  case 6:
    return 2;
  case 30:
    return 3;
  case 29:
    return 4;
  case 27:
    return 5;
  default:
    return 1;
  }
}

void add_entry(IlNode *holder, uint16_t index) {
  IlNode *leaf = holder->operands[index];
  OperandEntry e{leaf, holder, index, 0, 0};
  IlNode *inner = nullptr;
  e.kind = kind_of(leaf, &e.through, &inner);
  g_entries.push_back(e);
  g_slots.push_back({holder, index});
}

// An inner node with a second user must stay a leaf: moving operands in or out of it would change
// the value its other user reads.
bool chain_inner(const IlNode *n, uint8_t opcode) {
  return n->opcode == opcode && n->use_count == 1 && n->operand_count == 2 && opt_state.level >= 2;
}

void collect(IlNode *node, int depth) {
  if (static_cast<std::size_t>(depth) + 52 > g_entries.capacity())
    g_entries.reserve(static_cast<std::size_t>(depth) + 52);
  // Operand 0 is exhausted before operand 1, so (a op b) op c yields a, b, c.
  for (uint16_t i = 0; i < 2; ++i) {
    IlNode *op = node->operands[i];
    if (chain_inner(op, node->opcode))
      collect(op, depth + 1);
    else
      add_entry(node, i);
  }
}

uint32_t sym_key(const IlSymbol *s) { return s != nullptr ? s->number : 0; }

// Compares two leaves of one kind; negative when a goes first.
int compare_leaves(const OperandEntry &x, const OperandEntry &y) {
  if (x.kind != y.kind)
    return x.kind < y.kind ? -1 : 1;
  const IlNode *a = x.through ? x.leaf->operands[0] : x.leaf;
  const IlNode *b = y.through ? y.leaf->operands[0] : y.leaf;
  auto cmp = [](auto p, auto q) { return p < q ? -1 : (q < p ? 1 : 0); };
  switch (x.kind) {
  case 0:
    return cmp(sym_key(a->symbol), sym_key(b->symbol));
  case 1:
    return cmp(a->opcode, b->opcode);
  case 2: {
    const IlNode *pa = a->operands[0];
    const IlNode *pb = b->operands[0];
    if (int c = cmp(sym_key(pa->symbol), sym_key(pb->symbol)))
      return c;
    if (int c = cmp(pa->value2, pb->value2))
      return c;
    // Offsets compare only over the very same base node; otherwise the two tie.
    if (pa->opcode == 5 && pb->opcode == 5 && pa->operands[0] == pb->operands[0])
      return cmp(pa->value1, pb->value1);
    return 0;
  }
  case 3:
  case 4:
    if (int c = cmp(sym_key(a->symbol), sym_key(b->symbol)))
      return c;
    return cmp(a->value2, b->value2);
  default:
    // Compared unsigned, so a constant with `value2` of -1 sorts after one with 0.
    if (int c = cmp(static_cast<uint32_t>(a->value2), static_cast<uint32_t>(b->value2)))
      return c;
    return cmp(static_cast<uint32_t>(a->value1), static_cast<uint32_t>(b->value1));
  }
}

template <typename Less> void shell_sort(OperandEntry *a, int n, Less less) {
  // Five entries take gaps 2 and 1; none or one gives gap 0 and no pass. Equal entries may swap
  // order at the wider gaps.
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int i = gap; i < n; ++i) {
      OperandEntry t = a[i];
      int j = i;
      for (; j >= gap && less(t, a[j - gap]); j -= gap)
        a[j] = a[j - gap];
      a[j] = t;
    }
}

void write_back(OperandEntry *array, int count) {
  // `count` must be that of the latest collect, as slot i receives entry i. Each entry's holder
  // and index are refreshed because sorting carried the old ones along.
  for (int i = count - 1; i >= 0; --i) {
    Slot s = g_slots[static_cast<std::size_t>(i)];
    s.holder->operands[s.index] = array[i].leaf;
    array[i].holder = s.holder;
    array[i].index = s.index;
  }
  for (int i = 0; i < count; ++i)
    il_compute_height(g_slots[static_cast<std::size_t>(i)].holder);
}

} // namespace

int opnd_chain_collect(OperandEntry **array, IlNode *node, int depth, bool force) {
  g_entries.clear();
  g_slots.clear();
  if (g_entries.capacity() < 50)
    g_entries.reserve(50);
  if (node->operand_count == 2) {
    // Without `force`, a root used more than once gives just its two direct operands.
    if (force || node->use_count <= 1) {
      collect(node, depth);
    } else {
      add_entry(node, 0);
      add_entry(node, 1);
    }
  }
  *array = g_entries.data();
  return static_cast<int>(g_entries.size());
}

void opnd_chain_sort_canonical(OperandEntry *array, int count) {
  shell_sort(array, count,
             [](const OperandEntry &x, const OperandEntry &y) { return compare_leaves(x, y) < 0; });
  write_back(array, count);
}

OperandEntry *opnd_chain_reorder(IlNode *node, int *count) {
  OperandEntry *array = nullptr;
  int n = opnd_chain_collect(&array, node, 0, false);
  // These leaves keep their positions; the rest are sorted among the remaining ones, so use counts
  // 1, 3, 2 become 3, 2, 1 around them.
  auto fixed = [](const OperandEntry &e) {
    return e.kind == 0 || ((e.kind == 4 || e.kind == 5) && e.index == 0);
  };
  std::vector<int> movable;
  std::vector<OperandEntry> values;
  for (int i = 0; i < n; ++i)
    if (!fixed(array[i])) {
      movable.push_back(i);
      values.push_back(array[i]);
    }
  shell_sort(values.data(), static_cast<int>(values.size()),
             [](const OperandEntry &x, const OperandEntry &y) {
               return x.leaf->use_count > y.leaf->use_count;
             });
  for (std::size_t i = 0; i < movable.size(); ++i)
    array[movable[i]] = values[i];
  write_back(array, n);
  *count = n;
  return array;
}

void opnd_chain_free() {
  // Assigning new vectors gives the storage back, which clear() would keep.
  g_entries = std::vector<OperandEntry>{};
  g_slots = std::vector<Slot>{};
}
