// A control object with engine features and a settings manager, and a file
// of the test's own for records' stored forms.
#pragma once

#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

class SettingsRecordTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    forgetWindowRects();
    file_ = testPath("record").string();
  }
  void TearDown() override {
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    std::filesystem::remove(file_);
    forgetWindowRects();
    ControlTest::TearDown();
  }
  // An engine with the capability WORDS (script lines) on PLATFORM.
  void engine(const std::string &words, int platform = 6) {
    control_->settingsManager.reset();
    ASSERT_TRUE(tkfake::loadScript(words + "answer dbs_get_default_settings 0 0\n" +
                                   "answer dbs_get_debug_engine_platform 0 " +
                                   std::to_string(platform) + "\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  }
  SettingsManager &manager() { return *control_->settingsManager; }
  // The toolkit holds the engine's thread details: no register groups, no
  // stack columns (the registers and stack records' defaults ask them).
  static void noThreadDetails() {
    ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_details_intk 0 1\n"
                                   "answer dbs_registers_details_sync 0 0 0\n"
                                   "answer dbs_stack_details_intk 0 1\n"
                                   "answer dbs_stack_details_sync 0 0 0\n"));
  }
  std::vector<unsigned char> written(const SettingsRecord &record) {
    return writtenBytes(record, file_);
  }
  template <typename Record> void readBack(Record &record) {
    ProfileInputStream in(file_);
    record.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(in.bytesLeft(), 0u);
  }
  std::string file_;
};
