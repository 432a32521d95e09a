/*
 * Links symbol records into two structures: a doubly linked chain of public symbols, and a tree of
 * reader symbols whose children are read when first asked for. The attach functions build the tree
 * and silently refuse a link that is already taken. Chains are freed from their head.
 */
#include "readers/symbol_node.hpp"

#include "readers/debug_reader.hpp"

#include <vector>

Symbol_Node::~Symbol_Node() = default;

Public_Symbol_Node::Public_Symbol_Node(const Public_Symbol_Record &record)
    : record_(std::make_unique<Public_Symbol_Record>(record)) {}

Public_Symbol_Node::~Public_Symbol_Node() = default;

// Neither node may be null, and earlier links of the two are overwritten without a check.
void Public_Symbol_Node::link(Public_Symbol_Node *previous, Public_Symbol_Node *next) {
  previous->next_ = next;
  next->previous_ = previous;
}

void Public_Symbol_Node::free_chain(Public_Symbol_Node *first) {
  while (first != nullptr) {
    std::unique_ptr<Public_Symbol_Node> node(first);
    // The next pointer is read before node goes out of scope and deletes its target.
    first = first->next_;
  }
}

Reader_Symbol_Node::Reader_Symbol_Node(uint32_t record_size, Debug_Reader *owner, uint32_t position)
    : owner_(owner), position_(position), record_(std::make_unique<std::byte[]>(record_size)) {}

Reader_Symbol_Node::~Reader_Symbol_Node() = default;

Symbol_Node *Reader_Symbol_Node::first_child() {
  // A null result is not remembered, so a node without children asks the reader again each time.
  if (first_child_ == nullptr && owner_ != nullptr)
    first_child_ = owner_->read_symbols(this, position_);
  return first_child_;
}

// Walks parents before children: for A with child A1, followed by sibling B, the order is A, A1,
// B. After a leaf it climbs to the nearest node with a next sibling, and null ends the walk.
Symbol_Node *Reader_Symbol_Node::next_in_walk() {
  if (Symbol_Node *child = first_child())
    return child;
  for (Reader_Symbol_Node *node = this; node != nullptr; node = node->parent_)
    if (node->next_sibling_ != nullptr)
      return node->next_sibling_;
  return nullptr;
}

void Reader_Symbol_Node::attach_first_child(Reader_Symbol_Node *parent, Reader_Symbol_Node *child) {
  if (parent == nullptr || child == nullptr || parent->first_child_ != nullptr ||
      child->parent_ != nullptr)
    return;
  parent->first_child_ = child;
  child->parent_ = parent;
}

void Reader_Symbol_Node::attach_next_sibling(Reader_Symbol_Node *node, Reader_Symbol_Node *next) {
  if (node == nullptr || next == nullptr || node->next_sibling_ != nullptr ||
      next->previous_sibling_ != nullptr || next->parent_ != nullptr)
    return;
  node->next_sibling_ = next;
  next->previous_sibling_ = node;
  // The parent is taken over at this moment, so a first child must be attached to its parent
  // before siblings are added to it.
  next->parent_ = node->parent_;
}

void Reader_Symbol_Node::free_chain(Reader_Symbol_Node *node) {
  if (node == nullptr || node->previous_sibling_ != nullptr)
    return;
  // Iterative, so a deep or long tree cannot exhaust the stack.
  std::vector<Reader_Symbol_Node *> chains{node};
  while (!chains.empty()) {
    Reader_Symbol_Node *current = chains.back();
    chains.pop_back();
    while (current != nullptr) {
      // The children are noted before the node is deleted, as they could not be reached
      // afterwards.
      if (current->first_child_ != nullptr)
        chains.push_back(current->first_child_);
      std::unique_ptr<Reader_Symbol_Node> doomed(current);
      current = current->next_sibling_;
    }
  }
}

// Takes only a root at the head of its chain; siblings that follow it are freed as well.
void Reader_Symbol_Node::free_tree(Reader_Symbol_Node *node) {
  if (node == nullptr || node->previous_sibling_ != nullptr || node->parent_ != nullptr)
    return;
  free_chain(node);
}
