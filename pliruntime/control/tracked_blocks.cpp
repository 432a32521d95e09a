// Tracked blocks: each block carries a bucket link and its size before the
// caller's area and 8 guard bytes of 0xFF after it, so overwrites past the end
// can be found.
#include "control.h"

#include <cstdlib>
#include <cstring>

using namespace pli;

namespace {

constexpr int kBuckets = 373;
constexpr size_t kGuard = 8;

struct alignas(16) TrackedHeader {
  TrackedHeader *next;
  uint32_t size;
};
static_assert(sizeof(TrackedHeader) == 16);

TrackedHeader *g_buckets[kBuckets] = {};

int bucket_of(const void *address) {
  // The remainder of the signed 32-bit address, made non-negative.
  const auto low = static_cast<int32_t>(reinterpret_cast<uintptr_t>(address));
  const int r = low % kBuckets;
  return r < 0 ? r + kBuckets : r;
}

uint8_t *area_of(TrackedHeader *header) { return reinterpret_cast<uint8_t *>(header + 1); }

// The block whose caller's area starts at ADDRESS; previous gets the link
// that names it.
TrackedHeader *find(const void *address, TrackedHeader ***link = nullptr) {
  if (address == nullptr)
    return nullptr;
  TrackedHeader **at = &g_buckets[bucket_of(address)];
  for (; *at != nullptr; at = &(*at)->next) {
    if (area_of(*at) == address) {
      if (link != nullptr)
        *link = at;
      return *at;
    }
  }
  return nullptr;
}

bool guard_intact(TrackedHeader *header) {
  const uint8_t *guard = area_of(header) + header->size;
  for (size_t i = 0; i < kGuard; ++i)
    if (guard[i] != 0xFF)
      return false;
  return true;
}

} // namespace

extern "C" {

void *ORXPPGDM(uint32_t size) {
  void *memory = std::malloc(sizeof(TrackedHeader) + size + kGuard);
  if (memory == nullptr) {
    ORXPERRC(PLI_STORAGE, 23, 33);
    return nullptr;
  }
  auto *header = static_cast<TrackedHeader *>(memory);
  header->size = size;
  std::memset(area_of(header) + size, 0xFF, kGuard);
  pli::AllocatorGuard guard;
  TrackedHeader *&head = g_buckets[bucket_of(area_of(header))];
  header->next = head;
  head = header;
  return area_of(header);
}

void ORXPPGDN(int32_t, void **block) {
  TrackedHeader *header = nullptr;
  {
    pli::AllocatorGuard guard;
    TrackedHeader **link = nullptr;
    header = block != nullptr ? find(*block, &link) : nullptr;
    if (header != nullptr)
      *link = header->next;
  }
  if (header == nullptr) {
    ORXPERRC(PLI_ERROR, 199, 2);
    return;
  }
  std::free(header);
  *block = nullptr;
}

int32_t ORXPPGDZ(const void *address) {
  pli::AllocatorGuard guard;
  return find(address) != nullptr ? 0 : 1;
}

uint32_t ORXPPGDS(const void *address) {
  pli::AllocatorGuard guard;
  const TrackedHeader *header = find(address);
  return header != nullptr ? header->size : 0;
}

int32_t ORXPPGDP(const void *address) {
  pli::AllocatorGuard guard;
  if (address != nullptr) {
    // Only a tracked block has guard bytes to read.
    TrackedHeader *header = find(address);
    return header != nullptr && guard_intact(header) ? 1 : 0;
  }
  for (TrackedHeader *head : g_buckets)
    for (TrackedHeader *h = head; h != nullptr; h = h->next)
      if (!guard_intact(h))
        return 0;
  return 1;
}

void ORXPPGDO() {
  pliClearAnchors();
  pli::AllocatorGuard guard;
  for (TrackedHeader *&head : g_buckets) {
    while (head != nullptr) {
      TrackedHeader *next = head->next;
      std::free(head);
      head = next;
    }
  }
}

} // extern "C"
