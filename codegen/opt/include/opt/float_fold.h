// Floating-point evaluation for constant folding, on the 80-bit extended
// format of the host's floating-point unit.
#pragma once

#include <cstdint>

struct IlNode;

// Result slots of the evaluators.
extern long double fp_result_float;
extern int64_t fp_result_int;

// Evaluates the unary `node` (1, 2 or 65) on `x`, operand 1's value when it is
// floating; an integer-constant operand is read from the node. False when
// refused or when invalid, division by zero, overflow or underflow is raised.
bool fp_eval_unary(const IlNode *node, long double x);
// The same keeping every floating result exact in 80 bits.
bool fp_eval_unary_wide(const IlNode *node, long double x);
// Evaluates the binary `node` with `a` operand 1's value and `b` operand 2's.
bool fp_eval_binary(const IlNode *node, long double a, long double b);
// 4, 8 or 16: the narrowest size that holds `r` exactly.
int32_t fp_min_exact_size(long double r);

// The 10 value bytes of `x` in the 80-bit format (bytes 10..15 zero).
void fp_to_bytes(long double x, uint8_t out[16]);
// A value of `size` (4, 8 or 16) bytes widened exactly.
long double fp_from_bytes(const uint8_t *value, int32_t size);
// `x` rounded to `size` bytes (4 or 8; 16 keeps it); false on overflow or
// underflow, when `rounded` is left alone.
bool fp_round_to(long double x, int32_t size, long double *rounded);
// 1 / v rounded to `size` bytes; false when a refusing flag is raised.
bool fp_reciprocal(long double v, int32_t size, long double *result);
