// A run of the table-driven macro facility set up as the entry does, on the
// test compiler, without the phases.
#pragma once

#include "fake_pli_services.hpp"
#include "nmac_run.h"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nmac::test {

class RunFixture : public ::testing::Test {
protected:
  void SetUp() override { compiler.setProfile(pp::test::Profile::Nmacro); }
  // The run state, services and work areas of a run.
  void start();
  // Frees the run; no block may be left and no finding made.
  void finish();
  // Runs BODY inside the exit label; answers whether it left through it.
  template <class Body> bool exits(Body &&body) {
    pp::ResumePoint label;
    run().exit_label = &label;
    const bool left = label.run(body) != 0;
    run().exit_label = nullptr;
    return left;
  }
  // The numbers of the queued messages, in queue order.
  std::vector<int32_t> queued() const;

  pp::test::PpTestCompiler compiler;
  pp::test::FakePliServices pli;
};

} // namespace nmac::test
