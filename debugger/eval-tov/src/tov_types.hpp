// Type references and nodes as the evaluator reads them: the engine's tables
// and the evaluator's own, both reached through the sparse table's operations.
#pragma once

#include "cul/cul_sparse_table.hpp"
#include "eval/evaluator_interface.h"
#include "readers/type_records.hpp"

#include <cstdint>

class Reader_Type_Table;

namespace tov {

// Both kinds of table start with the sparse table: the engine's reference
// names it by the reader table's type.
inline CUL_Sparse_Table *table_of(const DbgTypeId &type) {
  return reinterpret_cast<CUL_Sparse_Table *>(type.table);
}

inline DbgTypeId make_ref(CUL_Sparse_Table *table, uint32_t index) {
  DbgTypeId type;
  type.table = reinterpret_cast<Reader_Type_Table *>(table);
  type.index = index;
  return type;
}

inline DbgTypeId primitive(uint32_t code) { return make_ref(nullptr, code); }

inline bool same_ref(const DbgTypeId &a, const DbgTypeId &b) {
  return a.table == b.table && a.index == b.index;
}

inline bool is_null(const DbgTypeId &type) { return type.table == nullptr && type.index == 0; }

// The node a reference names; null for a primitive, a null reference or a
// missing entry.
void *node_of(const DbgTypeId &type);

inline uint32_t kind_of(const void *node) { return *static_cast<const uint32_t *>(node); }

template <class Node> Node *node_as(const DbgTypeId &type, uint32_t kind) {
  void *node = node_of(type);
  return node != nullptr && kind_of(node) == kind ? static_cast<Node *>(node) : nullptr;
}

// Node flags the evaluator sets and reads.
enum : uint32_t { flag_built_pair = 2, flag_tov_class = 4, flag_built = 8 };

} // namespace tov
