// Induction-variable ranges and the unrolling decision of counted loops.
#pragma once

#include <cstdint>
#include <optional>

// Relations of a closing test, as IL codes.
enum : uint8_t {
  REL_EQUAL = 18,
  REL_GREATER_EQUAL = 19,
  REL_GREATER = 20,
  REL_LESS_EQUAL = 21,
  REL_LESS = 22,
  REL_NOT_EQUAL = 23,
};

// A counter that starts at `initial`, steps by `step` at the bottom of the
// loop and goes round again while (counter `relation` `bound`) holds for the
// stepped value. `is_unsigned` for a counter of data type 6.
struct CountedLoop {
  uint8_t relation;
  int64_t initial;
  int64_t bound;
  int64_t step;
  bool is_unsigned = false;
};

// The last value the counter holds at the top of the body; none when the
// loop does not end or the relation is not one of the six.
std::optional<int64_t> iv_last_value(const CountedLoop &loop);
// The counter's value once the loop has ended; none when not known.
std::optional<int64_t> iv_exit_value(const CountedLoop &loop);

// A closing test brought to greater-or-equal, less-or-equal, equal or not
// equal with the bound moved by `adjustment`: the loop goes round again while
// (counter `relation` bound + adjustment).
struct NormalTest {
  uint8_t relation;
  int8_t adjustment;
};
// `jump_when_true` for IL code 9, false for IL code 8; none for a relation
// that is not one of the six.
std::optional<NormalTest> unroll_normalise(uint8_t relation, bool jump_when_true);
// The trips of a bottom-tested loop from `start` to `end` (the adjusted
// bound) by `step` under a normalised relation; none when the step does not
// fit the relation, a not-equal bound is never met exactly, or the start is
// already beyond the end.
std::optional<int64_t> unroll_trip_count(uint8_t relation, int64_t start, int64_t end,
                                         int64_t step);

// What to do with a one-block counted loop.
struct UnrollChoice {
  bool complete = false; // unroll every trip into straight-line code
  int64_t factor = 0;    // copies of the body per trip otherwise (0: leave it)
  int64_t remainder = 0; // trips peeled off before the loop
};

// The body as measured: its sizes for complete and partial unrolling, and
// whether it holds a conditional jump or a call of a built-in without side
// effects.
struct UnrollBody {
  int32_t complete_size;
  int32_t partial_size;
  bool has_branch = false;
  bool scaled_bounds = false; // start or end is a multiply or a left shift
};

// Chooses complete unrolling when every trip fits, else the largest factor
// the partial size allows; `prepass` allows no partial unrolling.
UnrollChoice unroll_choose(int64_t trips, const UnrollBody &body, bool prepass);
