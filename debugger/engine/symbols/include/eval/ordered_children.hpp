// The children of a tree node kept in ascending order of their index among
// their siblings; children with equal indexes keep their order of insertion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// NODE answers its index through sibling_index().
template <class Node> class Ordered_Children {
public:
  Ordered_Children() = default;
  Ordered_Children(const Ordered_Children &) = delete;
  Ordered_Children &operator=(const Ordered_Children &) = delete;
  ~Ordered_Children() { clear(); }

  uint32_t count() const { return static_cast<uint32_t>(nodes_.size()); }
  Node *first() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }
  Node *last() const { return nodes_.empty() ? nullptr : nodes_.back().get(); }

  // Places the child after every child whose index is not above its own.
  Node *insert(std::unique_ptr<Node> child) {
    uint32_t index = child->sibling_index();
    auto at = std::upper_bound(nodes_.begin(), nodes_.end(), index,
                               [](uint32_t key, const std::unique_ptr<Node> &node) {
                                 return key < node->sibling_index();
                               });
    return nodes_.insert(at, std::move(child))->get();
  }

  // The first child with the index, or null.
  Node *find(uint32_t index) const {
    auto at = lower(index);
    return at != nodes_.end() && (*at)->sibling_index() == index ? at->get() : nullptr;
  }

  Node *next(const Node *child) const {
    auto at = position(child);
    return at == nodes_.end() || at + 1 == nodes_.end() ? nullptr : (at + 1)->get();
  }
  Node *previous(const Node *child) const {
    auto at = position(child);
    return at == nodes_.end() || at == nodes_.begin() ? nullptr : (at - 1)->get();
  }

  // Takes the child out of the list; null when it is not there.
  std::unique_ptr<Node> take(const Node *child) {
    auto found = position(child);
    if (found == nodes_.end())
      return nullptr;
    auto at = nodes_.begin() + (found - nodes_.cbegin());
    std::unique_ptr<Node> taken = std::move(*at);
    nodes_.erase(at);
    return taken;
  }

  // Destroys the children from the first to the last.
  void clear() {
    std::vector<std::unique_ptr<Node>> gone;
    gone.swap(nodes_);
    for (std::unique_ptr<Node> &node : gone)
      node.reset();
  }

private:
  using Iterator = typename std::vector<std::unique_ptr<Node>>::const_iterator;

  Iterator lower(uint32_t index) const {
    return std::lower_bound(nodes_.begin(), nodes_.end(), index,
                            [](const std::unique_ptr<Node> &node, uint32_t key) {
                              return node->sibling_index() < key;
                            });
  }
  Iterator position(const Node *child) const {
    if (child == nullptr)
      return nodes_.end();
    for (auto at = lower(child->sibling_index());
         at != nodes_.end() && (*at)->sibling_index() == child->sibling_index(); ++at)
      if (at->get() == child)
        return at;
    return nodes_.end();
  }

  std::vector<std::unique_ptr<Node>> nodes_;
};
