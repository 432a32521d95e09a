// Value trees as the engine writes them: node records in pre-order, each
// 40-byte header followed by its value record, the texts at the end.
#pragma once

#include "tk_test_support.hpp"

#include <functional>

namespace tk_test {

using Value_Writer = std::function<void(struct Tree_Writer &)>;

struct Tree_Node {
  uint32_t id;
  uint16_t item;
  int16_t count;
  Value_Writer value;
  std::vector<Tree_Node> children{};
};

struct Tree_Writer {
  Packet &p;
  std::vector<std::pair<size_t, std::string>> texts{};

  void text(std::optional<std::string> t) {
    if (t)
      texts.emplace_back(p.size(), *t);
    p.u32(0);
  }
  uint32_t node(const Tree_Node &n, uint32_t parent) {
    const uint32_t at = p.size();
    p.u32(n.id).u16(0).u16(n.item).u16(uint16_t(n.count)).u16(0).u32(parent);
    for (int i = 0; i < 6; ++i)
      p.u32(0);
    if (n.value) {
      p.set_u32(at + 36, p.size());
      n.value(*this);
    }
    uint32_t previous = 0;
    for (const Tree_Node &child : n.children) {
      const uint32_t c = node(child, at);
      p.set_u32(previous == 0 ? at + 16 : previous + 28, c);
      previous = c;
    }
    return at;
  }
  void finish() {
    for (const auto &[slot, t] : texts) {
      p.set_u32(slot, p.size());
      p.text(t);
    }
    texts.clear();
  }
};

} // namespace tk_test
