// The settings manager and the engine-side option records: records made on
// first use, the settings block, what loading sends the engine again, and a
// save that cannot lose the old file.
#include "bindings/engine_option_tks.hpp"
#include "capability_script.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Every capability the settings look at.
std::string everyCapability() {
  // Bit 23 of the run options is the one the heap check needs. The heap check test scripts it
  // alone, switched on and off.
  return capabilityWords({{"cms_fct_exception_options", 0xF0000000u},
                          {"cms_fct_general_functions", (1u << 25) | (1u << 24) | (1u << 20)},
                          {"cms_fct_run_options", 1u << 23},
                          {"cms_fct_windows_options", 0xF0800000u}});
}

// Builds the script line that answers the exception defaults. The first 0 belongs to the answer
// and COUNT statuses follow, cycling 0, 1, 2: a count of 3 gives "answer
// dbs_exception_query_defaults 0 0 1 2". Tests work out an expected default as i % 3.
std::string exceptionDefaults(int count) {
  std::string line = "answer dbs_exception_query_defaults 0";
  for (int i = 0; i < count; ++i)
    line += " " + std::to_string(i % 3);
  return line + "\n";
}

// Runs settings managers against a scripted engine and a scratch directory. Tests make their
// managers as locals on *features_, so each manager must end before engine() or TearDown()
// replaces or drops the features.
class Settings : public ControlTest {
protected:
  // The directory is emptied first, so files left by a run that was cut short cannot be read as
  // settings. The engine comes last, after the control is made and connected.
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    directory_ = testPath("settings");
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    engine(everyCapability());
  }
  // The features go while the control still exists. Managers declared in a test body have already
  // been destroyed by then.
  void TearDown() override {
    features_.reset();
    ControlTest::TearDown();
    fs::remove_all(directory_);
  }

  // Scripts the engine with the capability WORDS plus defaults for the records: three exceptions,
  // two environment entries, one source path. The features are made after the script is loaded, so
  // whatever they ask finds these answers. A failed ASSERT here leaves only this helper, and the
  // old features stay in place.
  void engine(const std::string &words) {
    ASSERT_TRUE(tkfake::loadScript(words + exceptionDefaults(3) +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_environment_get_defaults 0 \"A=1\" \"B=2\"\n"
                                   "answer dbs_filepath_get_defaults 0 \"src\"\n"
                                   "answer dbs_mon_get_languages 0\n"
                                   "answer dbs_vjdebugging_query_defaults 0 0 0 1\n"));
    features_ = std::make_unique<EngineFeatures>();
  }

  std::string file() const { return (directory_ / "settings.@wy").string(); }
  std::vector<unsigned char> bytes() const { return fileBytes(file()); }
  void store(const std::vector<unsigned char> &content) const { storeBytes(file(), content); }
  // The log lines of the requests loading sent, in order.
  static std::vector<std::string> sent() {
    // Keeps the dbd_ calls, which change the engine, and drops the dbs_ queries. Each line is cut
    // at its parenthesis, so "dbd_environment_set(handle=..." becomes "dbd_environment_set" and
    // tests can compare names and order without the arguments.
    std::vector<std::string> lines;
    for (const std::string &line : tkfake::calls())
      if (line.rfind("dbd_", 0) == 0)
        lines.push_back(line.substr(0, line.find('(')));
    return lines;
  }
  // Gives the first logged call that starts with PREFIX. Without a match it is empty, so a find()
  // on it yields npos and the caller's EXPECT_NE fails. A second call of the same name stays
  // unseen, so tests pair this with callCount() where the number matters.
  static std::string line(const std::string &prefix) {
    for (const std::string &l : tkfake::calls())
      if (l.rfind(prefix, 0) == 0)
        return l;
    return "";
  }

  std::unique_ptr<EngineFeatures> features_;
  fs::path directory_;
};

TEST_F(Settings, ASessionThatAskedForNothingWritesTheHeaderAlone) {
  SettingsManager manager(*features_);
  ASSERT_TRUE(manager.saveFile(file()));
  // Four signature bytes and 80 zero bytes: one four-byte word for each of 20 slots, where zero
  // means that no record follows. Records that nobody asked for are therefore neither made by the
  // save nor written.
  std::vector<unsigned char> expected = {0x93, 0x01, 0x5A, 0xA5};
  expected.resize(84, 0);
  EXPECT_EQ(bytes(), expected);
  // xxd reads it as the signature and 80 zero bytes.
  const std::string command = "xxd -p -c 84 '" + file() + "'";
  // Reads the file with a tool outside the program. With 84 bytes to a row the dump is a single
  // line of 168 hex digits, so one fgets fits it into the buffer.
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  ASSERT_NE(fgets(buffer, sizeof buffer, pipe), nullptr);
  pclose(pipe);
  EXPECT_EQ(std::string(buffer), "93015aa5" + std::string(160, '0') + "\n");
}

TEST_F(Settings, ABlockWithoutTheSignatureChangesNothing) {
  // Only the first byte differs from the signature, 0x94 for 0x93. The rest is filled with ones,
  // so that every slot would count as present if the load went on past the signature.
  std::vector<unsigned char> content = {0x94, 0x01, 0x5A, 0xA5};
  content.resize(84, 1);
  store(content);
  SettingsManager manager(*features_);
  manager.loadFile(file());
  for (int slot = 1; slot <= SettingsManager::slotCount; ++slot)
    EXPECT_FALSE(manager.holds(slot)) << slot;
  EXPECT_TRUE(sent().empty());
}

TEST_F(Settings, ARecordIsMadeOnceAndKept) {
  SettingsManager manager(*features_);
  GeneralSettings &first = manager.generalSettings(true);
  first.setSplitPercent(77);
  // Asking again gives the same object whichever flag is passed. The flag matters only when the
  // record is made: asking with true a second time does not put the defaults back over the 77.
  EXPECT_EQ(&manager.generalSettings(false), &first);
  EXPECT_EQ(manager.generalSettings(true).splitPercent(), 77);
  // Without defaults a new record is only constructed.
  EXPECT_EQ(manager.processSettings(false).contentMask, 0u);
}

// Each of the three kinds depends on a capability. Asking for one without it shows the fatal
// message with its location, yet the call must still return a usable reference.
TEST_F(Settings, AKindTheEngineDoesNotOfferIsFatalButStillMade) {
  engine(capabilityWords());
  struct Case {
    const char *location;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*ask)(SettingsManager &);
  };
  const Case cases[] = {
      {"SETMAN 1.1", [](SettingsManager &m) { m.exceptionSettings(true); }},
      {"SETMAN 1.6", [](SettingsManager &m) { m.environmentSettings(true); }},
      {"SETMAN 1.7", [](SettingsManager &m) { m.sourcePathSettings(true); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.location);
    // The boxes pile up across cases, so they are cleared to let each case count exactly one. A
    // new manager is needed too, since a record is made only once per manager.
    OrxResetMessageBoxes();
    SettingsManager manager(*features_);
    ::testing::internal::CaptureStdout();
    c.ask(manager);
    ::testing::internal::GetCapturedStdout();
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + c.location + " - 0");
    // The fatal message also leaves a request to end the program, which must not carry over into
    // the next case or test.
    forgetProgramEnd();
  }
  // General and process settings depend on no capability, so with the same bare engine they raise
  // no message.
  OrxResetMessageBoxes();
  SettingsManager manager(*features_);
  manager.generalSettings(true);
  manager.processSettings(true);
  EXPECT_TRUE(boxes().empty());
}

// Fills eight records, saves them, then loads them into a new manager on a toolkit started afresh.
// Five of them are sent to the engine on loading; the representation, process and startup records
// only come back into memory.
TEST_F(Settings, WhatIsSavedReadsBackAndIsSentAgainInSlotOrder) {
  {
    // The block ends this manager before engine() below replaces the features it was made on.
    SettingsManager manager(*features_);
    manager.messageQueueSettings(true).store(1, 2, 3);
    manager.representationSettings(true).storeEntry(2, 5, {7, 8, 9, 10});
    GeneralSettings &general = manager.generalSettings(true);
    general.setHeapCheck(true);
    general.setSplitPercent(44);
    const uint32_t statuses[] = {2, 1, 2};
    manager.exceptionSettings(true).fillFromDialog(3, statuses);
    manager.processSettings(true).contentMask = 0x3;
    manager.startupSettings(true).addToHistory("P1", "a b");
    manager.environmentSettings(true).setEntry(1, "B=3");
    // The defaults are read when the record is made, so this record starts with two paths, "src"
    // and "inc", and only the first is changed. The engine scripted for loading offers "src"
    // alone, so a count of 2 can come only from the file.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_filepath_get_defaults 0 \"src\" \"inc\"\n"));
    manager.sourcePathSettings(true).setEntry(0, "lib");
    ASSERT_TRUE(manager.saveFile(file()));
  }
  // Starts the toolkit over, so that sent() lists what loading sends and nothing from the saving
  // half. The connection and the script have to be set up again after it.
  tkfake::reset();
  connect();
  engine(everyCapability());
  SettingsManager manager(*features_);
  manager.loadFile(file());
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "dbd_vjdebugging_set_mode", "dbd_storage_set_usage_check",
                        "dbd_change_exception_status", "dbd_environment_set", "dbd_filepath_set"}));
  EXPECT_NE(line("dbd_vjdebugging_set_mode").find("mode1=1, mode2=2, mode3=3"), std::string::npos)
      << line("dbd_vjdebugging_set_mode");
  // A heap check that is on goes out as flag=0: the sense is reversed between the record and the
  // request.
  EXPECT_NE(line("dbd_storage_set_usage_check").find("flag=0"), std::string::npos);
  EXPECT_NE(line("dbd_change_exception_status").find("count=3, actions=[2, 1, 2]"),
            std::string::npos)
      << line("dbd_change_exception_status");
  // Entry 0 was never touched, so it comes back as the default "A=1"; entry 1 was changed from
  // "B=2" to "B=3". The whole list is sent, not just the changed entry.
  EXPECT_NE(line("dbd_environment_set").find("\"A=1\", \"B=3\""), std::string::npos)
      << line("dbd_environment_set");
  EXPECT_EQ(manager.generalSettings(false).splitPercent(), 44);
  EXPECT_EQ(manager.processSettings(false).contentMask, 0x3u);
  EXPECT_STREQ(manager.startupSettings(false).programHistory[0].data(), "P1");
  RepresentationSettings::Entry entry{};
  manager.representationSettings(false).copyEntry(2, 5, entry);
  EXPECT_EQ(entry, (RepresentationSettings::Entry{7, 8, 9, 10}));
  // The representation model was made for the record.
  EXPECT_EQ(callCount("dbs_mon_get_languages("), 1u);
  // The source paths as stored, without an entry's error reported.
  EXPECT_EQ(callCount("dbd_filepath_set("), 1u);
  EXPECT_NE(line("dbd_filepath_set").find("count=2, texts=[\"lib\", \"inc\"]"), std::string::npos)
      << line("dbd_filepath_set");
  // One slot for each of the eight records made before the save.
  for (int slot : {2, 3, 4, 5, 11, 14, 18, 19})
    EXPECT_TRUE(manager.holds(slot)) << slot;
  // Saved again, the same bytes.
  const auto first = bytes();
  ASSERT_TRUE(manager.saveFile(file()));
  EXPECT_EQ(bytes(), first);
}

TEST_F(Settings, NoHeapCheckIsSentWithoutTheEnginesCheckOrTheBit) {
  // The two passes each lack one of the conditions. In the first the check is on but the engine
  // does not offer it; in the second the engine offers it but the check is off.
  for (bool offered : {false, true}) {
    SCOPED_TRACE(offered);
    engine(capabilityWords({{"cms_fct_run_options", offered ? 1u << 23 : 0u}}));
    {
      SettingsManager manager(*features_);
      manager.generalSettings(true).setHeapCheck(!offered);
      ASSERT_TRUE(manager.saveFile(file()));
    }
    SettingsManager manager(*features_);
    // The log runs on through both passes, so the count is compared with its value just before the
    // load.
    const size_t before = callCount("dbd_storage_set_usage_check(");
    manager.loadFile(file());
    EXPECT_EQ(callCount("dbd_storage_set_usage_check("), before);
  }
}

TEST_F(Settings, StatusesSavedForAnotherEngineKeepTheDefaultsAndTheRestIsRead) {
  // Reloading the script is enough here. The exception defaults are asked for when the record is
  // made, not when the features are.
  ASSERT_TRUE(tkfake::loadScript(exceptionDefaults(60)));
  {
    SettingsManager manager(*features_);
    // The scripted defaults run from 0 to 2, so a 9 that slipped through from the file would stand
    // out.
    std::vector<uint32_t> statuses(60, 9);
    manager.exceptionSettings(true).fillFromDialog(60, statuses.data());
    manager.processSettings(true).contentMask = 0x55;
    manager.startupSettings(true).jobText = "JOB";
    ASSERT_TRUE(manager.saveFile(file()));
  }
  // The file holds 60 statuses and the engine now reports 61. The counts differ, so the saved
  // statuses are not used, not even for the first 60 exceptions.
  ASSERT_TRUE(tkfake::loadScript(exceptionDefaults(61)));
  SettingsManager manager(*features_);
  manager.loadFile(file());
  const ExceptionSettings &exceptions = manager.exceptionSettings(false);
  ASSERT_EQ(exceptions.count, 61u);
  for (uint32_t i = 0; i < 61; ++i)
    EXPECT_EQ(exceptions.statuses[i], i % 3) << i;
  // The other records still arrive, so a count that does not match must neither fail the stream
  // nor leave it at the wrong byte.
  EXPECT_EQ(manager.processSettings(false).contentMask, 0x55u);
  EXPECT_STREQ(manager.startupSettings(false).jobText.data(), "JOB");
  EXPECT_NE(line("dbd_change_exception_status").find("count=61"), std::string::npos);
}

TEST_F(Settings, AFailedSaveKeepsTheOldFileAndWarns) {
  // saveSettingsFile() works on the control's own manager, so the features move into the control
  // and the manager is made on them there. The fixture's pointer is empty from here on.
  control_->engineFeatures_ = std::move(features_);
  control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  control_->profileDirectory_ = directory_.string() + "/";
  control_->settingsFileName = "settings.@wy";
  store({1, 2, 3});
  // The save first writes to a neighbour file named after the process id and ending in ".new". A
  // directory of that name makes opening it fail, so the save stops before it touches the old
  // file.
  fs::create_directory(file() + "." + std::to_string(getpid()) + ".new");
  control_->saveSettingsFile();
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{1, 2, 3}));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(15109));
  // With the obstacle gone the same call succeeds, and the 84-byte header takes the place of the
  // three old bytes.
  fs::remove(file() + "." + std::to_string(getpid()) + ".new");
  control_->saveSettingsFile();
  EXPECT_EQ(bytes().size(), 84u);
  // The manager was made on the control's features, so it goes before the control is torn down.
  control_->settingsManager.reset();
}

TEST_F(Settings, AKindNotKeptYetEndsTheRead) {
  std::vector<unsigned char> content = {0x93, 0x01, 0x5A, 0xA5};
  content.resize(84, 0);
  // The word for slot n lies at 4 + 4 * (n - 1), which puts slot 15 at byte 60 and slot 18 at byte
  // 72.
  content[4 + 4 * 14] = 1; // slot 15: kept by the program views
  content[4 + 4 * 17] = 1; // slot 18
  // A well-formed environment record: one text of length one, "x". A reader that passed over slot
  // 15 would take it for slot 18. The length of a record it does not know cannot be told, so the
  // read has to stop there.
  content.insert(content.end(), {1, 0, 0, 0, 1, 0, 0, 0, 'x'});
  store(content);
  SettingsManager manager(*features_);
  manager.loadFile(file());
  EXPECT_FALSE(manager.holds(SettingsManager::environmentSlot));
  EXPECT_TRUE(sent().empty());
}

class OptionRecords : public Settings {
protected:
  // The inner block closes the stream, so everything is in the file before it is read back. This
  // is the file store() uses too, so each call replaces its content.
  template <typename Record> std::vector<unsigned char> written(const Record &record) {
    {
      ProfileOutputStream out(file());
      record.write(out);
    }
    return bytes();
  }
};

TEST_F(OptionRecords, AnEnvironmentCountBeyondTenOrTheFileIsRefused) {
  struct Case {
    const char *name;
    std::vector<unsigned char> content;
  };
  // The limit is ten entries, and 0xFFFFFFFF reads as -1. In the last case five texts need at
  // least 20 bytes for their lengths, but only 5 bytes follow the count.
  const Case cases[] = {
      {"eleven", {11, 0, 0, 0}},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"more texts than bytes", {5, 0, 0, 0, 1, 0, 0, 0, 'x'}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    store(c.content);
    EnvironmentSettings record;
    ProfileInputStream in(file());
    record.read(in);
    EXPECT_TRUE(in.fail());
    // The count is checked before the array is touched, so a refused read leaves both default
    // entries as they were.
    ASSERT_EQ(record.count(), 2);
    EXPECT_STREQ(record.entry(1)->data(), "B=2");
  }
}

TEST_F(OptionRecords, AnEnvironmentReadKeepsItsArrayAndEmptyTexts) {
  EnvironmentSettings record;
  // Two texts, the first of length 0 and the second "C=4". An array of the same count is kept, and
  // a text of length 0 leaves its entry alone, so "A=1" survives.
  store({2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'C', '=', '4'});
  ProfileInputStream in(file());
  record.read(in);
  EXPECT_FALSE(in.fail());
  ASSERT_EQ(record.count(), 2);
  EXPECT_STREQ(record.entry(0)->data(), "A=1");
  EXPECT_STREQ(record.entry(1)->data(), "C=4");
  // Another count makes a new array of empty texts.
  store({1, 0, 0, 0, 0, 0, 0, 0});
  ProfileInputStream again(file());
  record.read(again);
  ASSERT_EQ(record.count(), 1);
  EXPECT_EQ(record.arraySize(), 1u);
  EXPECT_STREQ(record.entry(0)->data(), "");
}

TEST_F(OptionRecords, TheSourcePathsKeepTheEnvironmentsFormAndItsLimits) {
  // An empty path still counts as an entry. It is stored as a bare length of 0, which gives 4 + 4
  // + 4 + 4 = 16 bytes for the two paths.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_filepath_get_defaults 0 \"/src\" \"\"\n"));
  SourcePathSettings paths;
  ASSERT_EQ(paths.count(), 2);
  EXPECT_EQ(written(paths),
            (std::vector<unsigned char>{2, 0, 0, 0, 4, 0, 0, 0, '/', 's', 'r', 'c', 0, 0, 0, 0}));
  // Read into an array of the same count, the length of 0 leaves "/src" in place and only the
  // second path changes.
  store({2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'i', 'n', 'c'});
  {
    ProfileInputStream in(file());
    paths.read(in);
    EXPECT_FALSE(in.fail());
  }
  EXPECT_STREQ(paths.entry(0)->data(), "/src");
  EXPECT_STREQ(paths.entry(1)->data(), "inc");
  store({11, 0, 0, 0});
  ProfileInputStream in(file());
  paths.read(in);
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(paths.count(), 2);
  // Without defaults the record is empty.
  EXPECT_EQ(SourcePathSettings(false).count(), 0);
}

TEST_F(OptionRecords, StoredForms) {
  MessageQueueSettings queue(false);
  queue.store(3, 5, 1);
  // The stored order is not the argument order: store(3, 5, 1) is written as 5, 1, 3, each as four
  // bytes with the low byte first.
  EXPECT_EQ(written(queue), (std::vector<unsigned char>{5, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}));
  RepresentationSettings representations(false);
  representations.storeEntry(9, 19, {1, 2, 3, 4});
  const auto table = written(representations);
  // Four bytes come first, then 10 * 20 entries of 16 bytes each: 4 + 3200 = 3204. Entry (9, 19)
  // is the last one, so its four numbers fill the final 16 bytes.
  ASSERT_EQ(table.size(), 3204u);
  EXPECT_EQ(table[3204 - 16], 1);
  EXPECT_EQ(table[3204 - 4], 4);
  RepresentationSettings read(false);
  ProfileInputStream in(file());
  read.read(in);
  EXPECT_EQ(written(read), table);
  ProcessSettings process(false);
  process.componentsFlag = 1;
  process.contentMask = 0x2EA;
  EXPECT_EQ(written(process), (std::vector<unsigned char>{1, 0, 0, 0, 0xEA, 2, 0, 0}));
}

TEST_F(OptionRecords, TheProfileContentFollowsTheWindowsTheEngineOffers) {
  engine(capabilityWords());
  // 234 is 0xEA, the part of the mask that is set even when the engine offers none of the windows.
  EXPECT_EQ(ProcessSettings().contentMask, 234u);
  EXPECT_EQ(ProcessSettings().componentSettings(), 1);
  engine(capabilityWords({{"cms_fct_windows_options", (1u << 29) | (1u << 30) | (1u << 28)},
                          {"cms_fct_general_functions", (1u << 20) | (1u << 30)}}));
  const ProcessSettings all;
  // The four added bits fill the gaps in 0xEA: 0xEA | 0x15 is 0xFF, and with 0x200 the mask
  // becomes 0x2FF.
  EXPECT_EQ(all.contentMask, 234u | 0x01 | 0x10 | 0x04 | 0x200);
  EXPECT_EQ(all.componentSettings(), 0);
}

TEST_F(OptionRecords, TheEngineDefaultsFillTheRecords) {
  const MessageQueueSettings queue;
  EXPECT_EQ(queue.queueMode, 0);
  EXPECT_EQ(queue.queueSwitch, 1);
  // Passing false does not leave this record empty: the engine's statuses are read either way,
  // unlike the source paths, which stay empty without defaults.
  const ExceptionSettings exceptions(false);
  EXPECT_EQ(exceptions.count, 3u);
  EXPECT_EQ(exceptions.statuses[2], 2u);
  EXPECT_EQ(exceptions.filled, 1);
  ASSERT_TRUE(tkfake::loadScript(exceptionDefaults(1025)));
  ::testing::internal::CaptureStdout();
  const ExceptionSettings tooMany(false);
  ::testing::internal::GetCapturedStdout();
  // A list of 1025 statuses is refused as a whole rather than cut short, so the count stays 0.
  EXPECT_EQ(tooMany.count, 0u);
  EXPECT_EQ(boxes().back().text, resourceText(15105) + "\nEXCTK9.6 - 0");
  forgetProgramEnd();
}

} // namespace
