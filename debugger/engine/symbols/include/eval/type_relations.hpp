// How an aggregate type is related to the other types of its unit: the nodes
// of its direct bases and of the types deriving directly from it.
#pragma once

#include <vector>

class Type_Entry_Node;

class Type_Relations {
public:
  explicit Type_Relations(Type_Entry_Node *node);
  Type_Relations(const Type_Relations &) = delete;
  Type_Relations &operator=(const Type_Relations &) = delete;
  virtual ~Type_Relations() = default;

  virtual Type_Entry_Node *node() const { return node_; }
  // One entry per base class, null for a base without node.
  const std::vector<Type_Entry_Node *> &bases() const { return bases_; }
  const std::vector<Type_Entry_Node *> &derived() const { return derived_; }

private:
  std::vector<Type_Entry_Node *> bases_;
  std::vector<Type_Entry_Node *> derived_;
  Type_Entry_Node *node_;
};
