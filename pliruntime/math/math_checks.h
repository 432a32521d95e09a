// What the callable math services share: the ERROR they raise and constants
// held in the precision of a letter (0 single, 1 double, 2 extended).
#pragma once

#include "orxws20.h"

#include <cmath>
#include <cstdint>

namespace pli::math {

inline void math_error(int subcode, int detail) { ORXPERRC(PLI_ERROR, subcode, detail); }

template <int L> constexpr int pick(int s, int d, int q) { return L == 0 ? s : L == 1 ? d : q; }

template <int L> auto limit(float s, double d, long double q) {
  if constexpr (L == 0)
    return s;
  else if constexpr (L == 1)
    return d;
  else
    return q;
}

// Bound of the argument of a circular function: 2 ** 63, extended 2 ** 64.
template <int L> auto circular_bound() { return limit<L>(0x1p63f, 0x1p63, 0x1p64L); }

} // namespace pli::math
