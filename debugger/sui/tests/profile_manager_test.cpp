// A debuggee's profile: the file's framing, the order of its records, what
// a damaged or foreign file does, and writes that cannot lose the old file.
#include "profile/profile_manager.hpp"
#include "sui_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using fakes::FakeProfileRecord;

// Drives ProfileManager against a real directory, with records that hold one word, so a record in
// the file is eight bytes: code, then value. Expected and damaged files are put together from
// header(), record() and join() and compared byte for byte, or one manager writes and a second one
// reads. SetUp points control_ at the directory, and the managers find their file through
// control_->services(). The request to end the program lives outside the manager, so tests that
// provoke a fatal message clear it afterwards.
class Profile : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    directory_ = testPath("profile");
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    // The slash has to be in the setting: directory, scripted name "PROG" and suffix must add up
    // to the path file() gives.
    control_->profileDirectory_ = directory_.string() + "/";
    control_->profileFileSuffix = ".@wb";
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"PROG\"\n"));
  }
  void TearDown() override {
    ControlTest::TearDown();
    fs::remove_all(directory_);
  }

  fs::path file() const { return directory_ / "PROG.@wb"; }
  std::vector<unsigned char> bytes() const { return fileBytes(file()); }
  void store(const std::vector<unsigned char> &content) const { storeBytes(file(), content); }
  // Low byte first, whatever the host's order: 42241 is 0xA501 and becomes 01 A5 00 00.
  static std::vector<unsigned char> word(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  }
  // Six bytes, the identifier as a word and the format as a half word: 42240 and 403 give 00 A5 00
  // 00 93 01. Tests pass other values to make a foreign file.
  static std::vector<unsigned char> header(uint32_t identifier = 42240, uint16_t format = 403) {
    auto content = word(identifier);
    content.push_back(static_cast<unsigned char>(format));
    content.push_back(static_cast<unsigned char>(format >> 8));
    return content;
  }
  static std::vector<unsigned char> record(uint32_t code, uint32_t value) {
    auto content = word(code);
    const auto body = word(value);
    content.insert(content.end(), body.begin(), body.end());
    return content;
  }
  // Keeps the manager's own order, so a comparison checks that too. The cast holds because both
  // the tests and the fake factory make only FakeProfileRecord.
  static std::vector<std::pair<uint16_t, uint32_t>> held(const ProfileManager &manager) {
    std::vector<std::pair<uint16_t, uint32_t>> list;
    for (const auto &[code, r] : manager.records())
      list.emplace_back(code, static_cast<const FakeProfileRecord &>(*r).value);
    return list;
  }
  static std::vector<unsigned char> join(std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> all;
    for (const auto &p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  fs::path directory_;
};

TEST_F(Profile, RecordsAreWrittenInAscendingCodeAfterTheHeader) {
  ProfileManager manager(control_->services());
  // Added as 42257, 42249, 42257: the write must sort by code yet keep the two line breakpoints in
  // the order they were added, 1 before 3.
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_LINE_BREAKPOINT, 1));
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_PROGRAM_VIEW, 2));
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_LINE_BREAKPOINT, 3));
  manager.writeProfile();
  EXPECT_EQ(manager.profileFilePath(), file().string());
  EXPECT_EQ(bytes(), join({header(), record(42249, 2), record(42257, 1), record(42257, 3)}));
  // A write that succeeds also empties the manager and destroys its records.
  EXPECT_EQ(manager.recordCount(), 0u);
  EXPECT_EQ(fakes::destroyedProfileRecords(), 3);
  // Nothing left of the temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(Profile, WhatIsWrittenReadsBackAndRestoresLowestCodeFirst) {
  {
    ProfileManager manager(control_->services());
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_COMMAND_LOG, 7));
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_STACK_WINDOW, 8));
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_WATCH_BREAKPOINT, 9));
    manager.writeProfile();
  }
  // A second manager, so its records can only have come from the file. They were added as 42262,
  // 42241, 42260 and come back sorted.
  ProfileManager manager(control_->services());
  manager.readProfile();
  EXPECT_EQ(held(manager),
            (std::vector<std::pair<uint16_t, uint32_t>>{{42241, 8}, {42260, 9}, {42262, 7}}));
  // Clears the call log and the count of destroyed records, so the checks below see the restore
  // alone.
  fakes::reset();
  TestProcess process;
  manager.restoreRecords(process);
  EXPECT_EQ(fakes::calls(),
            (std::vector<std::string>{"restore(42241,8)", "restore(42260,9)", "restore(42262,7)"}));
  EXPECT_EQ(manager.recordCount(), 0u);
  EXPECT_EQ(fakes::destroyedProfileRecords(), 3);
}

TEST_F(Profile, FilesThatAreNotProfilesAddNothing) {
  struct Case {
    const char *name;
    std::vector<unsigned char> content;
  };
  // Format 404 and identifier 42241 are each followed by a good record, so only the header check
  // can turn them away. The five-byte case is the valid header without its last byte, 01.
  const Case cases[] = {
      {"only the header", header()},
      {"format 404", join({header(42240, 404), record(42241, 1)})},
      {"another identifier", join({header(42241), record(42241, 1)})},
      {"shorter than the header", {0x00, 0xA5, 0x00, 0x00, 0x93}},
      {"empty", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    store(c.content);
    ProfileManager manager(control_->services());
    manager.readProfile();
    EXPECT_EQ(manager.recordCount(), 0u);
    EXPECT_TRUE(boxes().empty());
  }
  fs::remove(file());
  ProfileManager missing(control_->services());
  missing.readProfile();
  EXPECT_EQ(missing.recordCount(), 0u);
}

TEST_F(Profile, AnUnknownCodeIsFatalAfterTheRecordsBeforeIt) {
  for (uint32_t bad : {42250u, 42245u, 7u}) {
    SCOPED_TRACE(bad);
    // Boxes and the end request outlive a pass of the loop. Left over, they would spoil the count
    // of one box and let programEndRequested() pass on an earlier request.
    OrxResetMessageBoxes();
    forgetProgramEnd();
    // The read goes in file order, not code order: 42241 and 42262 stand before the bad code and
    // stay, 42243 stands after it and is never reached.
    store(join({header(), record(42241, 5), record(42262, 8), record(bad, 0), record(42243, 6)}));
    ProfileManager manager(control_->services());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    manager.readProfile();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), file().string() + "\n");
    EXPECT_EQ(held(manager), (std::vector<std::pair<uint16_t, uint32_t>>{{42241, 5}, {42262, 8}}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, resourceText(15105) + "\nPROMAN 1.0 - 0");
    EXPECT_TRUE(programEndRequested());
  }
  forgetProgramEnd();
}

TEST_F(Profile, ACutRecordKeepsWhatCameAndEndsTheRead) {
  auto content = join({header(), record(42241, 5), record(42243, 0x01020304)});
  // Takes the file from 22 to 20 bytes: the last value keeps its two low bytes, 04 03, and loses
  // 02 01.
  content.resize(content.size() - 2);
  store(content);
  ProfileManager manager(control_->services());
  manager.readProfile();
  // The cut record still counts, though its value is left unchecked here. Unlike an unknown code,
  // a short file raises no box.
  ASSERT_EQ(manager.recordCount(), 2u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Profile, NothingHeldLeavesTheFileAlone) {
  store(join({header(), record(42241, 5)}));
  const auto before = bytes();
  ProfileManager manager(control_->services());
  manager.writeProfile();
  EXPECT_EQ(bytes(), before);
}

TEST_F(Profile, AFailedWriteKeepsTheOldFileAndTheRecords) {
  store(join({header(), record(42241, 5)}));
  const auto before = bytes();
  // The temporary cannot be made: a directory stands in its place.
  fs::create_directory(file().string() + "." + std::to_string(getpid()) + ".new");
  ProfileManager manager(control_->services());
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_STACK_WINDOW, 9));
  // Fails on the temporary, before the old file is touched. The record stays held, so the second
  // write below succeeds without adding it again.
  manager.writeProfile();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(manager.recordCount(), 1u);
  EXPECT_TRUE(boxes().empty());
  fs::remove(file().string() + "." + std::to_string(getpid()) + ".new");
  manager.writeProfile();
  EXPECT_EQ(bytes(), join({header(), record(42241, 9)}));
}

TEST_F(Profile, AMonitorOnItsOwnIsNotWrittenAndIsFatal) {
  ProfileManager manager(control_->services());
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_STACK_WINDOW, 1));
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_VIEW_MONITOR, 2));
  ::testing::internal::CaptureStdout();
  // A monitor belongs inside a program view's record, so on its own it is left out with a fatal
  // message. The stack record is still written, and neither stays held.
  manager.writeProfile();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(bytes(), join({header(), record(42241, 1)}));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nPROMAN 1.1 - 0");
  EXPECT_EQ(manager.recordCount(), 0u);
  forgetProgramEnd();
}

TEST_F(Profile, TheLastWriteKeepsTheFilesRecordsOfOtherCodes) {
  {
    ProfileManager manager(control_->services());
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_PROGRAM_VIEW, 1));
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_LINE_BREAKPOINT, 5));
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_SESSION_WINDOW, 6));
    manager.writeProfile();
    // The process goes: its session record alone is handed in.
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_SESSION_WINDOW, 2));
    // Only asks for the last write, which happens when the manager is destroyed at the end of this
    // block. The file must therefore be checked after the brace.
    manager.setLastWriteWanted(true);
  }
  EXPECT_EQ(bytes(), join({header(), record(42242, 2), record(42249, 1), record(42257, 5)}))
      << "the held session record replaces the file's, the others stay";
  {
    ProfileManager manager(control_->services());
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_LINE_BREAKPOINT, 3));
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_LINE_BREAKPOINT, 4));
    // The held 3 and 4 replace the file's single 5: codes are matched, not single records.
    manager.setLastWriteWanted(true);
  }
  EXPECT_EQ(bytes(), join({header(), record(42242, 2), record(42249, 1), record(42257, 3),
                           record(42257, 4)}))
      << "every record of a held code is replaced";
  const auto before = bytes();
  {
    ProfileManager manager(control_->services());
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_SESSION_WINDOW, 9));
  }
  EXPECT_EQ(bytes(), before) << "no last write asked for";
  {
    ProfileManager manager(control_->services());
    manager.setLastWriteWanted(true);
  }
  EXPECT_EQ(bytes(), before) << "nothing held: nothing written";
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Profile, TheLastWriteOverADamagedFileKeepsWhatCameBeforeTheDamage) {
  store(join({header(), record(42241, 5), record(42250, 0), record(42243, 6)}));
  {
    ProfileManager manager(control_->services());
    manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_SESSION_WINDOW, 2));
    // The merge takes the old file up to 42250: 42241 is kept, 42243 behind the damage is lost,
    // and the held 42242 is added.
    manager.setLastWriteWanted(true);
  }
  EXPECT_EQ(bytes(), join({header(), record(42241, 5), record(42242, 2)}));
  EXPECT_TRUE(boxes().empty()) << "the last write reports no damage";
}

TEST_F(Profile, EachLanguageKeepsItsOwnProfile) {
  ProfileManager manager(control_->services());
  manager.addProfileRecord(std::make_unique<FakeProfileRecord>(PROFREC_STACK_WINDOW, 1));
  // Changed after the manager was built, yet the write goes to PROG.@wp: the path is worked out at
  // the time of the write.
  control_->profileFileSuffix = ".@wp";
  manager.writeProfile();
  control_->profileFileSuffix = ".@wb";
  ProfileManager other(control_->services());
  other.readProfile();
  EXPECT_EQ(other.recordCount(), 0u);
  EXPECT_TRUE(fs::exists(directory_ / "PROG.@wp"));
}

TEST_F(Profile, AKindNotBuiltEndsTheReadQuietly) {
  store(join({header(), record(42241, 5), record(42263, 1), record(42243, 6)}));
  ProfileManager manager(control_->services());
  // Stops at 42263, so 42243 is not read, but without the box an unknown code brings.
  manager.readProfile();
  EXPECT_EQ(held(manager), (std::vector<std::pair<uint16_t, uint32_t>>{{42241, 5}}));
  EXPECT_TRUE(boxes().empty());
}

} // namespace
