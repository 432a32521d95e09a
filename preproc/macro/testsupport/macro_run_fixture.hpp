// Fakes of the statement compiler's routines and a run set up as the driver
// does.
#pragma once

#include "fake_pli_services.hpp"
#include "interpreter_fake.hpp"
#include "macro_storage.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pp::macro::test {

// A run as the driver sets one up: test compiler, run state, request blocks,
// ZAMKUSTI.
class MacroRunFixture : public ::testing::Test {
protected:
  void SetUp() override { startRun(); }
  void TearDown() override { endRun(); }

  void startRun();
  void endRun();
  // Runs body; answers the message number that ended the run, or 0.
  template <class Body> int32_t runEndsWith(Body &&body) {
    try {
      body();
    } catch (const RunEnded &ended) {
      return ended.message();
    }
    return 0;
  }
  std::string endedInsert() const { return statementCompilerFake().ended_insert; }
  // The lines ZAMKPRNT printed since the last clearPrinted(), from the compiler's print calls:
  // a skip of k lines before a line is its carriage control k + 1.
  std::vector<PrintedLine> printed() const {
    return printedLines(compiler_->listing(), listing_seen_);
  }
  void clearPrinted() { listing_seen_ = compiler_->listing().size(); }
  // Frees every table but table 1.
  void freeAllTables() { test::freeAllTables(state_); }
  // The driver's tables: global dictionary (static and cross-reference tables with xref), pass
  // table with open code as pass 1, invocation table and the open-code activation, each held by
  // a static anchor; run-state fields as the driver sets them.
  void driverSetUp(bool xref = false);
  // A zeroed pass table of ENTRIES entries, held in the run state.
  void makePassTable(int entries) { test::makePassTable(state_, entries); }
  // A dictionary for pass PASS (from 1), recorded in its pass-table entry.
  int16_t makePassDictionary(int pass) { return test::makePassDictionary(state_, pass); }

  TABLE_ANCHOR global_anchor_{};
  TABLE_ANCHOR pass_anchor_{};
  TABLE_ANCHOR invocation_anchor_{};
  int16_t invocation_table_ = 0;

  pp::test::FakePliServices fake_pli_;
  pp::RuntimePliServices pli_{fake_pli_};
  std::unique_ptr<pp::test::PpTestCompiler> compiler_;
  MACRO_RUN_STATE state_{};
  PP_STORAGE_REQUEST get_request_{};
  PP_STORAGE_REQUEST free_request_{};
  std::unique_ptr<RunBinding> binding_;
  size_t listing_seen_ = 0;
};

} // namespace pp::macro::test
