// The constant folds of the operator nodes, by node kind code. Integer values are 64-bit two's
// complement patterns read as signed or unsigned by the fold chosen; floating values are the
// host's extended precision.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeExpr;
class FeType;

// Binary operators (kind codes 5-20): the signed and the unsigned integer folds, and the floating
// fold (in double precision when DOUBLEPRECISION, else extended). A zero divisor folds to 0 and
// the smallest value divided by -1 to itself (remainder 0): no fold traps.
int64_t feFoldSigned(uint8_t kind, int64_t left, int64_t right);
int64_t feFoldUnsigned(uint8_t kind, int64_t left, int64_t right);
long double feFoldFloating(uint8_t kind, long double left, long double right, bool doublePrecision);

// The unary arithmetic operators (kind codes 25-28).
int64_t feFoldUnaryInteger(uint8_t kind, int64_t value);
long double feFoldUnaryFloating(uint8_t kind, long double value);

// A floating value truncated toward zero to a signed integer of BITS (32 or 64) bits; out of
// range, or not a number, gives the most negative value of that width (the i386 answer).
int64_t feTruncateFloating(long double value, int bits);

// The value of a constant operand read as an integer or as a floating value, whatever its type.
int64_t feOperandInteger(const FeExpr *operand);
long double feOperandFloating(const FeExpr *operand);
bool feIsFloatingType(FeType *type);
bool feIsIntegralType(FeType *type);

// The integer fold of a binary node: unsigned when an operand of unsigned type has its top bit
// set, else signed; fitted to the node's type.
int64_t feFoldIntOperands(const FeExpr *node, int64_t left, int64_t right);

} // namespace orx::fe
