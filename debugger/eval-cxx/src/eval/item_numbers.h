// Reading and writing the numbers held in value-stack items by their built-in type codes.
#pragma once

#include "eval/debug_types.h"
#include "eval/eval_state.h"

#include <cstdint>
#include <cstring>

namespace orx::cx {

enum class NumberKind { integer, floating, wide, other };

struct NumberCode {
  NumberKind kind = NumberKind::other;
  uint32_t bytes = 0; // the bytes of the value used
  bool isSigned = false;
};

inline NumberCode numberCode(DbgTypeId type) {
  if (!isPrimitive(type))
    return {};
  switch (type.index) {
  case codeChar:
    return {NumberKind::integer, 1, true};
  case codeShort:
    return {NumberKind::integer, 2, true};
  case codeLong:
    return {NumberKind::integer, 4, true};
  case codeUChar:
  case codeBool:
    return {NumberKind::integer, 1, false};
  case codeUShort:
    return {NumberKind::integer, 2, false};
  case codeULong:
    return {NumberKind::integer, 4, false};
  case codeFloat:
    return {NumberKind::floating, 4, true};
  case codeDouble:
    return {NumberKind::floating, 8, true};
  case codeLongDouble:
    return {NumberKind::floating, 10, true};
  case codeLongLong:
    return {NumberKind::wide, 8, true};
  case codeULongLong:
    return {NumberKind::wide, 8, false};
  default:
    return {};
  }
}

// The code an operator works by: an address (a pointer cast to a built-in pointer keeps only
// its target's code beside the address flag) is no number.
inline NumberCode operandCode(const ValueStackItem &item) {
  return item.isAddressValue != 0 ? NumberCode{} : numberCode(item.typeId);
}

// Whether ITEM's buffer holds the N bytes of its value.
inline bool holds(const ValueStackItem &item, uint32_t n) {
  return item.value != nullptr && item.valueBytes >= n;
}

// An integer of N bytes at P, little-endian, sign- or zero-extended.
inline int64_t readBytes(const unsigned char *p, uint32_t n, bool isSigned) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i)
    v |= static_cast<uint64_t>(p[i]) << (8 * i);
  if (isSigned && n < 8 && (v >> (8 * n - 1) & 1) != 0)
    v |= ~uint64_t{0} << (8 * n);
  return static_cast<int64_t>(v);
}

inline int64_t readInteger(const ValueStackItem &item, uint32_t n, bool isSigned) {
  return readBytes(item.value.get(), n, isSigned);
}

inline void writeInteger(ValueStackItem &item, uint32_t n, uint64_t v) {
  for (uint32_t i = 0; i < n; ++i)
    item.value[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline long double readFloating(const ValueStackItem &item, uint32_t n) {
  if (n == 4) {
    float f;
    std::memcpy(&f, item.value.get(), 4);
    return f;
  }
  if (n == 8) {
    double d;
    std::memcpy(&d, item.value.get(), 8);
    return d;
  }
  long double x = 0; // the 80-bit format is the first ten bytes
  std::memcpy(&x, item.value.get(), 10);
  return x;
}

inline void writeFloating(ValueStackItem &item, uint32_t n, long double x) {
  if (n == 4) {
    const float f = static_cast<float>(x);
    std::memcpy(item.value.get(), &f, 4);
  } else if (n == 8) {
    const double d = static_cast<double>(x);
    std::memcpy(item.value.get(), &d, 8);
  } else {
    std::memcpy(item.value.get(), &x, 10);
  }
}

// The first 32-bit word of the value (the bytes the buffer has of it).
inline uint32_t firstWord(const ValueStackItem &item) {
  uint32_t v = 0;
  const uint32_t n = item.valueBytes < 4 ? item.valueBytes : 4;
  for (uint32_t i = 0; i < n; ++i)
    v |= static_cast<uint32_t>(item.value[i]) << (8 * i);
  return v;
}

// Sets the first 32-bit word, widening a shorter buffer; false when memory runs out.
inline bool setFirstWord(ValueStackItem &item, uint32_t v) {
  if (item.valueBytes < 4) {
    auto old = std::move(item.value);
    const uint32_t had = item.valueBytes;
    if (!item.allocateValue(4))
      return false;
    for (uint32_t i = 0; i < had; ++i)
      item.value[i] = old[i];
  }
  writeInteger(item, 4, v);
  return true;
}

} // namespace orx::cx
