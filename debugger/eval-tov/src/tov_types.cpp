#include "tov_types.hpp"

#include "readers/record_holder.hpp"

namespace tov {

void *node_of(const DbgTypeId &type) {
  CUL_Sparse_Table *table = table_of(type);
  if (table == nullptr)
    return nullptr;
  CUL_Sparse_Entry *entry = table->get(type.index);
  // Record holders tag themselves 1; nothing else holds a node.
  if (entry == nullptr || entry->entry_tag() != 1)
    return nullptr;
  return static_cast<Record_Holder *>(entry)->record();
}

} // namespace tov
