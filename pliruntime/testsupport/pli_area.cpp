/*
 * Lays out an area in memory, passes allocations and frees to the run time, and then judges the
 * header and free list by itself. The byte order chosen at construction decides which set of
 * run-time entries is called and whether word swaps what it reads. The checker reads the area
 * through word and freeList, so it works for both orders. Offsets count from the start of the
 * area, with the 16-byte header included.
 */
#include "pli_area.h"

#include <cstring>
#include <set>

namespace plitest {

PliArea::PliArea(uint32_t length, bool reversed)
    : bytes_(length + 16), length_(length), reversed_(reversed) {
  descriptor_.str.cls = 2;
  descriptor_.str.length = length;
  // The extent is the offset where the used part ends, so an empty area has 16, just the header.
  // The other header words stay zero from the vector.
  const uint32_t extent = reversed ? __builtin_bswap32(16u) : 16u;
  std::memcpy(bytes_.data() + 4, &extent, 4);
}

int32_t PliArea::allocate(int32_t size, int32_t *again) {
  int32_t offset = -1;
  int32_t retry = 0;
  if (reversed_)
    ORXPPAMN(data(), &descriptor_, &offset, size, &retry);
  else
    ORXPPAMA(data(), &descriptor_, &offset, size, &retry);
  if (again != nullptr)
    *again = retry;
  return offset;
}

void PliArea::free(int32_t offset, int32_t size) {
  void *element = bytes_.data() + offset;
  if (reversed_)
    ORXPPAMO(data(), 0, &element, size);
  else
    ORXPPAMB(data(), 0, &element, size);
}

int32_t PliArea::available() {
  return reversed_ ? ORXPPAMS(data(), &descriptor_) : ORXPPAMF(data(), &descriptor_);
}

uint32_t PliArea::word(uint32_t offset) const {
  uint32_t w;
  std::memcpy(&w, bytes_.data() + offset, 4);
  return reversed_ ? __builtin_bswap32(w) : w;
}

std::vector<std::pair<uint32_t, uint32_t>> PliArea::freeList() const {
  std::vector<std::pair<uint32_t, uint32_t>> list;
  // The bound ends the walk when a damaged list runs in a circle; check then reports the overlong
  // list.
  for (uint32_t e = word(8); e != 0 && list.size() <= bytes_.size() / 8; e = word(e + 4))
    list.emplace_back(e, word(e));
  return list;
}

std::string PliArea::check(uint64_t live) const {
  const uint32_t extent = this->extent();
  if (extent < 16 || extent > length_ + 16)
    return "extent " + std::to_string(extent) + " outside [16, length + 16]";
  const auto list = freeList();
  if (list.size() > bytes_.size() / 8)
    return "free list does not end";
  uint64_t free = 0;
  // The list is ordered by size, so overlaps and neighbours can be seen only after sorting by
  // offset.
  std::set<std::pair<uint32_t, uint32_t>> spans;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto [offset, size] = list[i];
    if (offset < 16 || size == 0 || size % 8 != 0 || uint64_t{offset} + size > extent)
      return "free element " + std::to_string(offset) + " of " + std::to_string(size) +
             " outside the used part";
    if (i > 0 && list[i - 1].second < size)
      return "free list not descending at " + std::to_string(offset);
    // Free space at the very end should have been given back by lowering the extent.
    if (uint64_t{offset} + size == extent)
      return "free element " + std::to_string(offset) + " ends at the extent";
    spans.emplace(offset, size);
    free += size;
  }
  uint32_t end = 0;
  for (const auto &[offset, size] : spans) {
    if (offset < end)
      return "free elements overlap at " + std::to_string(offset);
    if (offset == end)
      return "adjacent free elements not merged at " + std::to_string(offset);
    end = offset + size;
  }
  const bool flagged = (word(0) & 0x80) != 0;
  if (flagged != !list.empty())
    return "flag does not match the free list";
  if (word(12) != (list.empty() ? 0 : list.back().first))
    return "last free offset " + std::to_string(word(12)) + " is not the list's end";
  // With extent 56, 24 live and 16 free bytes fit: 24 + 16 = 56 - 16.
  if (live + free != extent - 16)
    return "live " + std::to_string(live) + " + free " + std::to_string(free) +
           " != extent - 16 = " + std::to_string(extent - 16);
  return {};
}

} // namespace plitest
