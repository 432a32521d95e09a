// The integer rules on the end-to-end road: corpora compiled with the binary
// integer rules in the Walk at levels 1, 2 and 3, linked with their C drivers
// and run under qemu-i386; each must print what its C twin prints.
#include "corpus_road.h"

namespace {

class RulesE2e : public opttest::OptFixture {};

TEST_F(RulesE2e, CorporaPrintTheSameAtEveryLevel) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {1, 2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level,
                                    [] {
                                      walk_install_rules();
                                      walk_install_integer_rules();
                                    }),
                "")
          << name << " at level " << level;
}

} // namespace
