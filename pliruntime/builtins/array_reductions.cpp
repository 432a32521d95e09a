// SUM and PROD of integer arrays, BOOL reductions of bit-string arrays and the
// step to the next subscript of an array.
#include "array_descriptor.h"

#include <algorithm>
#include <array>

using namespace pli;

namespace {

// The copy allows elements at unaligned addresses. Narrow values are sign-extended before they
// turn unsigned: an int8_t of -1 becomes 0xFFFFFFFF, and adding that to a total of 5 wraps to 4.
template <class T> uint32_t element_at(const uint8_t *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// The sum wraps in 32 bits without a condition.
template <class T> int32_t sum(const void *first, int32_t count, int32_t stride) {
  const auto *p = static_cast<const uint8_t *>(first);
  uint32_t total = 0;
  // The 64-bit counter makes k * stride a 64-bit product, which count and stride together could
  // overflow in 32 bits. The stride is in bytes, and a count of zero or less gives a sum of 0.
  for (int64_t k = 0; k < count; ++k)
    total += element_at<T>(p + k * stride);
  return static_cast<int32_t>(total);
}

// The product wraps as the sum does and stops at the first zero.
template <class T> int32_t product(const void *first, int32_t count, int32_t stride) {
  const auto *p = static_cast<const uint8_t *>(first);
  // Starting at 1 also makes 1 the product of an array without elements.
  uint32_t result = 1;
  // Once zero, the product can't change, even when it got there by wrapping, as 65536 * 65536
  // does.
  for (int64_t k = 0; k < count && result != 0; ++k)
    result *= element_at<T>(p + k * stride);
  return static_cast<int32_t>(result);
}

// Sizes the result buffer in reduce, 32767 / 8 + 1 = 4096 bytes; element lengths are cut to it
// there so the buffer can't overflow.
constexpr int32_t kMaxBits = 32767;

// BOOL of every element with the running result, the first element with
// itself to begin; the result goes to the target by BIT assignment.
void reduce(const uint8_t *base, const void *descriptor, const void *operation, void *target,
            const PLI_DESCRIPTOR *target_descriptor, bool non_contiguous, bool by_bits) {
  ArrayDescriptor a(descriptor);
  PLI_DESCRIPTOR e = a.element();
  int32_t bits = std::min(static_cast<int32_t>(e.str.length), kMaxBits);
  // Tells whether element positions count bits or bytes. With by_bits, a length of 12 or a nonzero
  // bit offset means bits; a length of 16 at offset 0 still means bytes.
  bool in_bits = by_bits && (e.str.bit_offset != 0 || bits % 8 != 0);
  std::array<uint8_t, kMaxBits / 8 + 1> result{};
  bool first = true;
  auto visit = [&](int64_t position) {
    // Both kinds of position become a bit number, then a byte and a bit within it. Bit position 13
    // with bit offset 3 gives 16, so byte 2, bit 0; byte position 5 gives bit 40, so byte 5, bit
    // 0.
    int64_t bit = in_bits ? position + e.str.bit_offset : position * 8;
    const uint8_t *p = base + (bit >> 3);
    auto offset = static_cast<int32_t>(bit & 7);
    if (first)
      ORXPBBBO(p, bits, offset, p, bits, offset, result.data(), bits, 0, operation, 4, 0);
    first = false;
    // This runs for the first element too, on top of its seeding: under exclusive OR the seed is 0
    // and this step brings the element back. The result is operand and target at once, which works
    // because each byte is fetched before it is stored.
    ORXPBBBO(p, bits, offset, result.data(), bits, 0, result.data(), bits, 0, operation, 4, 0);
    return true;
  };
  if (non_contiguous) {
    walk_elements(a, visit);
  } else {
    // Contiguous elements lie one stride of the last dimension apart, so a single loop covers all
    // dimensions. With no elements the zero-filled result is what gets assigned.
    int64_t count = a.count();
    int32_t step = a.stride(a.dimensions());
    for (int64_t k = 0; k < count; ++k)
      visit(k * step);
  }
  // Describes the buffer as a bit string of the element's length, so the assignment can fit it to
  // the target's own description.
  PLI_DESCRIPTOR source{};
  source.str.cls = 2;
  source.str.form = PLI_FORM_BIT;
  source.str.length = static_cast<uint32_t>(bits);
  ORXPCBBA(result.data(), nullptr, &source, target, nullptr, target_descriptor);
}

} // namespace

extern "C" {

int32_t ORXPAI4S(const void *first, int32_t count, int32_t stride) {
  return sum<int32_t>(first, count, stride);
}
int32_t ORXPAI2S(const void *first, int32_t count, int32_t stride) {
  return sum<int16_t>(first, count, stride);
}
int32_t ORXPAI1S(const void *first, int32_t count, int32_t stride) {
  return sum<int8_t>(first, count, stride);
}
int32_t ORXPAI4P(const void *first, int32_t count, int32_t stride) {
  return product<int32_t>(first, count, stride);
}
int32_t ORXPAI2P(const void *first, int32_t count, int32_t stride) {
  return product<int16_t>(first, count, stride);
}
int32_t ORXPAI1P(const void *first, int32_t count, int32_t stride) {
  return product<int8_t>(first, count, stride);
}

void ORXPAAHA(const void *base, const void *descriptor, const void *operation, void *target,
              PLI_DESCRIPTOR *target_descriptor, const uint8_t *non_contiguous) {
  // Zero-length elements leave nothing to combine: the target's length is set to 0 and the target
  // itself is not touched. That is why this entry takes a descriptor it may change, while ORXPAAHB
  // takes a const one.
  if (ArrayDescriptor(descriptor).element().str.length == 0) {
    target_descriptor->str.length = 0;
    return;
  }
  reduce(static_cast<const uint8_t *>(base), descriptor, operation, target, target_descriptor,
         *non_contiguous != 0, false);
}

void ORXPAAHB(const void *base, const void *descriptor, const void *operation, int32_t,
              void *target, const PLI_DESCRIPTOR *target_descriptor,
              const uint8_t *non_contiguous) {
  reduce(static_cast<const uint8_t *>(base), descriptor, operation, target, target_descriptor,
         *non_contiguous != 0, true);
}

// Steps like an odometer with the last subscript fastest, and sets offset to the distance from the
// current element to the next. Subscripts run from 1 to the extent in each dimension.
void ORXPAIDA(const void *descriptor, int32_t *subscripts, int32_t *offset) {
  ArrayDescriptor a(descriptor);
  int n = a.dimensions();
  *offset = a.stride(n);
  for (int k = n; k >= 1; --k) {
    // With extents 2 and 3, strides 20 and 4, the step from (1,1) is 4. From (1,3) the last
    // subscript overflows, so the offset becomes 4 + 20 - 3 * 4 = 12 and the subscripts (2,1).
    // After the last element all subscripts are back at 1.
    if (++subscripts[k - 1] <= a.extent(k))
      return;
    *offset += a.stride(k - 1) - a.extent(k) * a.stride(k);
    subscripts[k - 1] = 1;
  }
}

} // extern "C"
