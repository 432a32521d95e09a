// An AREA variable as compiled code lays it out, with a checker that walks
// its header and free list.
#pragma once

#include "orxws20.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plitest {

class PliArea {
public:
  // An empty area of LENGTH usable bytes; reversed keeps its words big-endian.
  explicit PliArea(uint32_t length, bool reversed = false);

  void *data() { return bytes_.data(); }
  const PLI_DESCRIPTOR *descriptor() const { return &descriptor_; }
  bool reversed() const { return reversed_; }

  // ALLOCATE: the offset, or -1 when AREA was raised (again tells whether the
  // run time asked for another attempt).
  int32_t allocate(int32_t size, int32_t *again = nullptr);
  void free(int32_t offset, int32_t size);
  int32_t available();

  uint32_t word(uint32_t offset) const;
  uint32_t extent() const { return word(4); }
  // The free list as (offset, size) pairs, first to last.
  std::vector<std::pair<uint32_t, uint32_t>> freeList() const;

  // Empty when header and free list are sound with LIVE bytes in use: the
  // list descends, its elements are disjoint, 8-byte sized and inside
  // [16, extent); flag and last offset agree; live + free = extent - 16;
  // the extent is within length + 16.
  std::string check(uint64_t live) const;

private:
  std::vector<uint8_t> bytes_;
  PLI_DESCRIPTOR descriptor_{};
  uint32_t length_;
  bool reversed_;
};

} // namespace plitest
