// What a process hands in to its profile: the session window's record only
// when the process settings have components and keep the session window.
#include "model/program_view_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "profile/profile_record.hpp"
#include "settings/engine_option_settings.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

// Each test starts a process with a two-line source and hands its session window to the control.
// The tests then change the process settings, save, and look at which records were added.
class ProcessProfile : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({"  1 A", "  2 B"}, 4, 10);
    // The control holds only the address of a fixture member, so TearDown takes it back before the
    // base teardown runs.
    control_->setSessionWindow(&session_);
  }
  void TearDown() override {
    control_->setSessionWindow(nullptr);
    ProgramViewTest::TearDown();
  }
  // Returns a reference, so what a test writes here is what saveToProfile() reads afterwards.
  ProcessSettings &processSettings() { return control_->settingsManager->processSettings(true); }
  fakes::RecordingSessionWindow session_;
};

TEST_F(ProcessProfile, TheSessionRecordGoesInOnlyWhereTheSettingsKeepIt) {
  struct Case {
    int32_t components;
    uint32_t mask;
    size_t records;
  };
  // The first case has the right mask but no components, the second has components but a mask
  // without the session bit. Only the third meets both conditions and adds one record.
  for (const Case c :
       {Case{0, ProcessSettings::sessionWindow, 0}, Case{1, ProcessSettings::programViews, 0},
        Case{1, ProcessSettings::sessionWindow, 1}}) {
    processSettings().componentsFlag = c.components;
    processSettings().contentMask = c.mask;
    // Records stay in the process between the rounds, so the test compares the growth of the
    // count, not the count itself.
    const size_t before = process_->recordCount();
    process_->saveToProfile();
    EXPECT_EQ(process_->recordCount() - before, c.records) << c.components << " " << c.mask;
    EXPECT_EQ(process_->savesSessionWindow(), c.records == 1);
  }
  // Three saves leave exactly one session record, the one from the last case.
  EXPECT_EQ(process_->records().count(PROFREC_SESSION_WINDOW), 1u);
}

// A shown program view of thread 1 and the session window: without
// component settings neither hands in its record, whatever the mask keeps.
TEST_F(ProcessProfile, WithoutComponentSettingsNoWindowHandsInItsRecord) {
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  view->show();
  struct Case {
    int32_t components;
    uint32_t mask;
    std::vector<uint16_t> codes;
  };
  // The last case repeats the mask of the second with 0 components, after records already exist.
  // It shows that earlier records bring in no new ones.
  const std::vector<Case> cases = {
      {0, 0xFFFFFFFFu, {}},
      {1,
       ProcessSettings::sessionWindow | ProcessSettings::programViews,
       {PROFREC_SESSION_WINDOW, PROFREC_PROGRAM_VIEW}},
      {0, ProcessSettings::sessionWindow | ProcessSettings::programViews, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.components);
    processSettings().componentsFlag = c.components;
    processSettings().contentMask = c.mask;
    // The codes held before the save, with repeats, so that a second record of the same code still
    // counts as new. With one session record before and two after, the first uses up the kept code
    // and the other lands in added.
    std::multiset<uint16_t> before;
    for (const auto &[code, record] : process_->records())
      before.insert(code);
    process_->saveToProfile();
    std::vector<uint16_t> added;
    for (const auto &[code, record] : process_->records())
      if (auto kept = before.find(code); kept != before.end())
        before.erase(kept);
      else
        added.push_back(code);
    // The vectors are compared in order, so the expected codes stand in the order in which
    // records() is walked.
    EXPECT_EQ(added, c.codes);
  }
}

} // namespace
