// Breakpoints in whole profile files: written after the windows, walked
// exactly by profile_check.py, read back and set again in code order.
#include "model/view_process_setup.hpp"
#include "neighbour_fakes.hpp"
#include "profile/breakpoint_profile_records.hpp"
#include "profile/program_view_record.hpp"
#include "profile/window_profile_records.hpp"
#include "reference_image.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BreakpointProfiles : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    process_ = startViewProcess(*application_, *control_);
    directory_ = testPath("bkprofiles");
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    control_->profileDirectory_ = directory_.string() + "/";
    control_->profileFileSuffix = ".@wb";
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"PROG\"\n"
                                   "answer dbs_get_process_id 0 0\n"));
  }
  void TearDown() override {
    ModelTest::TearDown();
    fs::remove_all(directory_);
  }
  fs::path file() const { return directory_ / "PROG.@wb"; }
  std::string check(const std::string &options = "") const {
    return run("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
               "/tools/dbgui/profile_check.py' " + options + " '" + file().string() + "' 2>&1");
  }
  static std::unique_ptr<LineBreakpointProfileRecord> line(int32_t number) {
    auto record = std::make_unique<LineBreakpointProfileRecord>();
    record->location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", number, "", "", 0);
    return record;
  }
  static std::vector<uint16_t> codes(const ProfileManager &manager) {
    std::vector<uint16_t> list;
    for (const auto &[code, record] : manager.records())
      list.push_back(code);
    return list;
  }

  DebuggeeProcess *process_ = nullptr;
  fs::path directory_;
};

TEST_F(BreakpointProfiles, TwoLineBreakpointsFollowTheProgramView) {
  ProfileManager manager(control_->services());
  manager.addProfileRecord(line(40));
  manager.addProfileRecord(line(41));
  manager.addProfileRecord(std::make_unique<ProgramViewRecord>());
  manager.writeProfile();
  EXPECT_EQ(check(), "");
  const std::vector<unsigned char> bytes = fileBytes(file());
  // After the identifier and the format, 42249 first.
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 6, bytes.begin() + 10),
            (std::vector<unsigned char>{0x09, 0xA5, 0x00, 0x00}));
  // A line breakpoint with defaults: its code, the words 0, 0, 1, 0, 1, 0, an
  // empty condition and its location.
  std::vector<unsigned char> expected{0x11, 0xA5, 0x00, 0x00};
  for (const uint32_t word : {0u, 0u, 1u, 0u, 1u, 0u, 0u})
    for (int i = 0; i < 4; ++i)
      expected.push_back(static_cast<unsigned char>(word >> (8 * i)));
  const auto found = std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end());
  EXPECT_NE(found, bytes.end());
  const std::string dump = check("--dump");
  const size_t view = dump.find("\"code\": 42249");
  const size_t first = dump.find("\"code\": 42257");
  ASSERT_NE(first, std::string::npos) << dump;
  EXPECT_LT(view, first);
  EXPECT_NE(dump.find("\"code\": 42257", first + 1), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"line\": 41"), std::string::npos) << dump;
}

TEST_F(BreakpointProfiles, EveryKindIsWalkedExactlyAndReadBackInCodeOrder) {
  ProfileManager manager(control_->services());
  auto watch = std::make_unique<WatchBreakpointProfileRecord>();
  watch->watchTexts[0] = "buffer";
  watch->watchShort2 = 3;
  manager.addProfileRecord(std::move(watch));
  auto load = std::make_unique<LoadBreakpointProfileRecord>();
  load->loadName = "MYDLL";
  manager.addProfileRecord(std::move(load));
  auto entry = std::make_unique<EntryBreakpointProfileRecord>();
  entry->location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 0, "add", "add", 0);
  entry->entryOption = 1;
  manager.addProfileRecord(std::move(entry));
  manager.addProfileRecord(line(40));
  auto address = std::make_unique<AddressBreakpointProfileRecord>();
  address->addressText = "0x00401000";
  address->condition = "i > 2";
  manager.addProfileRecord(std::move(address));
  manager.addProfileRecord(std::make_unique<BreakpointsWindowProfileRecord>());
  manager.writeProfile();

  const std::string dump = check("--dump");
  size_t at = 0;
  for (const char *expected :
       {"\"code\": 42256", "\"condition\": \"i > 2\"", "\"address\": \"0x00401000\"",
        "\"code\": 42257", "\"code\": 42258", "\"option\": 1", "\"code\": 42259",
        "\"name\": \"MYDLL\"", "\"code\": 42260", "\"buffer\"", "\"shorts\": [0, 3]",
        "\"code\": 42261"}) {
    const size_t next = dump.find(expected, at);
    ASSERT_NE(next, std::string::npos) << expected << "\n" << dump;
    at = next;
  }
  EXPECT_EQ(dump.find("exit"), std::string::npos) << dump;

  ProfileManager back(control_->services());
  back.readProfile();
  EXPECT_EQ(codes(back), (std::vector<uint16_t>{42256, 42257, 42258, 42259, 42260, 42261}));
  // Restored, they are set in the same order: address, line, entry, load,
  // storage change.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_module_from_designation 5 0\n"));
  back.restoreRecords(*process_);
  std::vector<int> types;
  for (const tkfake::BreakpointBlock &block : tkfake::breakpointBlocks())
    types.push_back(block.byteAt(0));
  EXPECT_EQ(types, (std::vector<int>{1, 0, 2, 5, 6}));
}

} // namespace
