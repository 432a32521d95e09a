// What a value-tree node is when shown in one representation: scalar,
// pointer, structure, array or class, with the counts the evaluator gave.
#pragma once

#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <cstdint>

class Array_Node_Kind;
class Class_Node_Kind;
class Pointer_Node_Kind;
class Scalar_Node_Kind;
class Struct_Node_Kind;

// Not deleted through the base: delete_node_kind picks the class by kind.
class Node_Kind {
public:
  Node_Kind(const Node_Kind &) = delete;
  Node_Kind &operator=(const Node_Kind &) = delete;

  virtual Array_Node_Kind *as_array() { return nullptr; }
  virtual Class_Node_Kind *as_class() { return nullptr; }
  virtual Pointer_Node_Kind *as_pointer() { return nullptr; }
  virtual Scalar_Node_Kind *as_scalar() { return nullptr; }
  virtual Struct_Node_Kind *as_struct() { return nullptr; }
  virtual bool equals(const Node_Kind &other) const = 0;
  virtual bool differs(const Node_Kind &other) const = 0;

  uint8_t kind() const { return kind_; }

protected:
  explicit Node_Kind(uint8_t kind) : kind_(kind) {}
  ~Node_Kind() = default;

private:
  uint8_t kind_;
};

// Deletes the object of the class its kind names; null is ignored.
void delete_node_kind(Node_Kind *node);

class Scalar_Node_Kind final : public Node_Kind {
public:
  Scalar_Node_Kind() : Node_Kind(DBG_NODE_SCALAR) {}
  ~Scalar_Node_Kind() = default;
  Scalar_Node_Kind *as_scalar() override { return this; }
  bool equals(const Node_Kind &other) const override { return this == &other; }
  bool differs(const Node_Kind &other) const override { return !equals(other); }
};

class Pointer_Node_Kind final : public Node_Kind {
public:
  Pointer_Node_Kind() : Node_Kind(DBG_NODE_POINTER) {}
  ~Pointer_Node_Kind() = default;
  Pointer_Node_Kind *as_pointer() override { return this; }
  bool equals(const Node_Kind &other) const override { return this == &other; }
  bool differs(const Node_Kind &other) const override { return !equals(other); }
};

class Struct_Node_Info : public Node_Kind {
public:
  virtual uint32_t member_count() const = 0;

protected:
  Struct_Node_Info() : Node_Kind(DBG_NODE_STRUCT) {}
  ~Struct_Node_Info() = default;
};

class Struct_Node_Kind final : public Struct_Node_Info {
public:
  explicit Struct_Node_Kind(uint32_t member_count) : member_count_(member_count) {}
  ~Struct_Node_Kind() = default;
  Struct_Node_Kind *as_struct() override { return this; }
  bool equals(const Node_Kind &other) const override { return this == &other; }
  bool differs(const Node_Kind &other) const override { return !equals(other); }
  uint32_t member_count() const override { return member_count_; }

private:
  uint32_t member_count_;
};

class Array_Node_Info : public Node_Kind {
public:
  virtual uint32_t element_count() const = 0;
  virtual uint32_t first_index() const = 0;

protected:
  Array_Node_Info() : Node_Kind(DBG_NODE_ARRAY) {}
  ~Array_Node_Info() = default;
};

class Array_Node_Kind final : public Array_Node_Info {
public:
  Array_Node_Kind(uint32_t element_count, uint32_t first_index)
      : first_index_(first_index), element_count_(element_count) {}
  ~Array_Node_Kind() = default;
  Array_Node_Kind *as_array() override { return this; }
  bool equals(const Node_Kind &other) const override { return this == &other; }
  bool differs(const Node_Kind &other) const override { return !equals(other); }
  uint32_t element_count() const override { return element_count_; }
  uint32_t first_index() const override { return first_index_; }

private:
  uint32_t first_index_;
  uint32_t element_count_;
};

class Class_Node_Info : public Node_Kind {
public:
  virtual uint8_t flags() const = 0;
  virtual uint32_t base_count() const = 0;
  virtual uint32_t member_count() const = 0;
  virtual const DbgTypeId *class_type() const = 0;
  virtual const IString &name() const = 0;

protected:
  Class_Node_Info() : Node_Kind(DBG_NODE_CLASS) {}
  ~Class_Node_Info() = default;
};

class Class_Node_Kind final : public Class_Node_Info {
public:
  // The name is copied: the evaluator's text does not outlive its next call.
  Class_Node_Kind(const char *name, uint32_t base_count, uint32_t member_count,
                  DbgTypeId class_type)
      : name_(name == nullptr ? "" : name), base_count_(base_count), member_count_(member_count),
        class_type_(class_type) {}
  ~Class_Node_Kind() = default;
  Class_Node_Kind *as_class() override { return this; }
  bool equals(const Node_Kind &other) const override { return this == &other; }
  bool differs(const Node_Kind &other) const override { return !equals(other); }
  uint8_t flags() const override { return flags_; }
  uint32_t base_count() const override { return base_count_; }
  uint32_t member_count() const override { return member_count_; }
  const DbgTypeId *class_type() const override { return &class_type_; }
  const IString &name() const override { return name_; }

  void set_flags(uint8_t flags) { flags_ = flags; }

private:
  uint8_t flags_ = 0;
  IString name_;
  uint32_t base_count_;
  uint32_t member_count_;
  DbgTypeId class_type_;
};
