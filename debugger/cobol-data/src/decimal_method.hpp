// The decimal and floating methods that the numeric columns share.
#pragma once

#include "compare_call.hpp"

#include <array>
#include <cstdint>

namespace cobol_data {

using Int128 = __int128;
using Packed18 = std::array<unsigned char, 10>; // 18 digits
using Packed30 = std::array<unsigned char, 16>; // up to 31 digits

enum class FirstKind { Unsigned, Signed, Zoned, Short, Long, Refused };

// First-operand codes of the numeric columns, tested in the order 100, 150, 50,
// 20, 30.
FirstKind numericFirstKind(uint16_t code);

uint64_t readUnsigned(const void *data);
int64_t readSigned(const void *data);
// BYTES bytes (up to 8), most significant first.
uint64_t readBigEndian(const void *data, int bytes);

// Where the numeric columns write message 36: the site for an unsigned first
// operand at scale 13; a signed one is 4 more, each further scale 25 more.
constexpr int kZonedSite = 994;
constexpr int kUnsignedSite = 1470;
constexpr int kSignedSite = 1946;
constexpr int kPackedSite = 2422;

// The second operand of a decimal column, in the forms the method needs.
class DecimalSecond {
public:
  virtual ~DecimalSecond() = default;
  // The 18-digit packed value P2 (into WORK, or the operand itself).
  virtual const unsigned char *packed(Packed18 &work) const = 0;
  // The integer of its digits, exactly.
  virtual Int128 integer() const = 0;
  // True when a binary second operand has 19 or 20 digits.
  virtual bool beyondPacked() const { return false; }
};

// Decimal method with the first operand on the left (scales 1 to 18, and the
// zoned column's scale 0).
void decimalMethod(const CompareCall &call, const DecimalSecond &second, int scale, int siteBase);

// Scale 0 with the sides swapped: P2 on the left and P1 on the right.
void mirroredMethod(const CompareCall &call, const DecimalSecond &second, bool secondFirst);

// Floating method: the first operand (20 or 30) against the integer N /
// 10^scale.
void floatingMethod(const CompareCall &call, bool negative, uint64_t magnitude, int scale);
void floatingMethod(const CompareCall &call, int64_t integer, int scale);

// A numeric first operand (not refused) as a double: integers rounded once,
// a single widened exactly.
double firstAsDouble(const CompareCall &call, FirstKind kind);

// F against D, unordered pairs false for equal and true for less and greater.
void floatRelation(const CompareCall &call, double first, double second);

// Answers the relation between two integers of one type.
template <class T> void answerOrdered(const CompareCall &call, T first, T second) {
  switch (call.relation) {
  case Relation::Equal:
    call.answer(first == second);
    return;
  case Relation::Less:
    call.answer(first < second);
    return;
  case Relation::Greater:
    call.answer(first > second);
    return;
  }
}

// The double nearest to (negative ? -1 : 1) * magnitude / 10^scale.
double scaledToDouble(bool negative, uint64_t magnitude, int scale);

// The integer of an 18-digit zoned or packed value, through the run time.
int64_t zonedInteger(const void *zoned);
int64_t packedInteger(const void *packed);

} // namespace cobol_data
