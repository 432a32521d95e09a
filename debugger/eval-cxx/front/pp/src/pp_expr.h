// Evaluation of `#if` expressions with the C89 widths.
#pragma once

#include "pp/pp_token.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orx::pp {

// Type codes: 11 signed 32 bits, 12 unsigned 32 bits, 13 signed 64 bits, 14 unsigned 64 bits.
struct PpValue {
  int64_t value = 0;
  int type = 11;
};

// Parentheses, unary operators and conditionals nest at most this deep.
constexpr unsigned kPpExprNestingLimit = 256;

struct PpExprResult {
  bool ok = false;
  PpValue value;
  size_t stop = 0;      // index of the first token not consumed
  bool tooDeep = false; // failed at STOP: the nesting passed kPpExprNestingLimit
};

// Messages: preprocessor number, the token it is about, its first insert.
using PpExprReport = std::function<void(int n, const PpTok *at, const std::string &text)>;

// Evaluates TOKS (macros already replaced, `defined` already answered).
PpExprResult ppEvalIfExpr(const std::vector<PpTok> &toks, bool longLong,
                          const PpExprReport &report);

} // namespace orx::pp
