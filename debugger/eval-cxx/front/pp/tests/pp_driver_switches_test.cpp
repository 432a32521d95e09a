// The option block's margin, sequence, trigraph and line-synchronisation switches reach the
// preprocessor through the driver, and its message switches let 74, 104, 108 and 109 through.
#include "driver/fe_driver.h"
#include "fe/fe_options.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include "pp_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs source text through the real driver, collecting the message numbers through its diagnostics
// hook.
class PpDriverSwitches : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("INCLUDE");
    // The reset comes first, since it would otherwise drop the hook installed next.
    feResetDriverHooks();
    feDriverHooks().diagnostics = [this](const orx::pp::PpDiagnostic &d) {
      numbers.push_back(d.ppNumber);
    };
    driver = feCreateDriver();
  }
  void TearDown() override {
    driver.reset();
    orx::pp::ppTerminate();
    // The hook captures this fixture, so it must not stay installed after the test ends.
    feResetDriverHooks();
  }
  std::string run(const std::string &name, const std::string &text) {
    std::string path = pptest::tempDir() + "/" + name;
    pptest::writeFile(path, text);
    orx::fe::FeTokenList list;
    // Cleared before the source is opened, so numbers holds the messages of the latest run only.
    numbers.clear();
    EXPECT_TRUE(feBeginSource(list, path.c_str()));
    std::string s;
    for (orx::pp::PpTok t = orx::pp::ppGetToken(); t.kind != orx::pp::PpTokKind::End;
         t = orx::pp::ppGetToken())
      s += (s.empty() ? "" : " ") + t.text;
    return s;
  }
  // Info group 35 holds the enable switches of 74, 104, 108 and 109.
  void enableGroup35(bool on) {
    // The groups are counted from 1 and the array from 0, hence index 34. The change goes into the
    // innermost state and reaches the preprocessor options only through feInfoApply.
    driver->settings.infoStates.back()[34] = on ? 1 : 0;
    orx::fe::feInfoApply(driver->settings, driver->ppOptions);
  }

  std::unique_ptr<FeDriver> driver;
  std::vector<int> numbers;
};

// Margins 2 to 14 cut the X in column 1, and sequence columns 11 to 14 cut 0010 and 0020. The
// blanks in the text place the numbers in exactly those columns, so changing its layout changes
// the result.
TEST_F(PpDriverSwitches, MarginsAndSequenceColumns) {
  const std::string text = "Xint a;   0010\n"
                           " b='?\?='; 0020\n";
  EXPECT_EQ(run("plain.c", text), "Xint a ; 0010 b = '#' ; 0020");
  EXPECT_TRUE(numbers.empty()); // 108 is off by default

  orx::fe::FePpOptions &pp = driver->ppOptions;
  pp.margins = true;
  pp.leftMargin = 2;
  pp.rightMargin = 14;
  pp.sequence = true;
  pp.sequenceFirst = 11;
  pp.sequenceLast = 14;
  EXPECT_EQ(run("cut.c", text), "int a ; b = '#' ;");
  EXPECT_TRUE(numbers.empty());
  enableGroup35(true);
  EXPECT_EQ(run("cut.c", text), "int a ; b = '#' ;");
  EXPECT_EQ(numbers, (std::vector<int>{74, 104, 108, 104}));
  pp.trigraphProtection = true;
  EXPECT_EQ(run("cut.c", text), "int a ; b = '?\?=' ;");
  // Message 108 belongs to the trigraph replacement: with protection on, the three characters stay
  // as written and 108 goes.
  EXPECT_EQ(numbers, (std::vector<int>{74, 104, 104}));
  enableGroup35(false);
  EXPECT_EQ(run("cut.c", text), "int a ; b = '?\?=' ;");
  EXPECT_TRUE(numbers.empty());
}

// The setting is changed between two runs because the options are looked at after a source has
// been opened with it.
TEST_F(PpDriverSwitches, PositionTrackingTurnsLineSynchronisationOn) {
  run("sync.c", "a\n");
  EXPECT_FALSE(orx::pp::ppGetOptions().lineSync);
  driver->settings.listingPosition = true;
  run("sync.c", "a\n");
  EXPECT_TRUE(orx::pp::ppGetOptions().lineSync);
}

} // namespace
