// Write watches from the debug registers, found by comparing snapshots of the watched bytes.
#include "debug_qemu_watch.h"

namespace win32::debug {

std::vector<WriteWatch> write_watches(const uint32_t (&address)[4], uint32_t dr7) {
  std::vector<WriteWatch> watches;
  for (unsigned n = 0; n < 4; ++n) {
    bool enabled = (dr7 >> (2 * n)) & 3;
    unsigned rw = (dr7 >> (16 + 4 * n)) & 3;
    unsigned len = (dr7 >> (18 + 4 * n)) & 3;
    if (!enabled || (rw != 1 && rw != 3) || len == 2) // LEN 10 is not defined on i386
      continue;
    uint32_t length = len == 3 ? 4 : len + 1;
    watches.push_back({n, address[n] & ~(length - 1), length});
  }
  return watches;
}

void WatchSnapshot::take(const std::vector<WriteWatch> &watches, const Reader &read) {
  entries_.clear();
  for (const auto &watch : watches)
    entries_.push_back({watch, read(watch.address, watch.length)});
}

uint32_t WatchSnapshot::compare(const Reader &read) {
  uint32_t hits = 0;
  for (auto &entry : entries_) {
    auto now = read(entry.watch.address, entry.watch.length);
    if (entry.bytes && now && *now != *entry.bytes)
      hits |= 1u << entry.watch.index;
    entry.bytes = std::move(now);
  }
  return hits;
}

} // namespace win32::debug
