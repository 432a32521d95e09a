// A run started by the real driver, for tests of the run's services: messages and listing lines
// are read back from the test compiler's recorded message and print calls.
#pragma once

#include "fake_pli_services.hpp"
#include "macro_run.h"
#include "macro_storage.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"
#include "run_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pp::macro::test {

class DriverRunFixture : public ::testing::Test {
protected:
  void SetUp() override { startRun(); }
  void TearDown() override { endRun(); }

  // Starts the run with OPTIONS as the option string, PREPARE scripting the compiler first; the
  // run ends at TearDown.
  void startRun(const std::string &options = "",
                const std::function<void(pp::test::PpTestCompiler &)> &prepare = {});
  void endRun();
  // Runs body; answers the message number that ended the run, or 0.
  template <class Body> int32_t runEndsWith(Body &&body) {
    try {
      body();
    } catch (const RunEnded &ended) {
      ended_ = true;
      return ended.message();
    }
    return 0;
  }
  // The messages issued since the last clearMessages(), reported through the compiler, their
  // inserts as written (without the quotes and the closing "." and blank the report adds).
  std::vector<RecordedMessage> messages();
  std::vector<int32_t> messageNumbers();
  bool runEnded() const { return ended_; }
  void clearMessages();
  // The lines printed since the last clearPrinted(), from the compiler's print calls: a skip of k
  // lines before a line is its carriage control k + 1. The message report's lines are left out.
  std::vector<PrintedLine> printed() const;
  void clearPrinted() { listing_seen_ = compiler_->listing().size(); }
  void makePassTable(int entries) { test::makePassTable(state_, entries); }
  int16_t makePassDictionary(int pass) { return test::makePassDictionary(state_, pass); }

  pp::test::FakePliServices fake_pli_;
  pp::RuntimePliServices pli_{fake_pli_};
  std::unique_ptr<pp::test::PpTestCompiler> compiler_;
  MACRO_RUN_STATE state_{};
  std::unique_ptr<RunBinding> binding_;

private:
  size_t listing_seen_ = 0;
  size_t messages_seen_ = 0;
  std::vector<std::pair<size_t, size_t>> report_lines_; // listing ranges of message reports
  bool ended_ = false;
};

} // namespace pp::macro::test
