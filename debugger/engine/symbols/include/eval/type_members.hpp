// What an aggregate type contains: its own members sorted by kind, each as a
// small view with texts and flags, and the members it inherits.
#pragma once

#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Type_Entry_Node;
class Unit_Scope;

// A base class (record kind 2).
class Base_Class_Member {
public:
  Base_Class_Member(Unit_Scope *owner, const void *record);
  virtual ~Base_Class_Member() = default;
  // The node of the base type, searched again while there is none.
  virtual Type_Entry_Node *type_entry_node();

  IString name;
  IString second_name;
  uint8_t access = 0;
  uint32_t is_virtual = 0;
  Unit_Scope *owner;
  Type_Entry_Node *base_node = nullptr;
  DbgTypeId type_reference;
};

// A data member (record kind 8).
struct Data_Member {
  Data_Member(Unit_Scope *owner, const void *record);

  IString name;
  uint8_t access = 0;
  IString type_name;
  uint8_t flags = 0;
  Unit_Scope *owner;
};

// A nested class (record kind 14 with bit 0 of its flags set).
class Nested_Class_Member {
public:
  Nested_Class_Member(Unit_Scope *owner, const void *record);
  virtual ~Nested_Class_Member() = default;
  virtual Type_Entry_Node *type_entry_node();

  IString name;
  IString second_name;
  Unit_Scope *owner;
  Type_Entry_Node *class_node = nullptr;
  DbgTypeId type_reference;
};

// A nested type (record kind 14 with bit 0 clear).
struct Nested_Type_Member {
  Nested_Type_Member(Unit_Scope *owner, const void *record);

  IString name;
  IString second_name;
  IString type_name;
  Unit_Scope *owner;
};

// A method (record kind 21).
struct Method_Member {
  Method_Member(Unit_Scope *owner, const void *record);

  IString name;
  uint8_t method_kind = 0;
  IString second_name;
  uint8_t access = 0;
  IString type_name;
  uint8_t flags = 0;
  Unit_Scope *owner;
};

class Type_Members {
public:
  explicit Type_Members(Type_Entry_Node *node);
  Type_Members(const Type_Members &) = delete;
  Type_Members &operator=(const Type_Members &) = delete;
  virtual ~Type_Members();

  virtual Type_Entry_Node *node() const { return node_; }
  // Data members of all bases, once per name, that the type does not hide
  // and whose access is not 0; made once.
  virtual const std::vector<Data_Member *> &inherited_data_members();
  // The same for the methods of method kind 2.
  virtual const std::vector<Method_Member *> &inherited_methods();

  const std::vector<std::unique_ptr<Data_Member>> &data_members() const { return data_members_; }
  const std::vector<std::unique_ptr<Base_Class_Member>> &base_classes() const {
    return base_classes_;
  }
  const std::vector<std::unique_ptr<Nested_Class_Member>> &nested_classes() const {
    return nested_classes_;
  }
  const std::vector<std::unique_ptr<Nested_Type_Member>> &nested_types() const {
    return nested_types_;
  }
  const std::vector<std::unique_ptr<Method_Member>> &methods() const { return methods_; }

private:
  std::vector<std::unique_ptr<Data_Member>> data_members_;
  std::vector<std::unique_ptr<Base_Class_Member>> base_classes_;
  std::vector<std::unique_ptr<Nested_Class_Member>> nested_classes_;
  std::vector<std::unique_ptr<Nested_Type_Member>> nested_types_;
  std::vector<std::unique_ptr<Method_Member>> methods_;
  Type_Entry_Node *node_;
  std::unique_ptr<std::vector<Data_Member *>> inherited_data_;
  std::unique_ptr<std::vector<Method_Member *>> inherited_methods_;
};

// Every base of the node's type, direct and indirect, depth first in
// declaration order: a base reached twice on non-virtual paths is listed
// twice, a virtual base once; at most 4096 of them.
std::vector<Type_Entry_Node *> all_bases(Type_Entry_Node &node);
