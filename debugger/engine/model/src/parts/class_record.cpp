#include "model/parts/class_record.hpp"

#include <algorithm>

Class_Record *find_class_record(const std::vector<std::unique_ptr<Class_Record>> &records,
                                int32_t count, const Symbol_Node *key) {
  if (count <= 0)
    return nullptr;
  const size_t searched = std::min(records.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < searched; ++i)
    if (records[i] != nullptr && records[i]->key() == key)
      return records[i].get();
  return nullptr;
}
