// A condition raised inside a guarded entry ends it with the failure value and
// leaves the run time's state as it was.
#include "pli_eval.hpp"

#include "orxws20.h"

#include <gtest/gtest.h>

namespace {

using namespace plieval;

// The member initializers read the run time when an object is constructed, so declaring a const
// RunTimeState just before a guarded call is what takes the snapshot.
struct RunTimeState {
  PLI_CONDITION_RECORD *record = ORXPERNG();
  int32_t depth = kbrCondHandRecursionCountQuery();
  KBR_REGISTRATION *registration = KBRGRR();
};

void expectSame(const RunTimeState &before) {
  EXPECT_EQ(ORXPERNG(), before.record);
  EXPECT_EQ(kbrCondHandRecursionCountQuery(), before.depth);
  EXPECT_EQ(KBRGRR(), before.registration);
}

TEST(GuardedEntry, EveryConditionGivesTheFailure) {
  ORXINITX();
  const struct {
    const char *name;
    void (*raise)();
  } cases[] = {
      {"escape", [] { fail(1041); }},
      {"neglen", [] { raiseNegativeLength(); }},
      {"zerodivide", [] { ORXPERZD(); }},
      {"fixedoverflow", [] { ORXPERFO(); }},
      {"size", [] { ORXPERSI(); }},
      {"error", [] { ORXPERNP("BODY", 4); }},
      {"conversion",
       [] {
         // The last argument points at the 'x', the first character that is not a digit.
         const char text[] = "12x";
         ORXPERRA(0, text, 3, text + 2);
       }},
  };
  for (const auto &c : cases) {
    const RunTimeState before;
    // The lambda would return 32 if raise came back, so 33 can only be the failure value handed to
    // guarded.
    const uint16_t result = guarded("DBGEVALUATEEXPR", uint16_t{33}, [&]() -> uint16_t {
      c.raise();
      return 32;
    });
    EXPECT_EQ(result, 33) << c.name;
    expectSame(before);
    // The next call works.
    EXPECT_EQ(guarded("DBGEVALUATEEXPR", uint16_t{33}, [] { return uint16_t{32}; }), 32) << c.name;
    expectSame(before);
  }
}

TEST(GuardedEntry, ConditionFromANestedGuardedCall) {
  const RunTimeState before;
  const uint16_t outer = guarded("OUTER", uint16_t{3}, [] {
    // The inner failure must stop at INNER: the outer lambda then sees 11 and returns 2. A result
    // of 3 would mean the condition had ended OUTER too, and 0 that INNER gave another value.
    const uint16_t inner = guarded("INNER", uint16_t{11}, []() -> uint16_t { fail(1001); });
    return inner == 11 ? uint16_t{2} : uint16_t{0};
  });
  EXPECT_EQ(outer, 2);
  expectSame(before);
}

} // namespace
