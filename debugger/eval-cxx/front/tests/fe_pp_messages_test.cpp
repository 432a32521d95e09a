// Preprocessor messages go through the front end's diagnostics: table severity, counts, the file
// table and the recording sink.
#include "driver/fe_driver.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include "../pp/tests/pp_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the preprocessor over temporary files and checks that its messages arrive as front end
// diagnostics, or at a driver hook when one is installed. drain writes the text, begins it as a
// source and pulls tokens to the end, so the messages come as a side effect of reading. Hooks and
// message counts live outside the fixture, so they are reset on both sides of a test, and the
// driver is destroyed before ppTerminate runs.
class PpReportedMessages : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("INCLUDE");
    feResetDriverHooks();
    orx::fe::feResetMessageCounts();
    driver = feCreateDriver();
  }
  void TearDown() override {
    driver.reset();
    orx::pp::ppTerminate();
    feResetDriverHooks();
    orx::fe::feResetMessageCounts();
  }
  void drain(const std::string &name, const std::string &text) {
    path = pptest::tempDir() + "/" + name;
    pptest::writeFile(path, text);
    orx::fe::FeTokenList list;
    ASSERT_TRUE(feBeginSource(list, path.c_str()));
    // The tokens themselves are dropped. Reading must reach End, because only there can an `#if`
    // without its `#endif` be known to be open.
    while (orx::pp::ppGetToken().kind != orx::pp::PpTokKind::End) {
    }
  }

  orx::fe::testing::RecordingDiagnostics diagnostics;
  std::unique_ptr<FeDriver> driver;
  std::string path;
};

TEST_F(PpReportedMessages, ReachTheSinkWithTheirTableSeverity) {
  drain("missing.c", "#include \"nope.h\"\nint x;\n#if 1\n");
  ASSERT_EQ(diagnostics.numbers(), (std::vector<int>{3008, 3190}));
  const orx::fe::FeDiagnostic &missing = diagnostics.reports[0];
  EXPECT_TRUE(missing.fromPreprocessor);
  EXPECT_EQ(missing.ppNumber, 55);
  EXPECT_EQ(missing.level, orx::fe::feMessageSeverity(3008));
  EXPECT_EQ(missing.position.line, 1u);
  EXPECT_EQ(missing.position.column, 8u);
  EXPECT_STREQ(orx::fe::feFileName(missing.position.fileIndex), path.c_str());
  EXPECT_EQ(diagnostics.insert(0, 0), "\"nope.h\"");
  const orx::fe::FeDiagnostic &open = diagnostics.reports[1];
  EXPECT_EQ(open.ppNumber, 21);
  EXPECT_EQ(open.position.fileIndex, missing.position.fileIndex); // one entry per file
  EXPECT_EQ(orx::fe::feMessageCounts().total, 2u);
  EXPECT_EQ(orx::fe::feMessageCounts().highest,
            std::max(orx::fe::feMessageSeverity(3008), orx::fe::feMessageSeverity(3190)));
}

TEST_F(PpReportedMessages, AnInstalledHookStillSeesThemFirstHand) {
  std::vector<int> seen;
  feDriverHooks().diagnostics = [&](const orx::pp::PpDiagnostic &d) { seen.push_back(d.ppNumber); };
  drain("hooked.c", "#include \"nope.h\"\n");
  EXPECT_EQ(seen, std::vector<int>{55});
  // The hook takes the place of the sink: the message seen above is not recorded a second time
  // here.
  EXPECT_TRUE(diagnostics.reports.empty());
}

} // namespace
