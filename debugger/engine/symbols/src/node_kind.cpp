#include "eval/node_kind.hpp"

void delete_node_kind(Node_Kind *node) {
  if (node == nullptr)
    return;
  switch (node->kind()) {
  case DBG_NODE_SCALAR:
    delete node->as_scalar();
    return;
  case DBG_NODE_POINTER:
    delete node->as_pointer();
    return;
  case DBG_NODE_STRUCT:
    delete node->as_struct();
    return;
  case DBG_NODE_ARRAY:
    delete node->as_array();
    return;
  case DBG_NODE_CLASS:
    delete node->as_class();
    return;
  default:
    return;
  }
}
