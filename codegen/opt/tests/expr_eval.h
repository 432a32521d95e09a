// A small evaluator of integer IL trees over named variables, to check that a
// rewritten tree computes what the tree it replaced did.
#pragma once

#include "il/il.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace exprtest {

using Env = std::map<std::string, int64_t>;

// Cuts v to size bytes, then sign-extends for type 5 and zero-extends for other types: 200 in one
// byte becomes -56 as type 5 and stays 200 as type 6. Sizes of 8 and more return early, which also
// avoids a shift by 64.
inline int64_t fit(int64_t v, int32_t size, uint8_t type) {
  if (size >= 8)
    return v;
  int bits = 8 * size;
  uint64_t m = (uint64_t{1} << bits) - 1;
  uint64_t u = static_cast<uint64_t>(v) & m;
  if (type == 5 && (u >> (bits - 1)) & 1)
    return static_cast<int64_t>(u | ~m);
  return static_cast<int64_t>(u);
}

// Evaluates the operands first and fits each result to the node's size and type. An unknown
// variable, an unhandled code or a division by zero gives nullopt, which passes up through every
// enclosing node.
inline std::optional<int64_t> eval(const IlNode *n, const Env &env) {
  auto op = [&](int i) { return eval(n->operands[i], env); };
  auto done = [&](int64_t v) -> std::optional<int64_t> { return fit(v, n->size, n->data_type); };
  switch (n->opcode) {
  case 27:
    return opt_const_value(n);
  case 30: {
    auto it = env.find(std::string(n->symbol->name, n->symbol->name_length));
    if (it == env.end())
      return std::nullopt;
    return fit(it->second, n->size, n->data_type);
  }
  default:
    break;
  }
  std::optional<int64_t> a = n->operand_count > 0 ? op(0) : std::nullopt;
  std::optional<int64_t> b = n->operand_count > 1 ? op(1) : std::nullopt;
  // Leaf codes not handled above end here too, so operand 0 exists from this point on.
  if (!a || (n->operand_count > 1 && !b))
    return std::nullopt;
  // x is operand 0 and y operand 1. Subtraction, division and shifts take y as the left side: code
  // 17 with operands 3 and 10 gives 7.
  int64_t x = *a;
  int64_t y = b ? *b : 0;
  bool is_signed = n->operands[0]->data_type == 5;
  switch (n->opcode) {
  case 1:
    return done(x < 0 ? -x : x);
  case 2:
    return done(-x);
  case 97:
    return done(~x);
  case 5:
    return done(x + n->value1);
  case 65:
    return done(x);
  case 13:
  case 94:
    return done(y + x);
  case 24:
    // With x = 3, value1 = 4 and y = 100 this gives 112.
    return done(y + x * n->value1);
  case 17:
  case 93:
    return done(y - x);
  case 16:
    return done(y * x);
  case 14:
    if (x == 0)
      return std::nullopt;
    // The node's own type picks signed or unsigned division. The unsigned case refits both sides
    // as type 6, so a 4-byte -1 divides as 4294967295 and not as a 64-bit value.
    return done(n->data_type == 5
                    ? y / x
                    : static_cast<int64_t>(static_cast<uint64_t>(fit(y, n->size, 6)) /
                                           static_cast<uint64_t>(fit(x, n->size, 6))));
  case 15:
  case 95: {
    if (x == 0)
      return std::nullopt;
    int64_t r = n->data_type == 5 ? y % x
                                  : static_cast<int64_t>(static_cast<uint64_t>(fit(y, n->size, 6)) %
                                                         static_cast<uint64_t>(fit(x, n->size, 6)));
    // Code 95 moves a negative remainder up by the size of the divisor: -7 by 4 leaves -3 and
    // gives 1, where code 15 gives -3.
    if (n->opcode == 95 && r < 0)
      r += x < 0 ? -x : x;
    return done(r);
  }
  case 44:
    return done(x & y);
  case 45:
    return done(x | y);
  case 46:
    return done(x ^ y);
  case 48:
  case 50:
    // A shift by a negative count or by 64 and more is undefined in C++, so those counts get a
    // fixed result. The shift is done unsigned in 64 bits, and done() drops what lies beyond the
    // node's size.
    return done((x < 0 || x >= 64) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(y) << x));
  case 49:
    // The value is refitted as signed so that copies of its top bit move in; counts out of range
    // leave only the sign.
    return done((x < 0 || x >= 64) ? (y < 0 ? -1 : 0) : fit(y, n->size, 5) >> x);
  case 51:
    // Fitting as type 6 first brings zeros in from the top: a 4-byte -8 shifted by 1 gives
    // 2147483644.
    return done((x < 0 || x >= 64)
                    ? 0
                    : static_cast<int64_t>(static_cast<uint64_t>(fit(y, n->size, 6)) >> x));
  case 18:
  case 23:
  case 19:
  case 20:
  case 21:
  case 22: {
    // Signedness and width come from operand 0, because the node's own type and size describe only
    // the 0 or 1 result.
    bool s = is_signed;
    int32_t size = n->operands[0]->size;
    auto lt = [&](int64_t p, int64_t q) {
      return s ? fit(p, size, 5) < fit(q, size, 5)
               : static_cast<uint64_t>(fit(p, size, 6)) < static_cast<uint64_t>(fit(q, size, 6));
    };
    auto eq = [&](int64_t p, int64_t q) { return fit(p, size, 6) == fit(q, size, 6); };
    // Here operand 0 is the left side, unlike in the arithmetic above: with x = 3 and y = 5, code
    // 20 gives 1 and code 22 gives 0.
    bool r = n->opcode == 18   ? eq(x, y)
             : n->opcode == 23 ? !eq(x, y)
             : n->opcode == 19 ? !lt(y, x)
             : n->opcode == 20 ? lt(x, y)
             : n->opcode == 21 ? !lt(x, y)
                               : lt(y, x);
    return done(r);
  }
  default:
    return std::nullopt;
  }
}

} // namespace exprtest
