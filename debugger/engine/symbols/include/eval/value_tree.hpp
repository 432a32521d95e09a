// The evaluator's tree of values for one monitored expression, with only
// what the engine's monitors and their change items use.
#pragma once

#include "codec/epdc_return_codes.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Thread;

// What a node's type tells the change items: its kind (0 to 4) and the
// kind's own values.
struct Value_Node_Type {
  uint8_t kind = 0;
  // Kind 2: one word; kind 3: two words; kind 4: a byte and two words.
  uint32_t words[2] = {0, 0};
  uint8_t byte = 0;
  // The representation codes the type allows.
  std::vector<uint8_t> representations;
};

class Value_Tree_Node {
public:
  virtual ~Value_Tree_Node() = default;
  virtual uint32_t identifier() = 0;
  virtual const IString &name_text() = 0;
  virtual const IString &value_text() = 0;
  virtual uint8_t representation() = 0;
  virtual const Value_Node_Type &type() = 0;
  // 1 for the root.
  virtual uint32_t index_in_parent() = 0;
  virtual uint32_t children_built() = 0;
  virtual Value_Tree_Node *parent() = 0;
  virtual Value_Tree_Node *first_child() = 0;
  virtual Value_Tree_Node *next_sibling() = 0;
  virtual Value_Tree_Node *previous_sibling() = 0;
  // The child of the 1-based index, or none.
  virtual Value_Tree_Node *child(uint32_t index) = 0;
  virtual void expand_children(uint32_t first, uint32_t count) = 0;
  virtual void remove_children(uint32_t first, uint32_t count) = 0;
  // For a pointer: the expression of what it points to; else empty.
  virtual IString &pointee_expression(IString &result) { return result = IString(); }
  // Writes a new value: 0 when stored, else a return code with MESSAGE. A
  // node that cannot be written refuses with EPDC_RC_VALUE_REFUSED.
  virtual uint32_t update_value(const IString &, IString &) { return EPDC_RC_VALUE_REFUSED; }
  // Shows the node in another representation: 0 done, else refused. CHANGED
  // tells whether the node's children had to go.
  virtual uint32_t change_representation(uint8_t, uint32_t &changed) {
    changed = 0;
    return 1;
  }
};

class Value_Tree {
public:
  virtual ~Value_Tree() = default;
  virtual const IString &expression_text() = 0;
  // None before the first evaluation.
  virtual Value_Tree_Node *root() = 0;
  virtual void evaluate(Thread *thread) = 0;
  // Change tests 1 to 3 in that order; non-zero when changed.
  virtual uint32_t change_test(uint32_t which) = 0;
  virtual void stop_tracking() = 0;
  virtual void resume_tracking() = 0;
};
