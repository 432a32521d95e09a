// Branches answered by one compare on the end-to-end road: the corpus of
// three-way signs and adjacent tests prints what its C twin prints at every
// level, and at level 3 a label reached one way from a branch on the same
// operands reads that branch's flags without a compare of its own.
#include "corpus_road.h"

#include <string>

namespace {

using SharedComparesE2e = opttest::PhasesE2e;
using opttest::default_phases;

int compares(const std::string &proc) {
  return opttest::count_in_procedure("shared_compares", 3, proc, "\tcmp ");
}

TEST_F(SharedComparesE2e, TheCorpusPrintsWhatItsTwinPrintsAtEveryLevel) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("shared_compares", level, default_phases), "") << level;
}

TEST_F(SharedComparesE2e, ABranchAfterALabelReachedOneWayReadsTheEarlierFlags) {
  ASSERT_EQ(opttest::run_corpus("shared_compares", 3, default_phases), "");
  // One compare for both tests, signed and unsigned relations alike.
  for (const char *proc : {"sgn", "sgn_exchanged", "sgn_mixed", "order3"})
    EXPECT_EQ(compares(proc), 1) << proc;
  // Its label is reached by two branches with flags of their own.
  EXPECT_EQ(compares("two_ways"), 2);
}

} // namespace
