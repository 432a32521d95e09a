// Statement tests shared by the control-flow rules and the clean-up.
#pragma once

#include "il/il.h"
#include "symbols/symbol.h"

inline bool flow_is_transparent(const IlNode *s) {
  return il_attr_table[s->opcode].attributes & IL_TRANSPARENT;
}

inline bool flow_no_fallthrough(const IlNode *s) {
  return il_attr_table[s->opcode].attributes & IL_NO_FALLTHROUGH;
}

// The last statement of a block that is not transparent, or null.
inline IlNode *flow_last_real(const IlBlock *block) {
  if (block == nullptr || block->first == nullptr)
    return nullptr;
  for (IlNode *s = block->first->prev;; s = s->prev) {
    if (!flow_is_transparent(s))
      return s;
    if (s == block->first)
      return nullptr;
  }
}

// True when a node of the tree `n` names `label`: a branch, a switch case,
// its address, or the label statement itself.
inline bool flow_names_label(const IlNode *n, const IlSymbol *label) {
  if (n == nullptr)
    return false;
  if (n->symbol == label || (n->opcode == 78 && (n->link == label || n->result == label)))
    return true;
  if (n->attach_kind == ATTACH_CASE_LIST)
    for (auto *k = static_cast<const CaseRecord *>(n->attach); k != nullptr; k = k->link)
      if (k->label == label)
        return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (flow_names_label(n->operands[i], label))
      return true;
  return false;
}

// Links `nb` into the chain right after `after`; the previous link of the
// chain's `first` block names the last block.
inline void flow_link_block_after(IlBlock *after, IlBlock *nb, IlBlock *first) {
  nb->prev = after;
  nb->next = after->next;
  if (after->next != nullptr)
    after->next->prev = nb;
  else
    first->prev = nb;
  after->next = nb;
}

inline uint32_t flow_label_flags(const IlSymbol *label) {
  LabelExt *l = label != nullptr ? label->label() : nullptr;
  return l != nullptr ? l->label_flags : 0;
}
