// The array descriptor of the aggregate entries: the number of dimensions at
// byte 8, per dimension k (1 to n) its extent at 12k + 8 and its stride at
// 12k + 12, then the elements' string descriptor at 12n + 16.
#pragma once

#include "orxws20.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace pli {

inline int32_t word_at(const void *p, int64_t offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t *>(p) + offset, 4);
  return v;
}

inline void put_word(void *p, int64_t offset, int32_t v) {
  std::memcpy(static_cast<uint8_t *>(p) + offset, &v, 4);
}

constexpr int kMaxDimensions = 64;

struct ArrayDescriptor {
  const uint8_t *d;

  explicit ArrayDescriptor(const void *p) : d(static_cast<const uint8_t *>(p)) {}
  int32_t dimensions() const {
    int32_t n = word_at(d, 8);
    return n < 0 ? 0 : n > kMaxDimensions ? kMaxDimensions : n;
  }
  int32_t extent(int k) const { return word_at(d, 12 * k + 8); }
  // Stride of dimension k; k = 0 reads the word at byte 12.
  int32_t stride(int k) const { return word_at(d, 12 * k + 12); }
  PLI_DESCRIPTOR element() const {
    PLI_DESCRIPTOR e;
    std::memcpy(&e, d + 12 * dimensions() + 16, sizeof e);
    return e;
  }
  bool has_element_descriptor() const { return d[1] != 0; }
  int64_t count() const {
    int64_t c = 1;
    for (int k = 1; k <= dimensions(); ++k)
      c *= extent(k) > 0 ? extent(k) : 0;
    return c;
  }
};

// Visits the offsets of the elements in row-major order (the last subscript
// fastest); visit returns false to stop the walk early.
template <class Visit> void walk_elements(const ArrayDescriptor &a, Visit &&visit) {
  int n = a.dimensions();
  if (a.count() == 0)
    return;
  std::array<int32_t, kMaxDimensions + 1> sub;
  sub.fill(1);
  int64_t offset = 0;
  for (;;) {
    if (!visit(offset))
      return;
    int k = n;
    for (; k >= 1; --k) {
      if (++sub[k] <= a.extent(k)) {
        offset += a.stride(k);
        break;
      }
      offset -= static_cast<int64_t>(a.extent(k) - 1) * a.stride(k);
      sub[k] = 1;
    }
    if (k < 1)
      return;
  }
}

} // namespace pli
