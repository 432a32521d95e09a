// Last and exit values of counted loops, and the unrolling choice, checked
// against the loop itself run step by step.
#include "opt/loop_transforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

bool holds(uint8_t relation, int64_t a, int64_t b) {
  switch (relation) {
  case REL_EQUAL:
    return a == b;
  case REL_GREATER_EQUAL:
    return a >= b;
  case REL_GREATER:
    return a > b;
  case REL_LESS_EQUAL:
    return a <= b;
  case REL_LESS:
    return a < b;
  default:
    return a != b;
  }
}

struct Outcome {
  std::optional<int64_t> last;
  std::optional<int64_t> exit;
};

// The loop as the code runs it: body, step, test of the stepped value; none
// when it has not ended after many trips.
Outcome simulate(const CountedLoop &l) {
  int64_t i = l.initial;
  for (int trip = 0; trip < 1000; ++trip) {
    int64_t top = i;
    i += l.step;
    if (!holds(l.relation, i, l.bound))
      return {top, i};
  }
  return {};
}

std::string name(const CountedLoop &l) {
  return "rel " + std::to_string(l.relation) + " v " + std::to_string(l.initial) + " u " +
         std::to_string(l.bound) + " w " + std::to_string(l.step);
}

TEST(LoopRanges, EdgeCasesOfTheCountedLoops) {
  struct Row {
    CountedLoop loop;
    int64_t last;
    int64_t exit;
  };
  const Row rows[] = {
      {{REL_LESS, 0, 10, 1}, 9, 10},          {{REL_LESS, 0, 10, 3}, 9, 12},
      {{REL_GREATER_EQUAL, 10, 3, -3}, 4, 1}, {{REL_LESS_EQUAL, 1, 100, 1}, 100, 101},
      {{REL_NOT_EQUAL, 10, 1, -3}, 4, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(name(r.loop));
    EXPECT_EQ(iv_last_value(r.loop), r.last);
    EXPECT_EQ(iv_exit_value(r.loop), r.exit);
  }
}

// Every relation, start, bound and step in a small range: a value, when
// given, is the one the running loop shows, and a loop that ends within a
// few trips of a bound it reaches by stepping gets a value.
TEST(LoopRanges, AgreeWithTheRunningLoop) {
  const uint8_t relations[] = {REL_EQUAL,      REL_GREATER_EQUAL, REL_GREATER,
                               REL_LESS_EQUAL, REL_LESS,          REL_NOT_EQUAL};
  int known = 0;
  for (uint8_t rel : relations)
    for (int64_t v = -12; v <= 12; ++v)
      for (int64_t u = -12; u <= 12; ++u)
        for (int64_t w = -5; w <= 5; ++w) {
          CountedLoop l{rel, v, u, w};
          Outcome run = simulate(l);
          std::optional<int64_t> last = iv_last_value(l);
          std::optional<int64_t> exit = iv_exit_value(l);
          if (!last) {
            EXPECT_FALSE(exit) << name(l);
            continue;
          }
          ++known;
          ASSERT_TRUE(run.last.has_value()) << name(l) << " never ends";
          EXPECT_EQ(last, run.last) << name(l);
          EXPECT_EQ(exit, run.exit) << name(l);
        }
  EXPECT_GT(known, 0);
  // Loops stepping towards an ordered bound always get values.
  for (int64_t w = 1; w <= 5; ++w) {
    EXPECT_TRUE(iv_last_value({REL_LESS, -7, 11, w})) << w;
    EXPECT_TRUE(iv_last_value({REL_GREATER, 11, -7, -w})) << w;
  }
}

TEST(LoopRanges, UnsignedCounterGoingDownUnderLessThanHasNoValue) {
  for (uint8_t rel : {REL_LESS, REL_LESS_EQUAL}) {
    CountedLoop l{rel, 20, 10, -1, true};
    EXPECT_FALSE(iv_last_value(l)) << int(rel);
    EXPECT_FALSE(iv_exit_value(l)) << int(rel);
  }
  // A counter that does not move never gets a value.
  EXPECT_FALSE(iv_last_value({REL_LESS, 0, 10, 0}));
}

// Each closing test of either jump form, normalised and counted, gives the
// trips the running loop makes.
TEST(UnrollChoice, NormalisedTestsCountTheTripsTheLoopRuns) {
  const uint8_t relations[] = {REL_EQUAL,      REL_GREATER_EQUAL, REL_GREATER,
                               REL_LESS_EQUAL, REL_LESS,          REL_NOT_EQUAL};
  const uint8_t inverse[] = {REL_NOT_EQUAL, REL_LESS,          REL_LESS_EQUAL,
                             REL_GREATER,   REL_GREATER_EQUAL, REL_EQUAL};
  int counted = 0;
  for (int r = 0; r < 6; ++r)
    for (bool when_true : {true, false}) {
      std::optional<NormalTest> n = unroll_normalise(relations[r], when_true);
      ASSERT_TRUE(n) << int(relations[r]);
      EXPECT_TRUE(n->relation == REL_GREATER_EQUAL || n->relation == REL_LESS_EQUAL ||
                  n->relation == REL_EQUAL || n->relation == REL_NOT_EQUAL);
      // The loop goes round while the jump is taken.
      const uint8_t going_on = when_true ? relations[r] : inverse[r];
      for (int64_t v = -9; v <= 9; ++v)
        for (int64_t u = -9; u <= 9; ++u)
          for (int64_t w = -4; w <= 4; ++w) {
            std::optional<int64_t> trips = unroll_trip_count(n->relation, v, u + n->adjustment, w);
            if (!trips)
              continue;
            ++counted;
            int64_t i = v, runs = 0;
            do {
              ++runs;
              i += w;
            } while (holds(going_on, i, u) && runs < 1000);
            EXPECT_EQ(*trips, runs) << name({going_on, v, u, w}) << " when true " << when_true;
          }
    }
  EXPECT_GT(counted, 0);
  EXPECT_FALSE(unroll_normalise(13, true));
  // for i = 1 to 100: i = i + 1; if (i <= 100) goto top
  EXPECT_EQ(unroll_trip_count(REL_LESS_EQUAL, 1, 100, 1), 100);
  EXPECT_EQ(unroll_trip_count(REL_LESS_EQUAL, 1, 100, -1), std::nullopt);
  EXPECT_EQ(unroll_trip_count(REL_NOT_EQUAL, 0, 10, 3), std::nullopt);
  EXPECT_EQ(unroll_trip_count(REL_LESS_EQUAL, 1, 100, 0), std::nullopt);
}

TEST(UnrollChoice, CompletePartialAndPeeled) {
  struct Row {
    int64_t trips;
    UnrollBody body;
    bool prepass;
    bool complete;
    int64_t factor;
    int64_t remainder;
  };
  const Row rows[] = {
      {10, {9, 9}, false, true, 10, 0},               // 100 / 9 = 11 >= 10
      {12, {9, 9}, false, false, 4, 0},               // 5 + 2 exceeds 5; 4 divides 12
      {13, {9, 9}, false, false, 4, 1},               // one trip peeled
      {100, {9, 9}, false, false, 5, 0},              // 50 / 9 = 5 divides 100
      {101, {9, 9}, false, false, 4, 1},              // 5 + 1 exceeds 5
      {101, {9, 9, true}, false, false, 0, 0},        // a branch needs no remainder: no factor
      {102, {9, 9, false, true}, false, false, 3, 0}, // scaled bounds: exact divisors only
      {100, {9, 9}, true, false, 0, 0},               // the pre-pass unrolls only completely
      {10, {9, 9}, true, true, 10, 0},
      {100, {30, 30}, false, false, 0, 0}, // 50 / 30 = 1: no factor
      {100, {0, 0}, true, true, 100, 0},   // size 0 counts as 1
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.trips);
    UnrollChoice c = unroll_choose(r.trips, r.body, r.prepass);
    EXPECT_EQ(c.complete, r.complete);
    EXPECT_EQ(c.factor, r.factor);
    EXPECT_EQ(c.remainder, r.remainder);
    if (!c.complete && c.factor >= 2) {
      // The copies and the peeled trips make up the trips exactly.
      EXPECT_EQ((r.trips - c.remainder) % c.factor, 0);
      EXPECT_LE(c.factor + (c.factor > 3 ? c.remainder : 0), 50 / r.body.partial_size);
    }
  }
}

} // namespace
