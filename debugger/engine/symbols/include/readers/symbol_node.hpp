// Nodes through which decoded symbol records are walked.
#pragma once

#include "readers/debug_records.hpp"

#include <cstdint>
#include <memory>

class Debug_Reader;

class Symbol_Node {
public:
  Symbol_Node() = default;
  Symbol_Node(const Symbol_Node &) = delete;
  Symbol_Node &operator=(const Symbol_Node &) = delete;
  virtual ~Symbol_Node();

  virtual Symbol_Node *first_child() = 0;
  // The next node of a pre-order walk of the whole tree.
  virtual Symbol_Node *next_in_walk() = 0;
  virtual Symbol_Node *next_sibling() = 0;
  virtual Symbol_Node *parent() = 0;
  virtual Symbol_Node *previous_sibling() = 0;
  // The record; its first word is its kind.
  virtual void *record() = 0;
};

// One public of a debug module, in a flat chain that the module owns.
class Public_Symbol_Node : public Symbol_Node {
public:
  explicit Public_Symbol_Node(const Public_Symbol_Record &record);
  ~Public_Symbol_Node() override;

  Symbol_Node *first_child() override { return nullptr; }
  Symbol_Node *next_in_walk() override { return next_; }
  Symbol_Node *next_sibling() override { return next_; }
  Symbol_Node *parent() override { return nullptr; }
  Symbol_Node *previous_sibling() override { return previous_; }
  void *record() override { return record_.get(); }

  // Links previous -> next.
  static void link(Public_Symbol_Node *previous, Public_Symbol_Node *next);
  // Frees the chain that starts at the node.
  static void free_chain(Public_Symbol_Node *first);

private:
  Public_Symbol_Node *next_ = nullptr;
  Public_Symbol_Node *previous_ = nullptr;
  std::unique_ptr<Public_Symbol_Record> record_;
};

// A node of a reader's symbol tree; its children are read when first asked for.
class Reader_Symbol_Node : public Symbol_Node {
public:
  // A zero-filled record block of the given size.
  Reader_Symbol_Node(uint32_t record_size, Debug_Reader *owner, uint32_t position);
  ~Reader_Symbol_Node() override;

  Symbol_Node *first_child() override;
  Symbol_Node *next_in_walk() override;
  Symbol_Node *next_sibling() override { return next_sibling_; }
  Symbol_Node *parent() override { return parent_; }
  Symbol_Node *previous_sibling() override { return previous_sibling_; }
  void *record() override { return record_.get(); }
  uint32_t position() const { return position_; }

  // Only when the parent has no first child and the child no parent.
  static void attach_first_child(Reader_Symbol_Node *parent, Reader_Symbol_Node *child);
  // Only when the node has no next sibling and the next node neither a
  // previous sibling nor a parent; the next node gets the node's parent.
  static void attach_next_sibling(Reader_Symbol_Node *node, Reader_Symbol_Node *next);
  // Frees a chain of siblings with all their children; only from its first node.
  static void free_chain(Reader_Symbol_Node *node);
  // Frees a whole tree; only from a root.
  static void free_tree(Reader_Symbol_Node *node);

private:
  Reader_Symbol_Node *parent_ = nullptr;
  Reader_Symbol_Node *first_child_ = nullptr;
  Reader_Symbol_Node *next_sibling_ = nullptr;
  Reader_Symbol_Node *previous_sibling_ = nullptr;
  Debug_Reader *owner_;
  uint32_t position_;
  std::unique_ptr<std::byte[]> record_;
};
