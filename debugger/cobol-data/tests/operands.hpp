// Test operands in the native forms the comparisons read, built independently
// of the run time.
#pragma once

#include "cobol_data.h"
#include "qtrrlib_test.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cobtest {

// The descriptor holds no pointer to the bytes; callers pass the two side by side.
struct Operand {
  CobItemDesc desc{};
  std::vector<unsigned char> bytes;
};

// Eighteen ASCII digits, the last one carrying the sign: -12 ends in 31 72, +12 in 31 32. Digits
// above the eighteenth are dropped.
inline Operand zoned(__int128 value, int scale = 0) {
  Operand o;
  o.desc.type = static_cast<uint16_t>(COBT_ZONED + scale);
  o.bytes.assign(18, '0');
  const bool negative = value < 0;
  __int128 m = negative ? -value : value;
  for (int i = 17; i >= 0; --i) {
    o.bytes[static_cast<size_t>(i)] = static_cast<unsigned char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  if (negative)
    o.bytes[17] = static_cast<unsigned char>(0x70 | (o.bytes[17] & 0x0F));
  return o;
}

// Two digits to a byte with the sign in the last half: -12 ends in 01 2D. The first half-byte
// stays zero, as 18 digits and a sign fill 19 of the 20.
inline Operand packed(__int128 value, int scale = 0) {
  Operand o;
  o.desc.type = static_cast<uint16_t>(COBT_PACKED + scale);
  o.bytes.assign(10, 0);
  const bool negative = value < 0;
  __int128 m = negative ? -value : value;
  // Stored before the loop, which ORs the last digit into the upper half of this same byte.
  o.bytes[9] = negative ? 0x0D : 0x0C;
  for (int nibble = 18; nibble >= 1; --nibble) { // nibble 19 is the sign
    const auto d = static_cast<unsigned char>(m % 10);
    m /= 10;
    auto &b = o.bytes[static_cast<size_t>(nibble / 2)];
    b |= (nibble % 2 == 0) ? static_cast<unsigned char>(d << 4) : d;
  }
  return o;
}

// The bytes are copied in the machine's own order, unlike hostUnsigned, which fixes the order
// itself.
inline Operand unsignedBinary(uint64_t value, int scale = 0) {
  Operand o;
  o.desc.type = static_cast<uint16_t>(COBT_BINARY_UNSIGNED + scale);
  o.bytes.resize(8);
  std::memcpy(o.bytes.data(), &value, 8);
  return o;
}

inline Operand signedBinary(int64_t value, int scale = 0) {
  Operand o = unsignedBinary(static_cast<uint64_t>(value), scale);
  o.desc.type = static_cast<uint16_t>(COBT_BINARY_SIGNED + scale);
  return o;
}

inline Operand shortFloat(float value) {
  Operand o;
  o.desc.type = COBT_FLOAT_SHORT;
  o.bytes.resize(4);
  std::memcpy(o.bytes.data(), &value, 4);
  return o;
}

inline Operand longFloat(double value) {
  Operand o;
  o.desc.type = COBT_FLOAT_LONG;
  o.bytes.resize(8);
  std::memcpy(o.bytes.data(), &value, 8);
  return o;
}

// Marks "use the size of the string". A value no test length is likely to need, so that 0 and
// other negative lengths reach the descriptor as given.
constexpr int32_t kWholeText = INT32_MIN;

// Start and length are not checked against the string, so a test can describe a part of it or a
// range outside it.
inline Operand text(const std::string &s, int32_t start = 1, int32_t length = kWholeText,
                    uint16_t code = COBT_ALPHANUMERIC) {
  Operand o;
  o.desc.type = code;
  o.desc.start = start;
  o.desc.length = length == kWholeText ? static_cast<int32_t>(s.size()) : length;
  o.bytes.assign(s.begin(), s.end());
  if (o.bytes.empty())
    o.bytes.push_back(0); // a valid address for an empty text
  return o;
}

// Works on a copy, so the caller's operand keeps its code. The bytes are not converted to suit the
// new one.
inline Operand withCode(Operand o, uint16_t code) {
  o.desc.type = code;
  return o;
}

// Keeps the return code of each routine apart from the result word it writes.
struct Answers {
  uint16_t rcEq, rcLt, rcGt;
  int32_t eq, lt, gt;
};

// Each result word starts at 0x55 so that a routine that does not write it
// shows.
inline Answers compareWith(CobCompareFn *eq, CobCompareFn *lt, CobCompareFn *gt, const Operand &a,
                           const Operand &b) {
  Answers r{};
  r.eq = r.lt = r.gt = 0x55;
  r.rcEq = eq(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &r.eq);
  r.rcLt = lt(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &r.lt);
  r.rcGt = gt(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &r.gt);
  return r;
}

inline Answers compare(const Operand &a, const Operand &b) {
  return compareWith(QTRGCEQ, QTRGCLT, QTRGCGT, a, b);
}

inline std::vector<QtrTestMessage> messages() {
  // Sized once, because growing the vector would move the elements and leave their text pointers
  // behind. Copying the returned vector has the same effect, so read texts from the vector
  // returned here.
  std::vector<QtrTestMessage> all(static_cast<size_t>(qtrTestMessageCount()));
  for (size_t i = 0; i < all.size(); ++i)
    qtrTestMessage(static_cast<int32_t>(i),
                   &all[i]); // texts point into the element
  return all;
}

inline QtrTestCounts counts() {
  QtrTestCounts c{};
  qtrTestCounts(&c);
  return c;
}

} // namespace cobtest
