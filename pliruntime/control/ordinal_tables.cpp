// The registered tables of ORDINAL types: a descriptor carries a 32-bit
// handle in place of the table's address.
#include "pli_types.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<const PLI_ORDINAL_TABLE *> &tables() {
  static std::vector<const PLI_ORDINAL_TABLE *> t;
  return t;
}

} // namespace

extern "C" {

uint32_t pliRegisterOrdinalTable(const PLI_ORDINAL_TABLE *table) {
  if (table == nullptr)
    return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  auto &t = tables();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == table)
      return static_cast<uint32_t>(i + 1);
  t.push_back(table);
  return static_cast<uint32_t>(t.size());
}

const PLI_ORDINAL_TABLE *pliOrdinalTable(uint32_t handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  const auto &t = tables();
  return handle == 0 || handle > t.size() ? nullptr : t[handle - 1];
}

} // extern "C"
