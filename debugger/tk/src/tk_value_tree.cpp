// The value trees of monitors and class details: decoding the engine's node
// records, the host-order counted texts they hold, and the shared text buffer.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t node_record_size = 40;

char shared_text[4096];

void value_free(tk_node_value *value) {
  if (value == nullptr)
    return;
  for (tk_counted_text *text : {value->name, value->type_name, value->value, value->third})
    std::free(text);
  std::free(value);
}

// The representations of kinds 3, 5 and 8: a count at AT, the numbers after it.
tk_node_value *with_reps(Wire_Reader &packet, uint32_t at, uint16_t kind) {
  const uint16_t n = packet.u16(at + 2);
  if (!packet.ok() || !packet.fits(uint64_t(at) + 4, uint64_t(n) * 2))
    return packet.fail(), nullptr;
  auto *value = static_cast<tk_node_value *>(
      std::calloc(1, sizeof(tk_node_value) + sizeof(uint16_t) * (n == 0 ? 0 : n - 1)));
  if (value == nullptr)
    return nullptr;
  value->kind = kind;
  value->representation = packet.u16(at);
  value->rep_count = n;
  for (uint16_t i = 0; i < n; ++i)
    value->reps[i] = packet.u16(at + 4 + 2 * i);
  return value;
}

// Decodes the value record at AT: 0, 1 (memory), 21 (outside the packet) or
// 99 (a kind without a layout).
uint16_t decode_value(Wire_Reader &packet, uint32_t at, tk_node_value **out) {
  *out = nullptr;
  const uint16_t kind = packet.u16(at);
  if (!packet.ok())
    return 21;
  tk_node_value *value = nullptr;
  struct Text {
    tk_counted_text **slot;
    uint32_t offset;
  };
  std::vector<Text> texts;
  const auto text = [&](tk_counted_text *tk_node_value::*field, uint32_t offset) {
    texts.push_back({&(value->*field), packet.u32(at + offset)});
  };
  switch (kind) {
  case 3:
    value = with_reps(packet, at + 16, kind);
    if (value == nullptr)
      break;
    text(&tk_node_value::name, 4);
    text(&tk_node_value::type_name, 8);
    text(&tk_node_value::value, 12);
    break;
  case 5:
    value = with_reps(packet, at + 32, kind);
    if (value == nullptr)
      break;
    value->count = packet.u32(at + 4);
    value->lower_bound = packet.u32(at + 8);
    value->words[0] = packet.u32(at + 12);
    value->words[1] = packet.u32(at + 16);
    text(&tk_node_value::name, 20);
    text(&tk_node_value::type_name, 24);
    text(&tk_node_value::third, 28);
    break;
  case 8:
    value = with_reps(packet, at + 22, kind);
    if (value == nullptr)
      break;
    value->word = packet.u16(at + 4);
    text(&tk_node_value::name, 6);
    text(&tk_node_value::type_name, 10);
    text(&tk_node_value::third, 14);
    text(&tk_node_value::value, 18);
    break;
  default:
    if (kind != 4 && (kind < 11 || kind > 17))
      return 99;
    value = static_cast<tk_node_value *>(std::calloc(1, sizeof(tk_node_value)));
    if (value == nullptr)
      break;
    value->kind = kind;
    switch (kind) {
    case 4:
      value->count = packet.u32(at + 2);
      text(&tk_node_value::name, 6);
      text(&tk_node_value::type_name, 10);
      break;
    case 11:
      value->byte1 = packet.u8(at + 2);
      value->word = packet.u16(at + 3);
      value->count = packet.u32(at + 5);
      text(&tk_node_value::name, 9);
      text(&tk_node_value::type_name, 13);
      break;
    case 12:
      value->byte1 = packet.u8(at + 2);
      value->count = packet.u32(at + 3);
      text(&tk_node_value::name, 7);
      break;
    case 13:
      value->byte1 = packet.u8(at + 2);
      value->byte2 = packet.u8(at + 3);
      text(&tk_node_value::name, 4);
      break;
    case 14:
      value->byte1 = packet.u8(at + 2);
      value->byte2 = packet.u8(at + 3);
      text(&tk_node_value::type_name, 4);
      text(&tk_node_value::name, 8);
      break;
    case 15:
      text(&tk_node_value::name, 2);
      break;
    case 16:
      value->byte1 = packet.u8(at + 2);
      value->byte2 = packet.u8(at + 3);
      value->byte3 = packet.u8(at + 4);
      text(&tk_node_value::type_name, 5);
      text(&tk_node_value::name, 9);
      text(&tk_node_value::third, 13);
      break;
    default: // 17
      text(&tk_node_value::type_name, 2);
      text(&tk_node_value::name, 6);
      text(&tk_node_value::third, 10);
      break;
    }
  }
  if (value == nullptr)
    return packet.ok() ? 1 : 21;
  for (const Text &t : texts)
    if (!packet.ok() || !dup_counted_text(packet, t.offset, t.slot)) {
      const uint16_t rc = packet.ok() ? 1 : 21;
      value_free(value);
      return rc;
    }
  if (!packet.ok()) {
    value_free(value);
    return 21;
  }
  *out = value;
  return 0;
}

// Walks the packet's node records; a link that leaves the packet or comes
// back to a record already taken ends the walk.
class Tree_Walk {
public:
  Tree_Walk(tk_connection *context, Wire_Reader &packet) : context_(context), packet_(packet) {}

  uint16_t run(uint32_t root_offset, tk_tree_node **root) {
    uint16_t rc = make(root_offset, nullptr, nullptr, root);
    if (*root == nullptr)
      return rc;
    struct Level {
      tk_tree_node *node;
      uint32_t offset;
    };
    std::vector<Level> parents;
    tk_tree_node *current = *root;
    uint32_t offset = root_offset;
    while (rc == 0) {
      const uint32_t first = packet_.u32(offset + 16);
      if (first != 0) {
        parents.push_back({current, offset});
        tk_tree_node *child = nullptr;
        rc = make(first, current, nullptr, &child);
        if (child == nullptr)
          break;
        current->first = current->last = child;
        current = child;
        offset = first;
        continue;
      }
      uint32_t next = 0;
      while (current != *root && (next = packet_.u32(offset + 28)) == 0) {
        current = parents.back().node;
        offset = parents.back().offset;
        parents.pop_back();
      }
      if (current == *root)
        break;
      tk_tree_node *sibling = nullptr;
      rc = make(next, current->parent, current, &sibling);
      if (sibling == nullptr)
        break;
      current->next = sibling;
      current->parent->last = sibling;
      current = sibling;
      offset = next;
    }
    return rc;
  }

private:
  // A new node from the record at OFFSET; *NODE stays null when the record
  // cannot be taken. A value record that fails leaves the node without one.
  uint16_t make(uint32_t offset, tk_tree_node *parent, tk_tree_node *previous,
                tk_tree_node **node) {
    *node = nullptr;
    if (offset == 0 || !packet_.fits(offset, node_record_size) || !seen_.insert(offset).second)
      return tk_trace(context_, 21, "decode_value_tree 1");
    auto *n = static_cast<tk_tree_node *>(std::calloc(1, sizeof(tk_tree_node)));
    if (n == nullptr)
      return tk_trace(context_, 1, "decode_value_tree 2");
    n->id = packet_.u32(offset);
    n->word = packet_.u16(offset + 4);
    n->item_number = packet_.u16(offset + 6);
    n->child_count = static_cast<int16_t>(packet_.u16(offset + 8));
    n->parent = parent;
    n->previous = previous;
    *node = n;
    const uint32_t value_at = packet_.u32(offset + 36);
    if (value_at == 0)
      return 0;
    if (const uint16_t rc = decode_value(packet_, value_at, &n->value))
      return tk_trace(context_, rc, "decode_value_tree 3");
    return 0;
  }

  tk_connection *context_;
  Wire_Reader &packet_;
  std::unordered_set<uint32_t> seen_;
};

} // namespace

bool dup_counted_text(Wire_Reader &packet, uint32_t offset, tk_counted_text **out) {
  *out = nullptr;
  const auto text = packet.text(offset);
  if (!text)
    return false;
  if (text->empty())
    return true;
  auto *copy = static_cast<tk_counted_text *>(std::malloc(sizeof(tk_counted_text) + text->size()));
  if (copy == nullptr)
    return false;
  copy->length = static_cast<uint16_t>(text->size());
  std::memcpy(copy->bytes, text->data(), text->size());
  *out = copy;
  return true;
}

char *copy_counted_text(const tk_counted_text *text, char *buffer) {
  if (text == nullptr)
    return nullptr;
  const size_t n = text->length < 4095 ? text->length : 4095;
  std::memset(buffer, 0, 4096);
  std::memcpy(buffer, text->bytes, n);
  return buffer;
}

char *tk_shared_text(const tk_counted_text *text) { return copy_counted_text(text, shared_text); }

uint16_t decode_value_tree(tk_connection *context, Wire_Reader &packet, uint32_t root_offset,
                           tk_tree_node **root) {
  *root = nullptr;
  Tree_Walk walk(context, packet);
  return walk.run(root_offset, root);
}

tk_tree_node *next_node_preorder(tk_tree_node *node) {
  if (node->first != nullptr)
    return node->first;
  for (; node != nullptr; node = node->parent)
    if (node->next != nullptr)
      return node->next;
  return nullptr;
}

void free_value_tree(tk_tree_node *root) {
  // Children first, without recursion: unlink each leaf as it is reached.
  tk_tree_node *node = root;
  while (node != nullptr) {
    if (node->first != nullptr) {
      node = node->first;
      continue;
    }
    tk_tree_node *parent = node->parent;
    tk_tree_node *next = node->next;
    const bool last = node == root;
    value_free(node->value);
    std::free(node);
    if (last)
      break;
    if (next != nullptr) {
      parent->first = next;
      node = next;
    } else {
      parent->first = nullptr;
      node = parent;
    }
  }
}
