// How far to unroll a counted one-block loop.
#include "opt/loop_transforms.h"

UnrollChoice unroll_choose(int64_t trips, const UnrollBody &body, bool prepass) {
  UnrollChoice choice;
  const int64_t complete_size = body.complete_size > 0 ? body.complete_size : 1;
  const int64_t partial_size = body.partial_size > 0 ? body.partial_size : 1;
  // Complete unrolling is allowed while the copies stay within 100 in total: size 10 permits 10
  // trips but not 11. Zero trips also qualify, with factor 0.
  if (trips >= 0 && 100 / complete_size >= trips) {
    choice.complete = true;
    choice.factor = trips;
    return choice;
  }
  if (prepass || trips < 2)
    return choice;
  const int64_t most = 50 / partial_size;
  // The largest factor is tried first. With `most` 10 and 23 trips, 10, 9 and 8 leave 3, 5 and 7
  // trips and exceed the limit; 7 leaves 2 and is taken.
  for (int64_t f = most < trips ? most : trips; f >= 2; --f) {
    const int64_t r = trips % f;
    if (body.scaled_bounds) {
      if (r == 0) {
        choice.factor = f;
        return choice;
      }
      continue;
    }
    // Factors 2 and 3 are exempt from counting the peeled trips.
    if (f > 3 && f + r > most)
      continue;
    if (r != 0 && body.has_branch)
      continue;
    choice.factor = f;
    choice.remainder = r;
    return choice;
  }
  return choice;
}

std::optional<NormalTest> unroll_normalise(uint8_t relation, bool jump_when_true) {
  // A strict relation becomes an inclusive one by moving the bound by one: c > 5 is c >= 6.
  if (jump_when_true) {
    switch (relation) {
    case REL_GREATER:
      return NormalTest{REL_GREATER_EQUAL, 1};
    case REL_LESS:
      return NormalTest{REL_LESS_EQUAL, -1};
    case REL_EQUAL:
    case REL_GREATER_EQUAL:
    case REL_LESS_EQUAL:
    case REL_NOT_EQUAL:
      return NormalTest{relation, 0};
    default:
      return std::nullopt;
    }
  }
  // The jump is taken when the test fails, so the relation is negated first: not c >= 5 is c <= 4.
  switch (relation) {
  case REL_EQUAL:
    return NormalTest{REL_NOT_EQUAL, 0};
  case REL_GREATER_EQUAL:
    return NormalTest{REL_LESS_EQUAL, -1};
  case REL_GREATER:
    return NormalTest{REL_LESS_EQUAL, 0};
  case REL_LESS_EQUAL:
    return NormalTest{REL_GREATER_EQUAL, 1};
  case REL_LESS:
    return NormalTest{REL_GREATER_EQUAL, 0};
  case REL_NOT_EQUAL:
    return NormalTest{REL_EQUAL, 0};
  default:
    return std::nullopt;
  }
}

std::optional<int64_t> unroll_trip_count(uint8_t relation, int64_t start, int64_t end,
                                         int64_t step) {
  if (step == 0)
    return std::nullopt;
  if (relation == REL_NOT_EQUAL) {
    // Ends when the stepped counter meets the bound: only an exact multiple.
    if ((end - start) % step != 0)
      return std::nullopt;
    // From 0 to 10 by 2, the bound becomes 9 and the count 9 / 2 + 1 = 5.
    relation = step > 0 ? REL_LESS_EQUAL : REL_GREATER_EQUAL;
    end -= step > 0 ? 1 : -1;
  }
  if (relation == REL_LESS_EQUAL && step > 0 && start <= end)
    return (end - start) / step + 1;
  if (relation == REL_GREATER_EQUAL && step < 0 && start >= end)
    return (end - start) / step + 1;
  // Reached when the step leads away from the bound, the start is already past it, or the relation
  // is another one.
  return std::nullopt;
}
