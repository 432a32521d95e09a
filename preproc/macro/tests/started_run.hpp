// A run started by the real driver and then driven by hand, as the statement compiler drives it.
#pragma once

#include "fake_pli_services.hpp"
#include "macro_driver.h"
#include "macro_run.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pp::macro::test {

class StartedRun : public ::testing::Test {
protected:
  void start() {
    binding_ = std::make_unique<pp::macro::RunBinding>(state_);
    state_.pli = &pli_;
    pp::macro::startUp(compiler_.control());
  }
  // The normal end; the run's storage all goes back.
  void finish() {
    if (!binding_)
      return;
    pp::macro::endNormally();
    binding_.reset();
    compiler_.finishRun();
    EXPECT_EQ(compiler_.blocksHeld(), 0u);
    EXPECT_TRUE(compiler_.findings().empty());
  }
  void TearDown() override { finish(); }
  // The message report's numbers.
  std::vector<int32_t> reported() {
    ZAMKERPT();
    std::vector<int32_t> out;
    for (const auto &m : compiler_.messages())
      out.push_back(m.number);
    return out;
  }

  pp::test::PpTestCompiler compiler_;
  pp::test::FakePliServices fake_;
  pp::RuntimePliServices pli_{fake_};
  MACRO_RUN_STATE state_{};
  std::unique_ptr<pp::macro::RunBinding> binding_;
};

} // namespace pp::macro::test
