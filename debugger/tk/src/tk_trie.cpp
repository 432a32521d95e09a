// 16-way trie keyed by non-negative 32-bit ids, four bits a level.
#include "tk_private.hpp"

#include <cstdlib>

struct tk_trie {
  int level; // 1 to 8
  void *slots[16];
};

namespace {

constexpr int last_level = 8;

unsigned slot_of(int level, uint32_t key) { return (key >> (28 - 4 * (level - 1))) & 0xF; }

tk_trie *new_node(int level) {
  auto *node = static_cast<tk_trie *>(std::calloc(1, sizeof(tk_trie)));
  if (node != nullptr)
    node->level = level;
  return node;
}

bool empty(const tk_trie *node) {
  for (void *slot : node->slots)
    if (slot != nullptr)
      return false;
  return true;
}

// The node of LEVEL on KEY's path, or null when the path stops earlier.
tk_trie *node_at(tk_trie *root, uint32_t key, int level) {
  tk_trie *node = root;
  while (node != nullptr && node->level < level)
    node = static_cast<tk_trie *>(node->slots[slot_of(node->level, key)]);
  return node;
}

} // namespace

tk_trie *create_trie() {
  tk_trie *root = new_node(1);
  if (root == nullptr)
    tk_trace(nullptr, 1, "create_trie 1");
  return root;
}

uint16_t add_trie(tk_trie *root, void *record, int32_t key) {
  if (root == nullptr || record == nullptr || key < 0)
    return 99;
  const auto id = static_cast<uint32_t>(key);
  tk_trie *node = root;
  while (node->level < last_level) {
    void *&slot = node->slots[slot_of(node->level, id)];
    if (slot == nullptr) {
      slot = new_node(node->level + 1);
      if (slot == nullptr)
        return 1;
    }
    node = static_cast<tk_trie *>(slot);
  }
  node->slots[slot_of(last_level, id)] = record;
  return 0;
}

void *retrieve_trie(tk_trie *root, int32_t key) {
  if (root == nullptr || key < 0) {
    tk_trace(nullptr, 99, "retrieve_trie 1");
    return nullptr;
  }
  const auto id = static_cast<uint32_t>(key);
  tk_trie *leaf = node_at(root, id, last_level);
  return leaf != nullptr ? leaf->slots[slot_of(last_level, id)] : nullptr;
}

uint16_t delete_trie_entry(tk_trie *root, int32_t key) {
  if (root == nullptr || key < 0)
    return 99;
  const auto id = static_cast<uint32_t>(key);
  tk_trie *leaf = node_at(root, id, last_level);
  if (leaf == nullptr || leaf->slots[slot_of(last_level, id)] == nullptr)
    return 230;
  leaf->slots[slot_of(last_level, id)] = nullptr;
  tk_trie *node = leaf;
  while (node != root && empty(node)) {
    tk_trie *parent = node_at(root, id, node->level - 1);
    std::free(node);
    parent->slots[slot_of(parent->level, id)] = nullptr;
    node = parent;
  }
  return 0;
}

void free_trie(tk_trie *root) {
  if (root == nullptr)
    return;
  if (root->level < last_level)
    for (void *slot : root->slots)
      free_trie(static_cast<tk_trie *>(slot));
  std::free(root);
}

size_t trie_node_count(const tk_trie *root) {
  if (root == nullptr)
    return 0;
  size_t count = 1;
  if (root->level < last_level)
    for (void *slot : root->slots)
      count += trie_node_count(static_cast<const tk_trie *>(slot));
  return count;
}

void for_each_trie_record(tk_trie *root, void (*visit)(void *record, void *context),
                          void *context) {
  if (root == nullptr)
    return;
  for (void *slot : root->slots) {
    if (slot == nullptr)
      continue;
    if (root->level == last_level)
      visit(slot, context);
    else
      for_each_trie_record(static_cast<tk_trie *>(slot), visit, context);
  }
}
