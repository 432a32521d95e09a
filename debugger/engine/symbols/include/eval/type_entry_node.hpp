// One named aggregate type of a unit's debug information and, below it, one
// node per member, browsed by the engine. Members, the type's engine symbol
// and its relations are made on first request.
#pragma once

#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <memory>
#include <vector>

class Type_Members;
class Type_Relations;
class Unit_Scope;

class Type_Entry_Node {
public:
  // A root: the type record a type entry refers to and the entry's two
  // identifying words; the names are the type record's two texts.
  Type_Entry_Node(Unit_Scope *owner, const void *type_record, DbgTypeId identity);
  // A member: the record of the member's type (or null), the member record's
  // two words and the member's name.
  Type_Entry_Node(Unit_Scope *owner, const void *type_record, DbgTypeId identity, IString name,
                  Type_Entry_Node *parent);
  Type_Entry_Node(const Type_Entry_Node &) = delete;
  Type_Entry_Node &operator=(const Type_Entry_Node &) = delete;
  virtual ~Type_Entry_Node();

  // The children, each followed by its own descendants; made once.
  virtual const std::vector<Type_Entry_Node *> &descendants();
  // The type's members; made once.
  virtual Type_Members &symbol();
  // The type's direct bases and the types deriving directly from it; made once.
  virtual Type_Relations &type_object();
  virtual Unit_Scope *owner() const { return owner_; }
  // The member nodes; made once.
  virtual const std::vector<Type_Entry_Node *> &children();
  // Equal identifying words.
  virtual bool equals(const Type_Entry_Node &other) const;
  virtual bool differs(const Type_Entry_Node &other) const { return !equals(other); }

  // Whether one of the node's base classes is this type.
  bool listed_in(Type_Entry_Node &node);

  const IString &name() const { return name_; }
  Type_Entry_Node *parent() const { return parent_; }
  const IString &type_name() const { return type_name_; }
  // The type record's member list.
  DbgTypeId type_reference() const { return type_reference_; }
  DbgTypeId identity() const { return identity_; }

private:
  // Whether this node or an ancestor lists the members of the reference.
  bool on_path(DbgTypeId members) const;

  IString name_;
  Type_Entry_Node *parent_ = nullptr;
  IString type_name_;
  std::unique_ptr<std::vector<Type_Entry_Node *>> descendants_;
  std::unique_ptr<Type_Members> symbol_;
  std::unique_ptr<Type_Relations> type_object_;
  Unit_Scope *owner_;
  DbgTypeId type_reference_;
  std::vector<std::unique_ptr<Type_Entry_Node>> child_store_;
  std::unique_ptr<std::vector<Type_Entry_Node *>> children_;
  DbgTypeId identity_;
};

// Two type references with the same words.
inline bool same_type_words(DbgTypeId a, DbgTypeId b) {
  return a.table == b.table && a.index == b.index;
}
