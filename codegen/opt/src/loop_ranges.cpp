// Ranges of counted loops: the counter's last and exit values.
#include "opt/loop_transforms.h"

namespace {

// A remainder with the sign of the dividend, as C++ gives it.
int64_t rem(int64_t a, int64_t b) { return a % b; }

} // namespace

std::optional<int64_t> iv_last_value(const CountedLoop &loop) {
  const int64_t v = loop.initial;
  const int64_t w = loop.step;
  int64_t u = loop.bound;
  if (w == 0)
    return std::nullopt; // a counter that never moves gives no range
  // An unsigned counter going down never falls below zero: the test decides
  // nothing but wrap-around.
  const bool unsigned_down =
      loop.is_unsigned && w < 0 && (loop.relation == REL_LESS_EQUAL || loop.relation == REL_LESS);
  if (unsigned_down)
    u = 0;
  // A stepped first value that fails the test ends the loop after one trip.
  bool again = false;
  switch (loop.relation) {
  case REL_GREATER_EQUAL:
    again = v + w >= u;
    break;
  case REL_GREATER:
    again = v + w > u;
    break;
  case REL_LESS_EQUAL:
    again = v + w <= u;
    break;
  case REL_LESS:
    again = v + w < u;
    break;
  default:
    break;
  }
  switch (loop.relation) {
  case REL_EQUAL:
    // Goes round again only when the stepped value hits the bound.
    return v + w == u ? u : v;
  case REL_GREATER_EQUAL:
    if (!again)
      return v;
    if (w >= 0)
      return std::nullopt;
    return u + rem(v - u, w);
  case REL_GREATER: {
    if (!again)
      return v;
    if (w >= 0)
      return std::nullopt;
    int64_t r = rem(v - u, w);
    return r != 0 ? u + r : u - w;
  }
  case REL_LESS_EQUAL:
    if (!unsigned_down && !again)
      return v;
    if (w <= 0)
      return std::nullopt;
    return u + rem(v - u, w);
  case REL_LESS: {
    if (!unsigned_down && !again)
      return v;
    if (w <= 0)
      return std::nullopt;
    int64_t r = rem(v - u, w);
    return r != 0 ? u + r : u - w;
  }
  case REL_NOT_EQUAL:
    // Ends only when the stepped values meet the bound exactly.
    if (rem(u - v, w) != 0)
      return std::nullopt;
    if (w < 0)
      return v > u ? std::optional<int64_t>(u - w) : std::nullopt;
    return v < u ? std::optional<int64_t>(u - w) : std::nullopt;
  default:
    return std::nullopt;
  }
}

std::optional<int64_t> iv_exit_value(const CountedLoop &loop) {
  std::optional<int64_t> last = iv_last_value(loop);
  if (!last)
    return std::nullopt;
  // The body runs with the last value and the closing step follows it.
  return *last + loop.step;
}
