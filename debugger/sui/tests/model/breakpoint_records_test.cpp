// The profile records of breakpoints: their bodies written and read back,
// the breakpoint list's records, and a restored record setting its
// breakpoint in the engine again.
#include "capability_script.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model_fixture.hpp"
#include "profile/breakpoint_profile_records.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_manager.hpp"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Puts out the low byte first whatever the host's byte order, so expected bodies are built without
// the stream being tested. 0x0102 becomes 02 01 00 00.
void appendWord(Bytes &bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A text is its length as a word, then its characters with no terminator: "a" takes five bytes, 01
// 00 00 00 61. An empty text is only the zero word, which is why the tests append a plain 0 for
// one.
void appendText(Bytes &bytes, const std::string &text) {
  appendWord(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Fixture with one process and one scratch file. Bodies travel through that file in both
// directions, so each bodyOf or readBack replaces what the previous call left there, and bytes
// needed later must be copied out first.
class BreakpointRecords : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Loaded before the process is made, so that whatever its constructor asks the toolkit already
    // has an answer.
    ASSERT_TRUE(tkfake::loadScript(kProcessScript));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3);
    // The process id keeps test programs running side by side apart, and the test name does the
    // same for the tests within one program.
    file_ = std::filesystem::temp_directory_path() /
            ("breakpoint_records_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    // No last write of the held records.
    if (control_->settingsManager)
      control_->settingsManager->processSettings(true).contentMask = 0;
    // The process goes while the settings manager still exists with its mask at 0. With the
    // manager gone first, the cleared mask could no longer hold back the last write.
    process_.reset();
    control_->settingsManager.reset();
    std::filesystem::remove(file_);
    ModelTest::TearDown();
  }
  Bytes bodyOf(const ProfileRecord &record) {
    {
      // The inner block destroys the stream before the file is read, so nothing can still be
      // waiting in it.
      ProfileOutputStream out(file_.string());
      record.writeBody(out);
    }
    return fileBytes(file_);
  }
  // The record of CODE read from BYTES; the body must take every byte.
  std::unique_ptr<ProfileRecord> readBack(uint16_t code, const Bytes &bytes) {
    storeBytes(file_, bytes);
    // The factory picks the record class by code and gives null for a code that is no
    // breakpoint's. ASSERT cannot be used in a function that returns a value, so the check only
    // notes the failure and the early return below keeps the null from being dereferenced.
    std::unique_ptr<ProfileRecord> record = makeBreakpointProfileRecord(code);
    EXPECT_TRUE(record != nullptr) << code;
    if (!record)
      return record;
    ProfileInputStream in(file_.string());
    record->readBody(in);
    EXPECT_TRUE(in.good()) << code;
    // The check above catches a body that reads past the end; this one catches a body that stops
    // short. A reader and a writer that disagree about the length fail one or the other.
    EXPECT_EQ(in.bytesLeft(), 0u) << code;
    return record;
  }
  // May be called more than once in a test: the features and the manager are made the first time
  // and kept, and later calls only change the settings. The mask names breakpoints either way, so
  // componentsFlag alone decides whether saveBreakpoints hands anything in.
  void keepBreakpoints(bool components) {
    ASSERT_TRUE(tkfake::loadScript("answer cms_fct_general_functions 0\n"
                                   "answer cms_fct_windows_options 0\n"));
    // An engine without optional functions: the settings read its features.
    if (!control_->engineFeatures_) {
      ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
      control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    }
    // The manager is built from the engine features, so they have to exist by this point.
    if (!control_->settingsManager)
      control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    ProcessSettings &kept = control_->settingsManager->processSettings(true);
    kept.componentsFlag = components ? 1 : 0;
    kept.contentMask = ProcessSettings::breakpoints;
    process_->refreshComponentSettings();
  }
  // The change list reports breakpoint ID of TYPE (thread, enabled) at
  // part 12, file 1, view 2, line 40.
  void report(uint32_t id, uint32_t thread, int type, int enabled) {
    const std::string n = std::to_string(id);
    // The two change answers are used up in order: the first names the breakpoint, and the second,
    // with id 0, ends the walk. Without the second the list would not learn that there is just one
    // change.
    ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 " + n +
                                   " 16384\n"
                                   "once dbs_bkpt_get_next_changed 0 0 0\n"
                                   "once dbs_bkpt_query_params 0 " +
                                   n + " " + std::to_string(thread) + " " + std::to_string(type) +
                                   " " + std::to_string(enabled) + " 12 1 2 40\n"));
    process_->breakpointList()->takeChangedBreakpoints(0);
  }
  // Gives the block of the newest breakpoint call. With no call made it notes a failure and
  // returns a default block, because back() on an empty vector is undefined.
  static tkfake::BreakpointBlock lastBlock() {
    const auto blocks = tkfake::breakpointBlocks();
    EXPECT_FALSE(blocks.empty());
    return blocks.empty() ? tkfake::BreakpointBlock{} : blocks.back();
  }

  std::unique_ptr<DebuggeeProcess> process_;
  std::filesystem::path file_;
};

// The thread and the counts, 4, 2, 9 and 3, differ from each other and from the 0 and 1 that
// default words hold. A field that is skipped, or read into another's place, therefore shows up in
// commonEqual.
void fillCommon(BreakpointProfileRecord &record) {
  record.breakpointThread = 4;
  record.flagByte1 = 1;
  record.fromCount = 2;
  record.toCount = 9;
  record.everyCount = 3;
  record.flagByte2 = 1;
  record.condition = "n > 1";
}

// Compares just the fields that every kind shares, through the base class. What a kind adds has to
// be checked by the caller.
bool commonEqual(const BreakpointProfileRecord &a, const BreakpointProfileRecord &b) {
  return a.breakpointThread == b.breakpointThread && a.flagByte1 == b.flagByte1 &&
         a.fromCount == b.fromCount && a.toCount == b.toCount && a.everyCount == b.everyCount &&
         a.flagByte2 == b.flagByte2 && a.condition == b.condition;
}

TEST_F(BreakpointRecords, EveryKindWrittenThenReadIsFieldEqual) {
  AddressBreakpointProfileRecord address;
  fillCommon(address);
  address.addressText = "0x00401000";
  LoadBreakpointProfileRecord load;
  fillCommon(load);
  // A negative thread tests the sign: -1 is written as four FF bytes and must come back as -1.
  load.breakpointThread = -1;
  load.loadName = "MYDLL";
  WatchBreakpointProfileRecord watch;
  fillCommon(watch);
  // The empty condition here, and the empty text in the middle of the five below, check that a
  // zero length takes no characters from the text behind it.
  watch.condition.clear();
  watch.watchWord1 = -5;
  for (int i = 0; i < 5; ++i)
    watch.watchTexts[i] = "text" + std::to_string(i);
  watch.watchTexts[2].clear();
  // The largest signed 32-bit value, and below it the largest 16-bit one, would come back changed
  // if a field were stored in fewer bytes.
  watch.watchWord2 = 0x7FFFFFFF;
  watch.watchWord3 = 8;
  watch.watchShort1 = 0xFFFF;
  watch.watchShort2 = 2;

  // Pairs a record with the check of the fields only its kind has. The check receives the base
  // class and casts down, so a factory that made the wrong class fails it as well as a wrong value
  // does. Pointers and captures refer to the locals above, which outlive the loop.
  struct Case {
    const BreakpointProfileRecord *written;
    std::function<bool(const ProfileRecord &)> sameKind;
  };
  const Case cases[] = {
      {&address,
       [&](const ProfileRecord &r) {
         auto *read = dynamic_cast<const AddressBreakpointProfileRecord *>(&r);
         return read != nullptr && read->addressText == address.addressText;
       }},
      {&load,
       [&](const ProfileRecord &r) {
         auto *read = dynamic_cast<const LoadBreakpointProfileRecord *>(&r);
         return read != nullptr && read->loadName == load.loadName;
       }},
      {&watch,
       [&](const ProfileRecord &r) {
         auto *read = dynamic_cast<const WatchBreakpointProfileRecord *>(&r);
         if (read == nullptr || read->watchWord1 != watch.watchWord1 ||
             read->watchWord2 != watch.watchWord2 || read->watchWord3 != watch.watchWord3 ||
             read->watchShort1 != watch.watchShort1 || read->watchShort2 != watch.watchShort2)
           return false;
         for (int i = 0; i < 5; ++i)
           if (read->watchTexts[i] != watch.watchTexts[i])
             return false;
         return true;
       }},
  };
  for (const Case &c : cases) {
    // The code is not part of the body, so it has to be handed to readBack separately for the
    // class to be chosen.
    const uint16_t code = c.written->recordCode();
    std::unique_ptr<ProfileRecord> read = readBack(code, bodyOf(*c.written));
    ASSERT_TRUE(read != nullptr);
    EXPECT_EQ(read->recordCode(), code);
    const auto *common = dynamic_cast<const BreakpointProfileRecord *>(read.get());
    ASSERT_TRUE(common != nullptr);
    EXPECT_TRUE(commonEqual(*common, *c.written)) << code;
    EXPECT_TRUE(c.sameKind(*read)) << code;
  }
  // Codes of other records are not breakpoints'.
  for (const uint16_t code : {42249, 42261, 42255})
    EXPECT_EQ(makeBreakpointProfileRecord(code), nullptr) << code;
}

// Compares with bytes built by hand. Writing and reading back would still succeed if both sides
// changed together, yet profiles already stored could then no longer be read.
TEST_F(BreakpointRecords, TheBodiesHoldTheirFieldsInFileOrder) {
  // Defaults: the words 0, 0, 1, 0, 1, 0 and an empty condition.
  Bytes common;
  for (const uint32_t word : {0u, 0u, 1u, 0u, 1u, 0u})
    appendWord(common, word);
  appendWord(common, 0);
  Bytes address = common;
  // The empty address text adds one zero length to the seven common words, so the whole body is 32
  // bytes.
  appendWord(address, 0);
  EXPECT_EQ(bodyOf(AddressBreakpointProfileRecord()), address);

  // A flag byte is a word with its low byte kept; the storage change's first
  // text comes before its word.
  WatchBreakpointProfileRecord watch;
  watch.flagByte1 = 0xFF;
  watch.watchWord1 = 7;
  watch.watchTexts[0] = "a";
  watch.watchTexts[4] = "e";
  watch.watchShort1 = 0x0102;
  watch.watchShort2 = 0x0304;
  Bytes expected;
  for (const uint32_t word : {0u, 0xFFu, 1u, 0u, 1u, 0u})
    appendWord(expected, word);
  appendWord(expected, 0);
  appendText(expected, "a");
  appendWord(expected, 7);
  // Texts 1 to 3 were left empty and take one zero length each.
  for (int i = 0; i < 3; ++i)
    appendWord(expected, 0);
  appendText(expected, "e");
  // watchWord2 and watchWord3 at their default 0.
  appendWord(expected, 0);
  appendWord(expected, 0);
  // The two shorts take two bytes each, low byte first and without padding: 0x0102 gives 02 01 and
  // 0x0304 gives 04 03.
  expected.insert(expected.end(), {0x02, 0x01, 0x04, 0x03});
  EXPECT_EQ(bodyOf(watch), expected);
}

TEST_F(BreakpointRecords, ACutBodyFailsTheStream) {
  LoadBreakpointProfileRecord load;
  load.loadName = "MYDLL";
  Bytes bytes = bodyOf(load);
  // The name's length says more than the file holds.
  bytes.resize(bytes.size() - 2);
  // The length word still says 5, but only "MYD" follows it.
  storeBytes(file_, bytes);
  LoadBreakpointProfileRecord read;
  ProfileInputStream in(file_.string());
  read.readBody(in);
  EXPECT_FALSE(in.good());
  // The characters that were there are not kept as a shortened name; the field stays empty.
  EXPECT_EQ(read.loadName, "");
}

TEST_F(BreakpointRecords, ARestoredAddressBreakpointIsSetWithItsBlock) {
  AddressBreakpointProfileRecord record;
  record.breakpointThread = 0;
  record.flagByte2 = 1;
  record.addressText = "0x00401000";
  record.restore(*process_);
  const tkfake::BreakpointBlock block = lastBlock();
  EXPECT_EQ(block.function, "dba_bkpt_set");
  EXPECT_EQ(block.token, 41);
  EXPECT_EQ(block.thread, 0u);
  EXPECT_EQ(block.extension, (std::array<uint8_t, 12>{}));
  // Byte 0 of the block is the breakpoint's kind: 1 for an address, 5 for a load and 6 for a
  // storage change, with 0 for a line and 2 for an entry further down.
  EXPECT_EQ(block.byteAt(0), 1);
  EXPECT_EQ(block.texts.at(31), "0x00401000");
  // The record's counts were left at their defaults and arrive as 1, 1 and 0.
  EXPECT_EQ(block.wordAt(55), 1u);
  EXPECT_EQ(block.wordAt(59), 1u);
  EXPECT_EQ(block.wordAt(63), 0u);
  EXPECT_EQ(block.byteAt(67), 1);
  // The address kind keeps its first flag byte; no condition is passed.
  EXPECT_EQ(block.byteAt(68), 0);
  // Offset 70 is where a condition's text goes, as "x" does for the load breakpoint in the next
  // test. An empty condition leaves the word 0.
  EXPECT_EQ(block.wordAt(70), 0u);
  // A restored breakpoint the engine refuses says why in a box.
  EXPECT_EQ(fakes::count("processReply(1,1,41,"), 1u);
}

TEST_F(BreakpointRecords, RestoredLoadAndStorageChangeBreakpointsCarryTheirFields) {
  LoadBreakpointProfileRecord load;
  load.loadName = "MYDLL";
  load.condition = "x";
  load.restore(*process_);
  tkfake::BreakpointBlock block = lastBlock();
  EXPECT_EQ(block.byteAt(0), 5);
  EXPECT_EQ(block.texts.at(9), "MYDLL");
  EXPECT_EQ(block.texts.at(70), "x");
  EXPECT_EQ(block.byteAt(68), 0);

  WatchBreakpointProfileRecord watch;
  watch.breakpointThread = 2;
  watch.watchWord1 = 4;
  for (int i = 0; i < 5; ++i)
    watch.watchTexts[i] = "t" + std::to_string(i);
  watch.watchShort1 = 12;
  watch.watchWord2 = 30;
  watch.watchShort2 = 1;
  watch.watchWord3 = 7;
  watch.restore(*process_);
  block = lastBlock();
  EXPECT_EQ(block.byteAt(0), 6);
  EXPECT_EQ(block.thread, 2u);
  // The storage-change kind is set with its first flag byte 1.
  EXPECT_EQ(block.byteAt(68), 1);
  EXPECT_EQ(block.wordAt(35), 4u);
  // The texts do not lie in the record's order: the last one goes to offset 31, the place an
  // address breakpoint uses for its address. Comparing the whole map also catches a text that
  // should not be there, such as an empty condition.
  const std::map<size_t, std::string> texts{
      {9, "t0"}, {43, "t1"}, {47, "t2"}, {51, "t3"}, {31, "t4"}};
  EXPECT_EQ(block.texts, texts);
  // Shorts and words alternate, low byte first: watchShort1 as 12 0, watchWord2 as 30 0 0 0,
  // watchShort2 as 1 0 and watchWord3 as 7 0 0 0.
  EXPECT_EQ(block.extension, (std::array<uint8_t, 12>{12, 0, 30, 0, 0, 0, 1, 0, 7, 0, 0, 0}));
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, "), 2u);
}

TEST_F(BreakpointRecords, TheListHandsInARecordPerBreakpointWhenTheSettingsKeepThem) {
  report(5, 0, BreakpointRecord::address, 1);
  report(6, 3, BreakpointRecord::load, 0);
  report(7, 0, BreakpointRecord::storageChange, 1);
  keepBreakpoints(false);
  process_->breakpointList()->saveBreakpoints();
  // The mask asks for breakpoints, but with componentsFlag 0 the list hands in nothing.
  EXPECT_EQ(process_->recordCount(), 0u);
  keepBreakpoints(true);
  process_->breakpointList()->saveBreakpoints();
  ASSERT_EQ(process_->recordCount(), 3u);
  const auto &records = process_->records();
  const auto address = records.find(PROFREC_ADDRESS_BREAKPOINT);
  ASSERT_NE(address, records.end());
  const auto *held = dynamic_cast<const AddressBreakpointProfileRecord *>(address->second.get());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->breakpointThread, 0);
  EXPECT_EQ(held->flagByte2, 1);
  const auto load = records.find(PROFREC_LOAD_BREAKPOINT);
  ASSERT_NE(load, records.end());
  // Only common fields are looked at here, so the cast stops at the base class.
  const auto *loadRecord = dynamic_cast<const BreakpointProfileRecord *>(load->second.get());
  ASSERT_NE(loadRecord, nullptr);
  EXPECT_EQ(loadRecord->breakpointThread, 3);
  // A disabled breakpoint keeps its second flag byte 0.
  EXPECT_EQ(loadRecord->flagByte2, 0);
  EXPECT_EQ(records.count(PROFREC_WATCH_BREAKPOINT), 1u);
}

// The engine of the new session knows module PROG.EXE (9) with part main.c
// (4), whose view 1 has the files a.c and main.c, and entry 31 add.
const char *const kResolvable = "answer dbs_mod_get_module_from_designation 0 9\n"
                                "answer dbs_mod_part_id_from_name 0 4\n"
                                "answer dbs_view_is_verified 0 1\n"
                                "answer dbs_view_query_src_file_indices 0 2\n"
                                "answer dbs_view_get_filename 0 \"a.c\" \"/p/a.c\"\n"
                                "once dbs_view_get_filename 0 \"a.c\" \"/p/a.c\"\n"
                                "once dbs_view_get_filename 0 \"main.c\" \"/p/main.c\"\n"
                                "answer dbs_entry_verify_part_get_entrys 0 1\n"
                                "once dbs_entry_get_next_part_entry 0 31\n"
                                "once dbs_entry_get_name 0 \"add(int, int)\"\n"
                                "once dbs_entry_get_base_name 0 \"add\"\n"
                                "once dbs_entry_get_next_part_entry 0 0\n";

TEST_F(BreakpointRecords, LineAndEntryRecordsKeepTheirLocationsSaved) {
  // A line breakpoint with defaults: the common words, then the location.
  LineBreakpointProfileRecord line;
  line.location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 40, "", "", 0);
  Bytes expected;
  for (const uint32_t word : {0u, 0u, 1u, 0u, 1u, 0u})
    appendWord(expected, word);
  appendWord(expected, 0);
  // Taken now, because the block below writes to the same scratch file.
  const Bytes body = bodyOf(line);
  {
    // The location's bytes come from the function that writes locations, so this test fixes where
    // the location stands, right after the condition, and not how it is laid out.
    ProfileOutputStream out(file_.string());
    writeProfileLocation(out, line.location);
  }
  const Bytes saved = fileBytes(file_);
  expected.insert(expected.end(), saved.begin(), saved.end());
  EXPECT_EQ(body, expected);

  std::unique_ptr<ProfileRecord> read = readBack(PROFREC_LINE_BREAKPOINT, bodyOf(line));
  const auto *readLine = dynamic_cast<const LineBreakpointProfileRecord *>(read.get());
  ASSERT_NE(readLine, nullptr);
  EXPECT_TRUE(commonEqual(*readLine, line));
  EXPECT_TRUE(readLine->location == line.location);

  EntryBreakpointProfileRecord entry;
  fillCommon(entry);
  entry.location =
      ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 0, "add", "add(int, int)", 0);
  entry.entryOption = 1;
  read = readBack(PROFREC_ENTRY_BREAKPOINT, bodyOf(entry));
  const auto *readEntry = dynamic_cast<const EntryBreakpointProfileRecord *>(read.get());
  ASSERT_NE(readEntry, nullptr);
  EXPECT_TRUE(commonEqual(*readEntry, entry));
  EXPECT_TRUE(readEntry->location == entry.location);
  EXPECT_EQ(readEntry->entryOption, 1);
}

TEST_F(BreakpointRecords, RestoredLineAndEntryBreakpointsAreSetWithTheFirstFlagByte1) {
  ASSERT_TRUE(tkfake::loadScript(kResolvable));
  LineBreakpointProfileRecord line;
  line.location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 40, "", "", 0);
  line.restore(*process_);
  tkfake::BreakpointBlock block = lastBlock();
  EXPECT_EQ(block.function, "dba_bkpt_set");
  EXPECT_EQ(block.byteAt(0), 0);
  EXPECT_EQ(block.byteAt(68), 1);
  // The file's index in this session, the view and the line.
  EXPECT_EQ(block.extension, (std::array<uint8_t, 12>{4, 0, 1, 0, 0, 0, 1, 0, 40, 0, 0, 0}));
  // The names go along with the numbers, so the engine has both.
  EXPECT_EQ(block.texts,
            (std::map<size_t, std::string>{{43, "PROG.EXE"}, {47, "main.c"}, {51, "main.c"}}));

  // An answer marked "once" is spent when it is used, so the second restore needs the script
  // loaded afresh.
  ASSERT_TRUE(tkfake::loadScript(kResolvable));
  EntryBreakpointProfileRecord entry;
  entry.location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "a.c", 0, "add", "add(int, int)", 0);
  entry.entryOption = 1;
  entry.restore(*process_);
  block = lastBlock();
  EXPECT_EQ(block.byteAt(0), 2);
  EXPECT_EQ(block.byteAt(68), 1);
  // The entry's id in this session, 31, found through the part's entries by the saved name.
  EXPECT_EQ(block.wordAt(13), 31u);
  EXPECT_EQ(block.byteAt(69), 1);
  EXPECT_EQ(block.texts.at(9), "add(int, int)");
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, "), 2u);
}

TEST_F(BreakpointRecords, ALineThatNoLongerResolvesGoesByItsNamesAlone) {
  // The module lookup answers with code 5, so no part, file or entry can be found from it.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_module_from_designation 5 0\n"));
  LineBreakpointProfileRecord line;
  line.location = ProgramLocation(1, "GONE.DLL", "x.c", 1, "x.c", 8, "", "", 0);
  line.restore(*process_);
  const tkfake::BreakpointBlock block = lastBlock();
  EXPECT_EQ(block.wordAt(13), 0u);
  EXPECT_EQ(block.texts.at(43), "GONE.DLL");
  EXPECT_EQ(block.extension, (std::array<uint8_t, 12>{0, 0, 0, 0, 0, 0, 1, 0, 8, 0, 0, 0}));
}

TEST_F(BreakpointRecords, TheListSavesALineBreakpointByTheNamesOfItsLocation) {
  report(5, 0, BreakpointRecord::line, 1);
  keepBreakpoints(true);
  // The report gave the location as numbers, part 12 and file 1. These answers supply the names
  // that the saved record holds in their place.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_part_module 0 7\n"
                                 "answer dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "answer dbs_part_name_from_id 0 \"main.c\"\n"
                                 "answer dbs_view_get_filename 0 \"main.c\" \"/src/main.c\"\n"));
  process_->breakpointList()->saveBreakpoints();
  const auto found = process_->records().find(PROFREC_LINE_BREAKPOINT);
  ASSERT_NE(found, process_->records().end());
  const auto *line = dynamic_cast<const LineBreakpointProfileRecord *>(found->second.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->location.moduleName, "PROG.EXE");
  EXPECT_EQ(line->location.partName, "main.c");
  // The short file name is saved, not the path "/src/main.c" that the toolkit gives with it.
  EXPECT_EQ(line->location.fileName, "main.c");
  EXPECT_EQ(line->location.viewNumber, 2);
  EXPECT_EQ(line->location.lineNumber, 40);
  EXPECT_EQ(line->flagByte2, 1);
}

} // namespace
