// Chains of one operator put in order of use on the end-to-end road: the
// corpus prints what its C twin prints at every level, and at level 3 the
// sum whose most read leaf went deepest adds it after both products.
#include "corpus_road.h"

#include <string>

namespace {

using CommutativeChainsE2e = opttest::PhasesE2e;
using opttest::default_phases;

TEST_F(CommutativeChainsE2e, TheCorpusPrintsWhatItsTwinPrintsAtEveryLevel) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("commutative_chains", level, default_phases), "") << level;
}

// The products before the first addition of often_read, as objdump shows it.
int products_before_first_add(int level) {
  std::string object =
      cgtest::temp_dir() + "/opt_e2e/commutative_chains_" + std::to_string(level) + "/u.o";
  int products = 0;
  for (const auto &[address, line] : opttest::procedure_code(object, "often_read")) {
    if (line.find("\tadd ") != std::string::npos)
      return products;
    products += line.find("\timul ") != std::string::npos;
  }
  return -1;
}

TEST_F(CommutativeChainsE2e, TheMostReadLeafOfASumIsAddedLast) {
  // (a*b + (a-n)*b) + n with n read four times: n goes deepest in the chain,
  // and the selection then adds the two products first.
  ASSERT_EQ(opttest::run_corpus("commutative_chains", 3, default_phases), "");
  EXPECT_EQ(products_before_first_add(3), 2);
  // Without the adjustments n is added to the first product.
  ASSERT_EQ(opttest::run_corpus("commutative_chains", 2, default_phases), "");
  EXPECT_EQ(products_before_first_add(2), 1);
}

} // namespace
