// The type entries of a unit: one root node per named aggregate type
// declared in its scope tree.
#pragma once

#include <memory>
#include <vector>

class Scope_Node;
class Type_Entry_Node;
class Unit_Scope;

class Type_Entry_Roots {
public:
  // Walks the scopes from the top in pre-order; for each symbol of kind 12
  // whose type has a record without an internal name, one root.
  Type_Entry_Roots(Unit_Scope &unit, Scope_Node *top);
  Type_Entry_Roots(const Type_Entry_Roots &) = delete;
  Type_Entry_Roots &operator=(const Type_Entry_Roots &) = delete;
  ~Type_Entry_Roots();

  const std::vector<Type_Entry_Node *> &roots() const { return roots_; }

private:
  std::vector<std::unique_ptr<Type_Entry_Node>> store_;
  std::vector<Type_Entry_Node *> roots_;
};
