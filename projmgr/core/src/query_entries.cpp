// The registration point of the options-library queries.
#include "iphqryent.hpp"

#include <atomic>

namespace {
std::atomic<const IPHQueryEntries *> registered{nullptr};
constexpr IPH_ULONG requestFailed = 31;
} // namespace

void iphRegisterQueryEntries(const IPHQueryEntries *entries) {
  registered.store(entries, std::memory_order_release);
}

namespace iphqry {
IPH_ULONG masksEqual(const char *project, const char *types1, const char *types2) {
  const IPHQueryEntries *table = registered.load(std::memory_order_acquire);
  return table != nullptr && table->masksEqual != nullptr
             ? table->masksEqual(project, types1, types2)
             : requestFailed;
}

IPH_ULONG queryObject(const char *project, const char *types, const char *name, const char *path) {
  const IPHQueryEntries *table = registered.load(std::memory_order_acquire);
  return table != nullptr && table->queryObject != nullptr
             ? table->queryObject(project, types, name, path)
             : requestFailed;
}
} // namespace iphqry
