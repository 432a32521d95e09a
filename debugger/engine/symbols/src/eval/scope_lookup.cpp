/*
 * Finds the scope that best fits a module address. It first descends from the top scope through
 * children that contain the address; if no direct child does, it takes the nearest child in the
 * same segment and searches below that, so the result may be a scope that does not contain the
 * address.
 */
#include "eval/scope_node.hpp"
#include "idsl/module_address.hpp"
#include "readers/debug_module.hpp"

namespace {

// Walks the nodes below NODE; each one that holds the address becomes the
// candidate, and the walk goes on inside it.
Scope_Node *innermost_below(Scope_Node *node, Scope_Node *candidate, uint32_t segment,
                            uint32_t offset) {
  // The next sibling of the node or of its closest ancestor that has one marks where tree order
  // leaves the subtree.
  Scope_Node *end = nullptr;
  for (Scope_Node *up = node; up != nullptr && end == nullptr; up = up->parent())
    end = up->next_sibling();
  Scope_Node *walk = node->first_child();
  bool hit = false;
  while (walk != nullptr && walk != end) {
    if (walk->contains(segment, offset)) {
      candidate = walk;
      hit = true;
      walk = walk->first_child();
      continue;
    }
    // Until the first hit the walk visits nested nodes too; afterwards only siblings inside the
    // last hit can narrow the result.
    walk = hit ? walk->next_sibling() : walk->next_in_tree();
  }
  return candidate;
}

} // namespace

Scope_Node *scope_at_address(const IString &image_name, Scope_Node *top, Debug_Module *unit,
                             const Module_Address &address) {
  if (image_name != address.module_name() || unit == nullptr || top == nullptr)
    return nullptr;
  uint32_t segment = address.section();
  uint32_t offset = address.offset().low_word();
  if (unit->find_range(segment, offset) == nullptr)
    return nullptr;

  Scope_Node *candidate = top;
  for (Scope_Node *child = candidate->first_child(); child != nullptr;) {
    if (!child->contains(segment, offset)) {
      child = child->next_sibling();
      continue;
    }
    candidate = child;
    child = child->first_child();
  }
  if (candidate != top)
    return candidate;

  // With children starting at 100 and 300, offset 250 picks the one at 100 and offset 50, having
  // none before it, also picks 100.
  Scope_Node *before = nullptr;
  Scope_Node *after = nullptr;
  for (Scope_Node *child = top->first_child(); child != nullptr; child = child->next_sibling()) {
    if (child->segment() != segment)
      continue;
    if (child->start() <= offset && (before == nullptr || child->start() >= before->start()))
      before = child;
    if (child->start() >= offset && (after == nullptr || child->start() < after->start()))
      after = child;
  }
  if (before != nullptr)
    return innermost_below(before, before, segment, offset);
  if (after != nullptr)
    return innermost_below(after, after, segment, offset);
  return innermost_below(top, top, segment, offset);
}
