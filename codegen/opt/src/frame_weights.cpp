// Use weights of the frame items: how much each automatic item of the
// procedure is used, for the level-3 frame layout (most used nearest the
// frame base, unused items dropped) and for keeping items in registers.
#include "opt/driver.h"

#include "il/il.h"
#include "opt/tree_utils.h"
#include "symbols/symbol.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

// A use inside a loop counts eight times a use outside it, per level of
// nesting, up to four levels.
int32_t use_weight_at(int16_t loop_depth) {
  int depth = loop_depth < 0 ? 0 : loop_depth > 4 ? 4 : loop_depth;
  return 1 << (3 * depth);
}

void weigh_tree(IlNode *n, const IlSymbol *proc, int32_t weight, IlNodeSet &seen) {
  if (n == nullptr || !seen.insert(n))
    return;
  IlSymbol *s = n->symbol;
  if (s != nullptr && s->storage_class == 1 && s->automatic() != nullptr && s->parent == proc)
    s->automatic()->use_weight += weight;
  for (int i = 0; i < n->operand_count; ++i)
    weigh_tree(n->operands[i], proc, weight, seen);
}

// The loop nesting of each block: the blocks from a label to a later jump
// back to it form a loop (nested ones add up); a depth the W-code gave is
// kept when it is deeper.
std::vector<int16_t> loop_depths(const std::vector<IlBlock *> &blocks) {
  // One sweep: a block's labels are entered before its jumps are looked at,
  // so a jump finds every label of its own and the earlier blocks.
  std::unordered_map<const IlSymbol *, std::size_t> label_block;
  std::vector<int16_t> depth(blocks.size(), 0);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (IlNode *s = blocks[i]->first; s != nullptr; s = s->next)
      if (s->opcode == 33 && s->symbol != nullptr)
        label_block.emplace(s->symbol, i);
    for (IlNode *s = blocks[i]->first; s != nullptr; s = s->next) {
      if ((s->opcode != 8 && s->opcode != 9 && s->opcode != 10) || s->symbol == nullptr)
        continue;
      auto target = label_block.find(s->symbol);
      if (target == label_block.end() || target->second > i)
        continue;
      for (std::size_t k = target->second; k <= i; ++k)
        ++depth[k];
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i]->loop_depth > depth[i])
      depth[i] = blocks[i]->loop_depth;
  return depth;
}

} // namespace

void opt_weigh_frame_items(IlBlock *first, const IlSymbol *proc) {
  if (first == nullptr || proc == nullptr)
    return;
  ProcExt *p = const_cast<IlSymbol *>(proc)->proc();
  if (p == nullptr)
    return;
  // Counted afresh: a procedure built again after inlining starts over.
  for (IlSymbol *s = p->autos; s != nullptr;
       s = s->automatic() ? s->automatic()->next_auto : nullptr)
    if (s->automatic() != nullptr)
      s->automatic()->use_weight = 0;
  for (IlSymbol *s = p->locals; s != nullptr; s = s->next_local)
    if (s->storage_class == 1 && s->automatic() != nullptr)
      s->automatic()->use_weight = 0;
  std::vector<IlBlock *> blocks;
  for (IlBlock *b = first; b != nullptr; b = b == first->prev ? nullptr : b->next)
    blocks.push_back(b);
  std::vector<int16_t> depth = loop_depths(blocks);
  IlNodeSet seen; // a shared subtree is one use
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (IlNode *stmt = blocks[i]->first; stmt != nullptr; stmt = stmt->next) {
      il_prefetch_ahead(stmt);
      weigh_tree(stmt, proc, use_weight_at(depth[i]), seen);
    }
}
