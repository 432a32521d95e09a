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

inline uint32_t flow_label_flags(const IlSymbol *label) {
  LabelExt *l = label != nullptr ? label->label() : nullptr;
  return l != nullptr ? l->label_flags : 0;
}
