// The replacement list of replaced shared nodes.
#include "il/lli.h"

#include "il/il.h"
#include "opt/lists.h"

// Maps each replaced shared node to its replacement through cells keyed by the old node's address,
// so that parents still pointing at the old node can pick up the new one later.
LinkCell *lli_replacements = nullptr;

void lli_record_replacement(IlNode *old_node, IlNode *replacement) {
  LinkCell *cell = dlist_prepend(replacement, &lli_replacements);
  cell->key = reinterpret_cast<uintptr_t>(old_node);
  il_release_node(old_node, false);
  old_node->pass_stamp = -1;
}

IlNode *lli_lookup_replacement(IlNode *node) {
  LinkCell *cell = dlist_find_key(reinterpret_cast<uintptr_t>(node), lli_replacements);
  if (cell == nullptr)
    return node;
  auto *r = static_cast<IlNode *>(cell->value);
  // With one use left no other parent will ask, so the cell goes too.
  if (node->use_count == 1) {
    node->link = nullptr;
    dlist_remove(cell, &lli_replacements);
  }
  il_release_node(node, false);
  return r;
}

bool lli_is_replacement(const IlNode *node) {
  for (LinkCell *c = lli_replacements; c != nullptr; c = c->next)
    if (c->value == node)
      return true;
  return false;
}

void lli_reset() { lli_replacements = nullptr; }
