// Whole profile files of the real record kinds: written, walked by
// profile_check.py, read back; and the profile's life over two processes of
// one program.
#include "model/view_process_setup.hpp"
#include "neighbour_fakes.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/program_view_record.hpp"
#include "profile/session_profile_record.hpp"
#include "profile/window_profile_records.hpp"
#include "reference_image.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/startup_settings.hpp"
#include "windows/window_services.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProfileFiles : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    process_ = startViewProcess(*application_, *control_);
    directory_ = testPath("profiles");
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    control_->profileDirectory_ = directory_.string() + "/";
    control_->profileFileSuffix = ".@wb";
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"PROG\"\n"
                                   "answer dbs_get_process_id 0 0\n"));
    fakes::reset();
  }
  void TearDown() override {
    control_->setSessionWindow(nullptr);
    ModelTest::TearDown();
    fs::remove_all(directory_);
  }

  fs::path file() const { return directory_ / "PROG.@wb"; }
  std::string check(const std::string &options = "") const {
    return run("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
               "/tools/dbgui/profile_check.py' " + options + " '" + file().string() + "' 2>&1");
  }
  static std::vector<uint16_t> codes(const ProfileManager &manager) {
    std::vector<uint16_t> list;
    for (const auto &[code, record] : manager.records())
      list.push_back(code);
    return list;
  }
  static std::unique_ptr<MonitorProfileRecord> monitor(uint16_t code, const std::string &text) {
    auto record = std::make_unique<MonitorProfileRecord>(code);
    MonitorExpressionEntry entry;
    entry.expressionText = text;
    entry.location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 12, "", "", 0);
    record->addEntry(std::move(entry));
    return record;
  }
  ProcessSettings &processSettings() { return control_->settingsManager->processSettings(true); }

  DebuggeeProcess *process_ = nullptr;
  fs::path directory_;
  fakes::RecordingSessionWindow session_;
};

TEST_F(ProfileFiles, AProfileOfEveryWindowKindIsWalkedExactly) {
  ProfileManager manager(control_->services());
  manager.addProfileRecord(std::make_unique<StatusInfoProfileRecord>());
  manager.addProfileRecord(std::make_unique<CommandLogProfileRecord>());
  manager.addProfileRecord(std::make_unique<BreakpointsWindowProfileRecord>());
  auto view = std::make_unique<ProgramViewRecord>();
  ProgramViewRecord::setName(view->moduleName, "PROG.EXE");
  view->viewMonitor = monitor(PROFREC_VIEW_MONITOR, "sum");
  for (const char *text : {"a", "b", "c"})
    view->popups.push_back(monitor(PROFREC_POPUP_MONITOR, text));
  manager.addProfileRecord(std::move(view));
  manager.addProfileRecord(std::make_unique<RegistersProfileRecord>(RegistersWindowSettings(), 1));
  manager.addProfileRecord(monitor(PROFREC_LOCALS_MONITOR, "i"));
  manager.addProfileRecord(monitor(PROFREC_PROGRAM_MONITOR, "total"));
  auto storage = std::make_unique<StorageProfileRecord>();
  storage->setExpressionText("&buffer");
  manager.addProfileRecord(std::move(storage));
  auto address = std::make_unique<StorageProfileRecord>();
  address->setStorageKind(2);
  manager.addProfileRecord(std::move(address));
  manager.addProfileRecord(std::make_unique<SessionProfileRecord>(GeneralSettings(true)));
  manager.addProfileRecord(std::make_unique<StackProfileRecord>(StackWindowSettings(), 0, 1, 1));
  manager.writeProfile();

  const std::string dump = check("--dump");
  EXPECT_EQ(dump.rfind("[{\"code\": 42241", 0), 0u) << dump;
  for (const char *expected :
       {"\"code\": 42242", "\"code\": 42243", "\"expression\": \"&buffer\"", "\"kind\": 2",
        "\"code\": 42244", "\"code\": 42247", "\"code\": 42248", "\"popups\": 3", "\"code\": 42245",
        "\"code\": 42246", "\"code\": 42261", "\"code\": 42262", "\"code\": 42263"})
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
  EXPECT_EQ(dump.find("exit"), std::string::npos) << dump;

  ProfileManager back(control_->services());
  back.readProfile();
  EXPECT_EQ(codes(back), (std::vector<uint16_t>{42241, 42242, 42243, 42243, 42244, 42247, 42248,
                                                42249, 42261, 42262, 42263}));
  const auto &readView =
      dynamic_cast<const ProgramViewRecord &>(*back.records().find(PROFREC_PROGRAM_VIEW)->second);
  ASSERT_TRUE(readView.viewMonitor);
  EXPECT_EQ(readView.popups.size(), 3u);
}

TEST_F(ProfileFiles, TheCheckerRefusesACutFile) {
  ProfileManager manager(control_->services());
  manager.addProfileRecord(monitor(PROFREC_PROGRAM_MONITOR, "total"));
  manager.writeProfile();
  fs::resize_file(file(), fs::file_size(file()) - 3);
  const std::string out = check();
  EXPECT_NE(out.find("runs past the end"), std::string::npos) << out;
  EXPECT_NE(out.find("exit"), std::string::npos) << out;
}

TEST_F(ProfileFiles, AProfileLivesFromOneProcessOfTheProgramToTheNext) {
  control_->setSessionWindow(&session_);
  processSettings().componentsFlag = 1;
  processSettings().contentMask = 0xEA;
  control_->settingsManager->startupSettings(true).restoreProfile = 1;

  // The process ends: its windows hand in their records, the file is written.
  process_->saveToProfile();
  process_->addProfileRecord(std::make_unique<BreakpointsWindowProfileRecord>());
  process_->writeProfile();
  EXPECT_EQ(check(), "");
  // The process goes: its last write keeps what the end wrote.
  delete process_;
  process_ = nullptr;
  EXPECT_EQ(check(), "");
  {
    ProfileManager written(control_->services());
    written.readProfile();
    EXPECT_EQ(codes(written), (std::vector<uint16_t>{42242, 42261}));
  }

  // The next process of the program reads it when made, restores at its stop.
  auto *next = std::make_unique<DebuggeeProcess>(*application_, 4).release();
  next->addThread(std::make_unique<DebuggeeThread>(*next, 1));
  EXPECT_EQ(codes(*next), (std::vector<uint16_t>{42242, 42261}));
  fakes::reset();
  restoreProfile(control_->services());
  EXPECT_EQ(fakes::calls(), (std::vector<std::string>{"openBreakpointsWindowFromProfile()"}));
  EXPECT_EQ(next->recordCount(), 0u);

  // Components off: nothing is handed in and the file stays as it was.
  processSettings().componentsFlag = 0;
  const auto before = fileBytes(file());
  next->saveToProfile();
  next->writeProfile();
  EXPECT_EQ(fileBytes(file()), before);
  // Closing writes the session window's record alone.
  control_->writeCurrentProfile(true);
  ProfileManager closed(control_->services());
  closed.readProfile();
  EXPECT_EQ(codes(closed), (std::vector<uint16_t>{42242}));
  EXPECT_EQ(check(), "");
  EXPECT_TRUE(boxes().empty());
}

} // namespace
