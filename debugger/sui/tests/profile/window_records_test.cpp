// The profile's window and monitor records: every kind written and read back
// the same, the program view's nested monitors, the storage record's text
// and location, the monitor entries kept, damaged counts, and what each
// record opens again when restored.
#include "model/view_process_setup.hpp"
#include "neighbour_fakes.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/program_view_record.hpp"
#include "profile/session_profile_record.hpp"
#include "profile/window_profile_records.hpp"
#include "settings/profile_stream.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class WindowRecords : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    process_ = startViewProcess(*application_, *control_);
    fakes::reset();
    file_ = testPath("record");
  }
  void TearDown() override {
    fs::remove(file_);
    ModelTest::TearDown();
  }

  Bytes bodyOf(const ProfileRecord &record) {
    {
      ProfileOutputStream out(file_.string());
      record.writeBody(out);
    }
    return fileBytes(file_);
  }
  // A record of CODE read from BYTES; LEFT receives what the read left.
  std::unique_ptr<ProfileRecord> readBack(uint16_t code, const Bytes &bytes, uint64_t *left,
                                          bool *failed = nullptr) {
    storeBytes(file_, bytes);
    std::unique_ptr<ProfileRecord> record = makeProfileRecord(code);
    EXPECT_TRUE(record);
    if (!record)
      return record;
    ProfileInputStream in(file_.string());
    record->readBody(in);
    if (failed != nullptr)
      *failed = in.fail();
    *left = in.bytesLeft();
    return record;
  }

  static ProgramLocation location(int32_t word, const std::string &module) {
    return ProgramLocation(word, module, "main.c", 2, "main.c", 40, "add", "add(int)", 0);
  }
  static MonitorExpressionEntry entry(const std::string &text, int32_t word = 1) {
    MonitorExpressionEntry e;
    e.expressionText = text;
    e.location = location(word, "PROG.EXE");
    e.text2 = "t2";
    e.text3 = "t3";
    e.text4 = "t4";
    return e;
  }
  static std::unique_ptr<MonitorProfileRecord> monitor(uint16_t code,
                                                       std::vector<std::string> texts) {
    MonitorWindowSettings settings;
    settings.windowRect = IRectangle(IPoint(5, 6), IPoint(300, 200));
    settings.splitPercent = 37.5f;
    settings.toolBar = 1;
    auto record = std::make_unique<MonitorProfileRecord>(code, settings, 1, 0);
    for (const std::string &t : texts)
      record->addEntry(entry(t));
    return record;
  }

  DebuggeeProcess *process_ = nullptr;
  fs::path file_;
};

TEST_F(WindowRecords, EveryKindReadsBackAsItWasWritten) {
  struct Case {
    const char *name;
    std::function<std::unique_ptr<ProfileRecord>()> make;
  };
  const Case cases[] = {
      {"stack",
       [] {
         StackWindowSettings settings;
         settings.setVisibleColumns(0x0a000005);
         settings.setWindowRect(IRectangle(IPoint(1, 2), IPoint(3, 4)));
         return std::make_unique<StackProfileRecord>(settings, 1, 0, 7);
       }},
      {"session", [] { return std::make_unique<SessionProfileRecord>(GeneralSettings(true)); }},
      {"storage with a location",
       [] {
         auto r = std::make_unique<StorageProfileRecord>();
         r->setDisplayWord(0x1234);
         r->setMinimized(1);
         r->setExpressionText("&buffer");
         r->setLocation(location(1, "PROG.EXE"));
         r->setToolBar(true);
         return r;
       }},
      {"storage of an address",
       [] {
         auto r = std::make_unique<StorageProfileRecord>();
         r->setStorageKind(1);
         r->setExpressionText("0x00401000");
         return r;
       }},
      {"program monitor",
       [] {
         return monitor(PROFREC_PROGRAM_MONITOR, {"a", "b + c"});
       }},
      {"locals monitor",
       [] {
         auto r = monitor(PROFREC_LOCALS_MONITOR, {});
         r->threadId = 3;
         return r;
       }},
      {"registers",
       [] {
         RegistersWindowSettings settings;
         settings.displayOption = 2;
         return std::make_unique<RegistersProfileRecord>(settings, 5);
       }},
      {"program view with its monitors",
       [] {
         auto r = std::make_unique<ProgramViewRecord>();
         r->threadId = 1;
         ProgramViewRecord::setName(r->moduleName, "PROG.EXE");
         ProgramViewRecord::setName(r->partName, "main.c");
         ProgramViewRecord::setName(r->viewKindName, "Source");
         r->viewMonitor = monitor(PROFREC_VIEW_MONITOR, {"total"});
         r->viewMonitorFlag = 1;
         for (int i = 0; i < 2; ++i) {
           auto popup = monitor(PROFREC_POPUP_MONITOR, {"p" + std::to_string(i)});
           popup->popupByte = static_cast<uint8_t>(i + 1);
           r->popups.push_back(std::move(popup));
         }
         r->popupCount = 2;
         return r;
       }},
      {"breakpoints window",
       [] {
         BreakpointsWindowSettings settings;
         settings.setListChoice(3);
         settings.setToolBar(false);
         return std::make_unique<BreakpointsWindowProfileRecord>(settings);
       }},
      {"command log",
       [] {
         CommandLogSettings settings;
         settings.lineLimit = 999;
         return std::make_unique<CommandLogProfileRecord>(settings);
       }},
      {"status information",
       [] {
         StatusInfoSettings settings;
         settings.words = {1, 2, 3};
         return std::make_unique<StatusInfoProfileRecord>(settings);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<ProfileRecord> written = c.make();
    const Bytes body = bodyOf(*written);
    uint64_t left = 99;
    bool failed = true;
    const auto back = readBack(written->recordCode(), body, &left, &failed);
    ASSERT_TRUE(back);
    EXPECT_FALSE(failed);
    EXPECT_EQ(left, 0u) << "the body is read exactly";
    EXPECT_EQ(back->recordCode(), written->recordCode());
    EXPECT_EQ(bodyOf(*back), body) << "every field came back";
  }
}

TEST_F(WindowRecords, AViewWithThreePopupsWritesTheirBodiesWithoutCodes) {
  ProgramViewRecord view;
  for (int i = 0; i < 3; ++i)
    view.popups.push_back(monitor(PROFREC_POPUP_MONITOR, {"x" + std::to_string(i)}));
  view.popupCount = 3;
  const Bytes popupBody = bodyOf(*view.popups[0]);
  ProgramViewRecord bare;
  const Bytes bareBody = bodyOf(bare);
  const Bytes body = bodyOf(view);
  ASSERT_EQ(body.size(), bareBody.size() + 3 * popupBody.size())
      << "three bodies follow the view's fields, no code before any";
  EXPECT_TRUE(std::equal(popupBody.begin(), popupBody.end(), body.begin() + bareBody.size()));
  const size_t countAt = bareBody.size() - 4;
  EXPECT_EQ(Bytes(body.begin() + countAt, body.begin() + countAt + 4), (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(Bytes(bareBody.end() - 16, bareBody.end() - 12), (Bytes{0, 0, 0, 0}))
      << "no view monitor";

  uint64_t left = 0;
  const auto back = readBack(PROFREC_PROGRAM_VIEW, body, &left);
  const auto &read = dynamic_cast<const ProgramViewRecord &>(*back);
  EXPECT_FALSE(read.viewMonitor);
  ASSERT_EQ(read.popups.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto &popup = dynamic_cast<const MonitorProfileRecord &>(*read.popups[i]);
    EXPECT_EQ(popup.recordCode(), PROFREC_POPUP_MONITOR);
    ASSERT_EQ(popup.entries().size(), 1u);
    EXPECT_EQ(popup.entries()[0].expressionText, "x" + std::to_string(i));
    EXPECT_EQ(popup.entries()[0].location.moduleName, "PROG.EXE");
  }
}

TEST_F(WindowRecords, TheStorageRecordKeepsItsTextAndItsLocationOnlyWhereItSays) {
  StorageProfileRecord record;
  record.setExpressionText(StorageProfileRecord::unshownAddress);
  EXPECT_EQ(record.expressionText(), "") << "a new record keeps its empty text";
  record.setExpressionText("p->next");
  record.setExpressionText("????:????");
  EXPECT_EQ(record.expressionText(), "p->next");

  record.setLocation(location(1, "LIB.DLL"));
  const Bytes withLocation = bodyOf(record);
  record.setStorageKind(1);
  const Bytes without = bodyOf(record);
  const Bytes locationBytes = [&] {
    ProfileOutputStream out(file_.string());
    writeProfileLocation(out, record.location());
    out.close();
    return fileBytes(file_);
  }();
  EXPECT_EQ(withLocation.size(), without.size() + locationBytes.size());
  uint64_t left = 0;
  const auto back = readBack(PROFREC_STORAGE_WINDOW, without, &left);
  const auto &read = dynamic_cast<const StorageProfileRecord &>(*back);
  EXPECT_EQ(read.storageKind(), 1);
  EXPECT_EQ(read.expressionText(), "p->next");
  EXPECT_EQ(read.location(), ProgramLocation()) << "an empty location";
  EXPECT_EQ(left, 0u);
}

TEST_F(WindowRecords, AMonitorKeepsOnlyEntriesWhoseContextWordIsOne) {
  MonitorProfileRecord record(PROFREC_PROGRAM_MONITOR);
  EXPECT_TRUE(record.addEntry(entry("kept")));
  EXPECT_FALSE(record.addEntry(entry("zero", 0)));
  EXPECT_FALSE(record.addEntry(entry("two", 2)));
  ASSERT_EQ(record.entries().size(), 1u);
  EXPECT_EQ(record.entries()[0].expressionText, "kept");
  const auto &saved = record.savedMonitors();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].text, "kept");
  EXPECT_EQ(saved[0].moduleName, "PROG.EXE");
  EXPECT_EQ(saved[0].fileName, "main.c");
  // The toolkit's location: the source-file index in its line word (not
  // looked up yet), the line in its last word.
  EXPECT_EQ(saved[0].line, 0u);
  EXPECT_EQ(saved[0].column, 40u);
}

TEST_F(WindowRecords, ACountTheFileCannotHoldIsADamagedRecord) {
  const Bytes good = bodyOf(*monitor(PROFREC_PROGRAM_MONITOR, {"a"}));
  // The count is the last word of a record without entries.
  const size_t countAt = bodyOf(*monitor(PROFREC_PROGRAM_MONITOR, {})).size() - 4;
  ASSERT_EQ(Bytes(good.begin() + countAt, good.begin() + countAt + 4), (Bytes{1, 0, 0, 0}));
  for (const Bytes &count :
       {Bytes{0xff, 0xff, 0xff, 0x7f}, Bytes{0xff, 0xff, 0xff, 0xff}, Bytes{2, 0, 0, 0}}) {
    Bytes damaged = good;
    std::copy(count.begin(), count.end(), damaged.begin() + countAt);
    uint64_t left = 0;
    bool failed = false;
    const auto back = readBack(PROFREC_PROGRAM_MONITOR, damaged, &left, &failed);
    EXPECT_TRUE(failed) << int(count[0]);
    EXPECT_LE(dynamic_cast<const MonitorProfileRecord &>(*back).entries().size(), 1u);
  }
  // A program view whose pop-up count exceeds what follows.
  ProgramViewRecord view;
  Bytes body = bodyOf(view);
  body[body.size() - 4] = 0xff;
  body[body.size() - 3] = 0xff;
  uint64_t left = 0;
  bool failed = false;
  const auto back = readBack(PROFREC_PROGRAM_VIEW, body, &left, &failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(dynamic_cast<const ProgramViewRecord &>(*back).popups.empty());
}

TEST_F(WindowRecords, EachRecordOpensItsWindowAgain) {
  struct Case {
    const char *name;
    std::function<std::unique_ptr<ProfileRecord>(int32_t thread)> make;
    std::string call; // for thread 1; none for a thread the process lacks
    bool threadBound;
  };
  const Case cases[] = {
      {"stack",
       [](int32_t t) {
         return std::make_unique<StackProfileRecord>(StackWindowSettings(), 0, 0, t);
       },
       "openStackWindowFromProfile(1)", true},
      {"registers",
       [](int32_t t) {
         return std::make_unique<RegistersProfileRecord>(RegistersWindowSettings(), t);
       },
       "openRegistersWindowFromProfile(1)", true},
      {"locals monitor",
       [](int32_t t) {
         auto r = std::make_unique<MonitorProfileRecord>(PROFREC_LOCALS_MONITOR);
         r->threadId = t;
         return r;
       },
       "openLocalsMonitorFromProfile(1)", true},
      {"storage",
       [](int32_t) {
         auto r = std::make_unique<StorageProfileRecord>();
         r->setExpressionText("buf");
         return r;
       },
       "openStorageWindowFromProfile(buf)", false},
      {"program monitor",
       [](int32_t) {
         return monitor(PROFREC_PROGRAM_MONITOR, {"a", "b"});
       },
       "restoreProgramMonitorFromProfile(2)", false},
      {"breakpoints window",
       [](int32_t) { return std::make_unique<BreakpointsWindowProfileRecord>(); },
       "openBreakpointsWindowFromProfile()", false},
      {"command log", [](int32_t) { return std::make_unique<CommandLogProfileRecord>(); },
       "openCommandLogFromProfile()", false},
      {"status information", [](int32_t) { return std::make_unique<StatusInfoProfileRecord>(); },
       "openStatusInfoFromProfile()", false},
      {"session", [](int32_t) { return std::make_unique<SessionProfileRecord>(); }, "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Made first: a settings block may ask its defaults of the fakes.
    const auto forThread1 = c.make(1);
    const auto forThread42 = c.make(42);
    fakes::reset();
    forThread1->restore(*process_);
    EXPECT_EQ(fakes::calls(),
              c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    if (c.threadBound) {
      fakes::reset();
      forThread42->restore(*process_);
      EXPECT_TRUE(fakes::calls().empty()) << "no thread 42: nothing opens";
    }
  }
  EXPECT_TRUE(boxes().empty()) << "nothing is reported";
}

TEST_F(WindowRecords, AViewsOwnMonitorRestoredAloneIsFatal) {
  for (const uint16_t code : {PROFREC_VIEW_MONITOR, PROFREC_POPUP_MONITOR}) {
    OrxResetMessageBoxes();
    forgetProgramEnd();
    ::testing::internal::CaptureStdout();
    MonitorProfileRecord(code).restore(*process_);
    ::testing::internal::GetCapturedStdout();
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, resourceText(15105) + "\nP2.1 - 0");
    EXPECT_TRUE(programEndRequested());
  }
  OrxResetMessageBoxes();
  forgetProgramEnd();
}

TEST_F(WindowRecords, TheFactoryKnowsTheWindowCodes) {
  for (uint16_t code = 42240; code <= 42264; ++code) {
    SCOPED_TRACE(code);
    const auto record = makeProfileRecord(code);
    const bool window = (code >= PROFREC_STACK_WINDOW && code <= PROFREC_PROGRAM_VIEW) ||
                        (code >= PROFREC_BREAKPOINTS_WINDOW && code <= PROFREC_STATUS_INFO);
    const bool breakpoint = code >= PROFREC_ADDRESS_BREAKPOINT && code <= PROFREC_WATCH_BREAKPOINT;
    ASSERT_EQ(record != nullptr, window || breakpoint);
    if (record) {
      EXPECT_EQ(record->recordCode(), code);
    }
  }
}

} // namespace
