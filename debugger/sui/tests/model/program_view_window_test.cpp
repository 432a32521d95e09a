// The program view window: a thread's stop opens one on its own, showing the
// stopped part's source with the execution line painted.
#include "capability_script.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"
#include "model_fixture.hpp"
#include "monitors/view_monitors.hpp"
#include "profile/program_view_record.hpp"
#include "program_view_support.hpp"
#include "reference_image.hpp"
#include "services/ui_events.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "view_process_setup.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <inotebk.hpp>
#include <iwindow_dump.hpp>

#include <imenu.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// A monitor of a view that tells whether it is shown; its record has the
// code of the view's own monitor or of a pop-up.
template <uint16_t Code> class FakeMonitor : public OwnedMonitorWindow {
public:
  // The state is kept in the test's own variable, by reference, so the test can read it after the
  // monitor has moved into the view. Construction already counts as shown: a variable that starts
  // as false turns true here.
  FakeMonitor(bool &shown, uint32_t value) : shown_(shown), value_(value) { shown_ = true; }
  void showWithView() override { shown_ = true; }
  void hideWithView() override { shown_ = false; }
  void setWindowFont(const IFont &font) override { points = font.pointSize(); }
  void applyWindowOption(WindowOption option, unsigned long style, int update) override {
    options.push_back({option, style, update});
  }
  struct Applied {
    WindowOption option;
    unsigned long style;
    int update;
  };
  std::vector<Applied> options;
  // A new record is made on every call and handed to the caller; the value in it tells the tests
  // which monitor it came from.
  std::unique_ptr<ProfileRecord> profileRecord() const override {
    return std::make_unique<fakes::FakeProfileRecord>(Code, value_);
  }
  // 0 means that no font has reached the monitor.
  long points = 0;

private:
  bool &shown_;
  uint32_t value_;
};
using FakeViewMonitor = FakeMonitor<PROFREC_VIEW_MONITOR>;
using FakePopupMonitor = FakeMonitor<PROFREC_POPUP_MONITOR>;

// A process with one thread whose stop opens a real program view window. stop() lets the thread
// read its position in part 5 and returns the view; the helpers after it let the process keep view
// records and carry a record through a profile file and back. A test that needs other engine
// answers or settings for the opening has to set them before stop(), since the view uses them
// while it opens.
class ProgramViews : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    source_ = testPath("lines").string();
    writeSourceLines(source_, "LINE", " = A & B;");
    png_ = testPath("view").string() + ".png";
    // The thread starts where no part is known; the stop comes later.
    process_ = startViewProcess(*application_, *control_);
    // startViewProcess() makes its checks in its own function, and a failure there does not end
    // SetUp, so it is asked for here.
    ASSERT_FALSE(HasFailure());
    // This is the manager's own record, not a copy: a test that changes it before stop() changes
    // how the view opens.
    settings_ = &control_->settingsManager->programViewSettings(true);
    ASSERT_TRUE(tkfake::loadScript(onePartScript(source_, 12)));
    useProgramViewWindows();
  }
  void TearDown() override {
    forgetProgramViewWindows();
    std::filesystem::remove(profile_);
    // The process and its views go while the settings manager still exists, then the manager, and
    // the model fixture last. Deleting a null process_ does nothing, which covers a SetUp that
    // ended early.
    delete process_;
    control_->settingsManager.reset();
    std::filesystem::remove(source_);
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    ModelTest::TearDown();
  }
  DebuggeeThread &thread() { return *process_->findThread(1); }
  // The thread stops and shows where.
  ProgramViewWindow *stop() {
    thread().update();
    thread().showStopLocation();
    PartViewSet *set = thread().viewSet(5);
    // With no set, no view or more than one view the result is null, so a test that opens a second
    // view has to fetch it from the set itself.
    if (set == nullptr || set->views().size() != 1)
      return nullptr;
    return dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
  }

  // The process keeps the records of program views.
  void keepProgramViews() {
    ProcessSettings &kept = control_->settingsManager->processSettings(true);
    // The flag and the mask are only settings at first; refreshComponentSettings() has to follow
    // for the process to work with them.
    kept.componentsFlag = 1;
    kept.contentMask = ProcessSettings::programViews;
    process_->refreshComponentSettings();
  }
  std::vector<const ProgramViewRecord *> viewRecords() const {
    // The pointers lead into the process's own records. Saving twice adds a second record and
    // keeps the first, so the latest one is at the end.
    std::vector<const ProgramViewRecord *> found;
    for (const auto &[code, record] : process_->records())
      if (code == PROFREC_PROGRAM_VIEW)
        found.push_back(dynamic_cast<const ProgramViewRecord *>(record.get()));
    return found;
  }
  // A profile file holding RECORD alone.
  void writeProfileWith(const ProgramViewRecord &record) {
    ProfileOutputStream out(profile_);
    // Identifier, format and record code take 4 + 2 + 4 = 10 bytes; the record's own bytes start
    // after them.
    writeProfileULong(out, uint32_t(PROFILE_FILE_IDENTIFIER));
    writeProfileShort(out, uint16_t(403));
    writeProfileULong(out, uint32_t(PROFREC_PROGRAM_VIEW));
    record.writeBody(out);
  }
  // Reads the record after the file's identifier, format and record code.
  static bool readBack(const std::string &path, ProgramViewRecord &record, uint64_t &left) {
    ProfileInputStream in(path);
    // The three header values are read only to get past them. The caller checks left: 0 means that
    // readBody() used up the file exactly.
    uint32_t word = 0;
    uint16_t format = 0;
    readProfileULong(in, word);
    readProfileShort(in, format);
    readProfileULong(in, word);
    record.readBody(in);
    left = in.bytesLeft();
    return !in.fail();
  }
  // RECORD names the source view of part P of LIB.DLL for thread 1, which
  // the toolkit knows as part 5 of module 9.
  void savedSourceView(ProgramViewRecord &record) {
    // A failed ASSERT returns from this helper only. The answers turn the record's names into
    // module 9 and part 5, so they must be loaded before the record is used to open a view.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_mod_get_module_from_designation 0 9\n"
                                   "answer dbs_mod_part_id_from_name 0 5\n"));
    thread().update();
    record.threadId = 1;
    ProgramViewRecord::setName(record.moduleName, "LIB.DLL");
    ProgramViewRecord::setName(record.partName, "P");
    ProgramViewRecord::setName(record.viewKindName, "Source");
  }
  std::string check(const std::string &options) const {
    // getenv() must find ORX_SOURCE_DIR, since a null pointer cannot become a std::string. Error
    // output is joined to the result, so an empty string means the reader had no complaint.
    return run("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
               "/tools/dbgui/profile_check.py' " + options + " '" + profile_ + "' 2>&1");
  }

  std::string source_, png_, profile_ = testPath("profile").string();
  ProgramViewSettings *settings_ = nullptr;
  DebuggeeProcess *process_ = nullptr;
};

TEST_F(ProgramViews, AStopOpensOneViewOfTheFirstOfferedKindAtTheStopLine) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewNumber(), 1);
  EXPECT_TRUE(view->isOpen());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->title(), "Source: P") << "one file: no file name";
  EXPECT_EQ(PartViewSet::activeView(), view);
  ASSERT_NE(view->page(0), nullptr);
  EXPECT_EQ(view->page(0)->control().layout().cursorLine, 12);
  EXPECT_EQ(view->client(), view->page(0)->parent());
  // A second stop in the same part reuses the view.
  EXPECT_EQ(stop(), view);
}

TEST_F(ProgramViews, TheTitleNamesTheThreadWhenTheEngineAsksForIt) {
  // Bit 31 of the general functions puts the thread in the title. The 1u matters: shifting a
  // signed 1 by 31 leaves the range of int.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "answer cms_fct_general_functions " +
                                 std::to_string(1u << 31) + "\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title(), "Source: P - Thread:1");
}

// A part without source is named after its module and its number; the
// title shows the module's path as the file system has it, not in the
// engine's upper case.
TEST_F(ProgramViews, TheTitleOfAPartWithoutSourceNamesItsModuleAsOnDisk) {
  const std::filesystem::path folder = testPath("Prog_Dir");
  std::filesystem::create_directories(folder);
  const std::string program = (folder / "inventory").string();
  // The file has to exist, because the title takes its spelling from the disk.
  std::ofstream(program) << "x";
  // A path like /tmp/Prog_Dir/inventory becomes \TMP\PROG_DIR\INVENTORY here. toupper() needs the
  // unsigned char, as a negative character value is outside its range.
  std::string engineName = program;
  for (char &c : engineName)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In the script's quoted text a backslash is written twice, so each one is doubled.
  std::string quoted;
  for (char c : engineName)
    quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "answer dbs_mod_get_module_designation 0 \"" +
                                 quoted +
                                 "\"\n"
                                 "answer dbs_mod_get_module_location 0 \"" +
                                 quoted +
                                 "\"\n"
                                 "answer dbs_part_name_from_id 0 \"" +
                                 quoted + ":6\"\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title(), "Source: " + program + ":6");
  std::filesystem::remove_all(folder);
}

TEST_F(ProgramViews, TheFocusMakesTheViewTheActiveOneUntilItCloses) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  // Opening had already made the view active; clearing this first means that only the focus
  // message can set it again.
  PartViewSet::setActiveView(nullptr);
  SendMessageA(view->handle(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(PartViewSet::activeView(), view);
  EXPECT_EQ(GetFocus(), view->page(0)->control().handle()) << "the source text takes it";
  PartViewSet::setActiveView(nullptr);
  *view->readyFlag() = 1;
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  // The closed frame's window still exists and still receives messages, so the refusal must come
  // from the view's own state.
  SendMessageA(view->handle(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(PartViewSet::activeView(), nullptr) << "a closing view is not made active";
}

TEST_F(ProgramViews, TheStoppedLineIsPaintedInTheExecutionColour) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  pumpMessages();
  SourceTextControl &control = view->page(0)->control();
  // The scripted thread is frozen; thawed, the line takes the execution
  // colour.
  EXPECT_TRUE(view->isThreadFrozen());
  thread().state1 = thread().state2 = 0;
  control.repaintText();
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  const SourceTextLayout &layout = control.layout();
  ASSERT_LE(layout.firstLine, 12);
  ASSERT_GE(layout.lastLine, 13);
  const int x = layout.textRight - 2;
  const auto at = [&](int line) {
    return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(layout.rowOf(line).top + 1) +
           "))";
  };
  const std::vector<std::string> lines = pillow(png_, {at(12), at(13)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], pillowRGB(settings_->colourPairs[5].background));
  EXPECT_EQ(lines[1], pillowRGB(settings_->colourPairs[1].background));
  // Frozen again, the same line takes pair 0's background.
  thread().state1 = 1;
  control.repaintText();
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  EXPECT_EQ(pillow(png_, {at(12)}),
            std::vector<std::string>{pillowRGB(settings_->colourPairs[0].background)});
}

TEST_F(ProgramViews, AViewWhoseSourceCannotBeVerifiedNeverJoinsItsSet) {
  // A file without a name is not asked about.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_verify_attempted 0 1\n"
                                 "answer dbs_view_get_filename 0 \"\" \"\"\n"
                                 "answer dbs_get_view_attrs 0 0\n"));
  EXPECT_EQ(stop(), nullptr);
  PartViewSet *set = thread().viewSet(5);
  // Either no set or an empty one is right here; what counts is that the refused view was not
  // added.
  if (set != nullptr) {
    EXPECT_TRUE(set->views().empty());
  }
  EXPECT_EQ(PartViewSet::activeView(), nullptr);
}

TEST_F(ProgramViews, AFontChangeLaysTheCurrentPageOutAgain) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  const int32_t before = view->page(0)->control().layout().linePitch;
  view->setWindowFont(IFont("Courier", 20));
  EXPECT_EQ(view->font().pointSize(), 20);
  EXPECT_EQ(settings_->sourceFont.pointSize(), 20);
  EXPECT_GT(view->page(0)->control().layout().linePitch, before);
}

TEST_F(ProgramViews, WithSeveralFilesTheTitleNamesTheFileInFrontAndOnePageShows) {
  // One standing answer gives every file the same name, so the title cannot show which file is in
  // front; the index and the visible page do.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "answer dbs_view_query_src_file_indices 0 3\n"
                                 "answer dbs_view_get_filename 0 \"A.CBL\" \"/src/A.CBL\"\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sourceFileCount(), 3u);
  EXPECT_EQ(view->title(), "Source: P - A.CBL");
  view->showSourcePage(2);
  EXPECT_EQ(view->currentFileIndex(), 2u);
  ASSERT_NE(view->page(2), nullptr);
  EXPECT_TRUE(view->page(2)->isVisible());
  EXPECT_FALSE(view->page(0)->isVisible());
  EXPECT_EQ(view->page(2)->size(), view->client()->size()) << "the page in front fills the canvas";
}

TEST_F(ProgramViews, TheUserClosingTheFrameClosesTheViewOnlyWhenItIsReady) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  // Not ready: a beep, and the frame stays open.
  *view->readyFlag() = 0;
  const DWORD beeps = OrxMessageBeepCount();
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(view->isOpen());
  EXPECT_TRUE(view->isVisible());
  // Ready: the view closes; its window lives on, hidden, until its set lets it go.
  *view->readyFlag() = 1;
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(view->isOpen());
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(IsWindow(view->handle()));
}

TEST_F(ProgramViews, TheRecordOfAViewIsWrittenAndReadBackFieldForField) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  // The process has to be told to keep program views before the save; otherwise saveToProfile()
  // leaves no record.
  keepProgramViews();
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  view->saveToProfile();
  const std::vector<const ProgramViewRecord *> saved = viewRecords();
  ASSERT_EQ(saved.size(), 1u);
  const ProgramViewRecord &record = *saved[0];
  EXPECT_EQ(record.threadId, 1);
  EXPECT_EQ(ProgramViewRecord::text(record.moduleName), "LIB.DLL");
  EXPECT_EQ(ProgramViewRecord::text(record.partName), "P");
  EXPECT_EQ(ProgramViewRecord::text(record.viewKindName), "Source");
  EXPECT_EQ(record.font.name(), view->font().name());
  EXPECT_EQ(record.font.pointSize(), view->font().pointSize());
  // Each pair takes two words, foreground first, so pair 5 is at 2 * 5 = 10 and 11.
  EXPECT_EQ(record.colourWords[10], settings_->colourPairs[5].foreground.asRGBLong());
  EXPECT_EQ(record.colourWords[11], settings_->colourPairs[5].background.asRGBLong());
  EXPECT_EQ(record.frameRect, view->rect());
  EXPECT_EQ(record.toolBarFlag, uint32_t(settings_->toolBarShown != 0));
  EXPECT_EQ(record.infoAreaFlag, uint32_t(settings_->infoAreaShown != 0));
  EXPECT_EQ(record.viewMonitorFlag, 0u);
  EXPECT_EQ(record.popupCount, 0u);

  writeProfileWith(record);
  ProgramViewRecord back;
  uint64_t left = 99;
  ASSERT_TRUE(readBack(profile_, back, left));
  EXPECT_EQ(left, 0u) << "no monitors: the record ends after its popup count";
  EXPECT_EQ(back.threadId, record.threadId);
  EXPECT_EQ(back.colourWords, record.colourWords);
  EXPECT_EQ(back.font.name(), record.font.name());
  EXPECT_EQ(back.font.pointSize(), record.font.pointSize());
  EXPECT_EQ(back.notebookFlag, record.notebookFlag);
  EXPECT_EQ(back.toolBarFlag, record.toolBarFlag);
  EXPECT_EQ(back.flyOverHelpFlag, record.flyOverHelpFlag);
  EXPECT_EQ(back.infoAreaFlag, record.infoAreaFlag);
  EXPECT_EQ(back.moduleName, record.moduleName);
  EXPECT_EQ(back.partName, record.partName);
  EXPECT_EQ(back.viewKindName, record.viewKindName);
  EXPECT_EQ(back.frameRect, record.frameRect);
  EXPECT_EQ(back.minimizedFlag, record.minimizedFlag);
  EXPECT_EQ(back.maximizedFlag, record.maximizedFlag);
  EXPECT_EQ(back.viewMonitorFlag, 0u);
  EXPECT_EQ(back.popupCount, 0u);

  // An independent reader of the bytes sees the same fields.
  const std::string dumped = check("--dump");
  // The rectangle is dumped as minimum x and y, then maximum x and y. The closing "}]" after the
  // popup count shows that the count ends the record and that no second record follows.
  const IRectangle &r = record.frameRect;
  for (const std::string &field :
       {std::string("\"thread\": 1"), std::string("\"module\": \"LIB.DLL\""),
        std::string("\"part\": \"P\""), std::string("\"viewKind\": \"Source\""),
        "\"rect\": [" + std::to_string(r.minPoint().x()) + ", " + std::to_string(r.minPoint().y()) +
            ", " + std::to_string(r.maxPoint().x()) + ", " + std::to_string(r.maxPoint().y()) + "]",
        "\"points\": " + std::to_string(record.font.pointSize()), std::string("\"popups\": 0}]")})
    EXPECT_NE(dumped.find(field), std::string::npos) << field << " in " << dumped;
}

// Three reasons are tried one at a time: a hidden view, a view of thread 2, and a process that
// keeps no program views. The first view is shown again in between, so that its being hidden
// cannot explain the last result.
TEST_F(ProgramViews, HiddenViewsAndViewsOfOtherThreadsAreNotWritten) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  keepProgramViews();
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  view->hide();
  view->saveToProfile();
  EXPECT_TRUE(viewRecords().empty()) << "hidden";
  view->show();
  process_->addThread(std::make_unique<DebuggeeThread>(*process_, 2));
  // Ownership has moved into the process, so the thread is fetched from it again.
  DebuggeeThread &second = *process_->findThread(2);
  second.showCurrentLocation();
  PartViewSet *set = second.viewSet(5);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->views().size(), 1u);
  set->views().begin()->second->saveToProfile();
  EXPECT_TRUE(viewRecords().empty()) << "thread 2";
  // Without program views in the process's components nothing is kept.
  control_->settingsManager->processSettings(true).contentMask = 0;
  process_->refreshComponentSettings();
  view->saveToProfile();
  EXPECT_TRUE(viewRecords().empty());
}

TEST_F(ProgramViews, TheBundledExampleProfileReadsAsOneRecord) {
  // The example is a fixed file, so a change of layout made in both writer and reader shows up
  // here, where a round trip would still succeed.
  ProgramViewRecord record;
  uint64_t left = 99;
  ASSERT_TRUE(
      readBack(std::string(std::getenv("ORX_SOURCE_DIR")) + "/examples/dbgui/program_view.prf",
               record, left));
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(record.threadId, 1);
  EXPECT_EQ(ProgramViewRecord::text(record.partName), "hello.c");
  EXPECT_EQ(record.frameRect, IRectangle(IPoint(40, 60), IPoint(756, 600)));
}

TEST_F(ProgramViews, LongNamesAreCutAndADamagedLengthIsRefused) {
  ProgramViewRecord record;
  // A name holds at most 255 characters: 300 are cut to 255, while exactly 255 go in whole.
  ProgramViewRecord::setName(record.moduleName, std::string(300, 'M'));
  ProgramViewRecord::setName(record.partName, std::string(255, 'P'));
  EXPECT_EQ(ProgramViewRecord::text(record.moduleName), std::string(255, 'M'));
  writeProfileWith(record);
  ProgramViewRecord back;
  uint64_t left = 0;
  ASSERT_TRUE(readBack(profile_, back, left));
  EXPECT_EQ(ProgramViewRecord::text(back.moduleName), std::string(255, 'M'));
  EXPECT_EQ(ProgramViewRecord::text(back.partName), std::string(255, 'P'));
  EXPECT_EQ(check(""), "");

  // A stored name of 256 characters does not fit: the record is refused.
  std::vector<unsigned char> bytes = fileBytes(profile_);
  // The offset adds up to 129: 10 bytes of file header, 4 for the thread, 64 for the 16 colour
  // words, then 35 and 16 more. The next check finds 255 there before anything is changed, so a
  // wrong offset fails at once.
  const size_t at = 10 + 4 + 16 * 4 + (4 + 7 + 4 + 20) + 4 * 4; // the module name's length
  ASSERT_EQ(bytes[at] | bytes[at + 1] << 8, 255);
  // The length is stored low byte first: 0 and 1 give 0 + 1 * 256 = 256. One more M goes in, so
  // the name really has 256 characters and the fields after it stay in step.
  bytes[at] = 0;
  bytes[at + 1] = 1;
  bytes.insert(bytes.begin() + at + 2, 'M');
  {
    std::ofstream out(profile_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }
  ProgramViewRecord damaged;
  EXPECT_FALSE(readBack(profile_, damaged, left));
  // A refused name leaves the field empty, not partly filled.
  EXPECT_EQ(ProgramViewRecord::text(damaged.moduleName), "");
  EXPECT_NE(check("").find("does not fit"), std::string::npos) << check("");
}

TEST_F(ProgramViews, ASavedRecordOpensItsViewAgainOnce) {
  ProgramViewRecord record;
  savedSourceView(record);
  record.font = IFont("Courier", 12);
  // Word i gets i + 1 in each colour byte. Pair 3 uses words 6 and 7, which hold 0x070707 and
  // 0x080808.
  for (size_t i = 0; i < record.colourWords.size(); ++i)
    record.colourWords[i] = uint32_t(0x010101 * (i + 1));
  record.frameRect = IRectangle(IPoint(50, 60), IPoint(650, 560));
  record.toolBarFlag = 0;
  record.infoAreaFlag = 1;
  record.flyOverHelpFlag = 1;
  // No stop has been shown in this test, so the view and its look can only come from the record.
  record.restore(*process_);
  PartViewSet *set = thread().viewSet(5);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->views().size(), 1u);
  auto *view = dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewNumber(), 1);
  EXPECT_EQ(view->font().pointSize(), 12);
  EXPECT_EQ(view->colourPair(3).foreground.asRGBLong(), 0x070707u);
  EXPECT_EQ(view->colourPair(3).background.asRGBLong(), 0x080808u);
  EXPECT_EQ(view->rect(), record.frameRect);
  EXPECT_EQ(view->toolBarFlag(), 0u);
  EXPECT_FALSE(view->menuBar()->isItemChecked(2615));
  EXPECT_TRUE(view->menuBar()->isItemChecked(2617));
  EXPECT_NE(view->infoArea(), nullptr) << "the record's info area";
  EXPECT_EQ(view->flyOverHelpWanted, 1);
  // The record of a view the set holds gives that view.
  EXPECT_EQ(thread().openViewFromRecord(record), view);
  EXPECT_EQ(set->views().size(), 1u);
  // An unknown kind opens nothing.
  ProgramViewRecord::setName(record.viewKindName, "Listing");
  // The held view goes first, so that a null result comes from the unknown kind with nothing left
  // to hand back. The pointers set and view are not to be used after this.
  thread().dropViewSet(5);
  EXPECT_EQ(thread().openViewFromRecord(record), nullptr);
}

TEST_F(ProgramViews, ARestoredViewTakesItsSavedWindowState) {
  struct Case {
    uint32_t minimized, maximized;
    bool isMinimized, isMaximized;
  };
  // Minimized first, then maximized: both leave it maximized.
  for (const Case c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{1, 1, false, true},
                       Case{0, 0, false, false}}) {
    SCOPED_TRACE(std::to_string(c.minimized) + std::to_string(c.maximized));
    ProgramViewRecord record;
    savedSourceView(record);
    record.frameRect = IRectangle(IPoint(50, 60), IPoint(650, 560));
    record.minimizedFlag = c.minimized;
    record.maximizedFlag = c.maximized;
    record.restore(*process_);
    PartViewSet *set = thread().viewSet(5);
    ASSERT_NE(set, nullptr);
    auto *view = dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
    ASSERT_NE(view, nullptr);
    // The qualified names ask IFrameWindow itself, past any function of the same name in the view.
    EXPECT_EQ(view->IFrameWindow::isMinimized(), c.isMinimized);
    EXPECT_EQ(view->IFrameWindow::isMaximized(), c.isMaximized);
    // Without dropping the set, the next round would be given the view that is already open, with
    // its old window state.
    thread().dropViewSet(5);
  }
}

TEST_F(ProgramViews, ThreeFilesGoOnANotebookWithATabEachWhenTheSettingsSaySo) {
  // The setting is used while the view opens, so a change after stop() would come too late.
  settings_->notebookDefault = 1;
  // The engine offers the source file items (2204, 2614).
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_general_functions", 1u << 26}}) +
                                 "answer dbs_view_is_verified 0 1\n"
                                 "answer dbs_view_query_src_file_indices 0 3\n"
                                 "once dbs_view_get_filename 0 \"A.CBL\" \"/src/A.CBL\"\n"
                                 "once dbs_view_get_filename 0 \"B.CBL\" \"/src/B.CBL\"\n"
                                 "once dbs_view_get_filename 0 \"C.CBL\" \"/src/C.CBL\"\n"
                                 "answer dbs_view_get_filename 0 \"X.CBL\" \"/src/X.CBL\"\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->notebook(), nullptr);
  EXPECT_EQ(view->notebookFlag(), 1u);
  EXPECT_EQ(view->client(), view->notebook());
  EXPECT_TRUE(view->menuBar()->isItemChecked(ProgramViewWindow::notebookItem));
  EXPECT_EQ(view->title(), "Source: P") << "the tabs name the files";
  // One tab a file, in file order, each named by its file.
  const std::string tree = OrxDumpWindowTree(view->handle(), true);
  // If B.CBL is missing, b is npos, the largest value, and the comparison with c fails; so b needs
  // no check of its own. X.CBL is the answer once the three names are used up and must not reach a
  // tab.
  const size_t a = tree.find("item \"A.CBL\""), b = tree.find("item \"B.CBL\""),
               c = tree.find("item \"C.CBL\"");
  ASSERT_NE(a, std::string::npos) << tree;
  ASSERT_NE(c, std::string::npos) << tree;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(tree.find("item \"X.CBL\""), std::string::npos) << tree;
  EXPECT_EQ(view->notebook()->totalPages(), 3u);
  // A tab is twelve zeros wide and one character high, with 8 added each way; a digit 8 pixels
  // wide gives 12 * 8 + 8 = 104.
  const IFont &font = view->font();
  EXPECT_EQ(view->notebook()->majorTabSize(),
            ISize(12 * font.textWidth("0") + 8, font.charHeight() + 8));

  // Turning to the third tab makes its file the current one.
  const unsigned long third = view->notebook()->lastPage();
  view->notebook()->turnToPage(third);
  EXPECT_EQ(view->currentFileIndex(), 2u);
  EXPECT_EQ(view->notebook()->topPage(), third);
  // While a request is outstanding a turn is refused: a beep, and the
  // notebook shows the page it showed.
  const DWORD beeps = OrxMessageBeepCount();
  // The flag is raised for this one turn and dropped before the checks, so the turn after them is
  // judged by itself.
  control_->requestPending = 1;
  view->notebook()->turnToPage(view->notebook()->firstPage());
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(view->notebook()->topPage(), third);
  EXPECT_EQ(view->currentFileIndex(), 2u);
  // Once refused, the next turn is checked again.
  view->notebook()->turnToPage(view->notebook()->firstPage());
  EXPECT_EQ(view->currentFileIndex(), 0u);
}

TEST_F(ProgramViews, OneFileNeverGoesOnANotebook) {
  // The setting asks for a notebook, but one file is not enough for it; flag, menu mark and title
  // must follow what was built, not the setting.
  settings_->notebookDefault = 1;
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->notebook(), nullptr);
  EXPECT_EQ(view->notebookFlag(), 0u);
  EXPECT_FALSE(view->menuBar()->isItemChecked(ProgramViewWindow::notebookItem));
  EXPECT_EQ(view->title(), "Source: P");
}

TEST_F(ProgramViews, AViewOwningAPopupMonitorOnlyHidesWithIt) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->popupMonitors(), nullptr) << "made with the first pop-up monitor";
  bool shown = false;
  auto popup = std::make_unique<FakePopupMonitor>(shown, 7);
  // The reference is taken before the move. Moving the unique_ptr leaves the monitor where it is,
  // so the reference stays valid while the registry owns it.
  const FakePopupMonitor &monitor = *popup;
  view->popupMonitorRegistry().add(std::move(popup));
  // Comparing with 1 also catches a view that is listed twice after it is shown again.
  const auto listed = [this, view] {
    return std::count(control_->windowList.begin(), control_->windowList.end(), view) == 1;
  };
  ASSERT_TRUE(listed());
  // A view that owns a pop-up monitor takes the close as a hide: isOpen() stays true, and show()
  // brings back the view, the monitor and the menu entry together.
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(view->isOpen());
  EXPECT_EQ(view->hiddenFlag, 1);
  EXPECT_FALSE(view->isVisible());
  EXPECT_FALSE(shown) << "the monitor hides with the view";
  EXPECT_FALSE(listed()) << "out of the Windows menu";
  view->show();
  EXPECT_EQ(view->hiddenFlag, 0);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(listed());
  // A font of all windows reaches the monitor, not the view's source font.
  const long points = view->font().pointSize();
  thread().setWindowFont(IFont("Courier", 14));
  EXPECT_EQ(view->font().pointSize(), points);
  EXPECT_EQ(monitor.points, 14);
}

TEST_F(ProgramViews, TheMonitorsRecordsFollowTheViewsRecord) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProcessSettings &kept = control_->settingsManager->processSettings(true);
  kept.componentsFlag = 1;
  // Both bits are needed: programViews keeps the view's record, and monitors puts the monitors'
  // records into it.
  kept.contentMask = ProcessSettings::programViews | ProcessSettings::monitors;
  process_->refreshComponentSettings();
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  bool own = false, first = false, second = false;
  view->setViewMonitor(std::make_unique<FakeViewMonitor>(own, 5));
  view->popupMonitorRegistry().add(std::make_unique<FakePopupMonitor>(first, 6));
  view->popupMonitorRegistry().add(std::make_unique<FakePopupMonitor>(second, 7));
  view->saveToProfile();
  const std::vector<const ProgramViewRecord *> saved = viewRecords();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]->viewMonitorFlag, 1u);
  EXPECT_EQ(saved[0]->popupCount, 2u);
  writeProfileWith(*saved[0]);
  // The monitors' records are read as the tests' kinds.
  ProgramViewRecord back(fakes::sessionWindows());
  uint64_t left = 99;
  ASSERT_TRUE(readBack(profile_, back, left));
  EXPECT_EQ(left, 0u);
  ASSERT_NE(back.viewMonitor, nullptr);
  EXPECT_EQ(back.viewMonitor->recordCode(), PROFREC_VIEW_MONITOR);
  EXPECT_EQ(dynamic_cast<fakes::FakeProfileRecord &>(*back.viewMonitor).value, 5u);
  ASSERT_EQ(back.popups.size(), 2u);
  // The second pop-up has the value 7, so the order of adding is kept.
  EXPECT_EQ(dynamic_cast<fakes::FakeProfileRecord &>(*back.popups[1]).value, 7u);
  // Without the window records the monitors stay out.
  kept.contentMask = ProcessSettings::programViews;
  process_->refreshComponentSettings();
  view->saveToProfile();
  const std::vector<const ProgramViewRecord *> again = viewRecords();
  // The second save was added behind the first, so again[1] is the one made without monitors.
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1]->viewMonitorFlag, 0u);
  EXPECT_EQ(again[1]->popupCount, 0u);
  EXPECT_EQ(again[1]->viewMonitor, nullptr);
}

TEST_F(ProgramViews, TheLettersOfRunToAndJumpNeedTheirCapabilityAndHeldLines) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  const std::string &letters = view->keyCharacters();
  // The letters are used by index up to 7, so the length is checked first. 4 and 5 are the pair of
  // run to, 6 and 7 that of jump.
  ASSERT_EQ(letters.size(), 14u);
  const HWND text = view->page(0)->control().handle();
  const auto type = [text](char letter) {
    // Going through unsigned char keeps a letter above 127 from turning into a negative value with
    // its high bits set.
    SendMessageA(text, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)), 1);
  };
  const auto runToPosted = [this] {
    MSG message;
    // PM_REMOVE takes the message away, so each call tells only of what was typed since the last
    // one.
    return PeekMessageA(&message, control_->handle(), UIEV_RUN_TO_LOCATION, UIEV_RUN_TO_LOCATION,
                        PM_REMOVE) != 0;
  };
  // Without the capabilities the two letters go on to the control.
  type(letters[4]);
  type(letters[7]);
  EXPECT_FALSE(runToPosted());
  EXPECT_EQ(callCount("dba_run_to_loc("), 0u);
  // The view is already open when bits 25 and 26 are switched on, so the letters work only if the
  // capability is looked up when they are typed.
  ASSERT_TRUE(tkfake::loadScript("answer cms_fct_run_options " +
                                 std::to_string((1u << 25) | (1u << 26)) + "\n"));
  // Either letter of a pair: the second of run to, the first of jump.
  type(letters[5]);
  EXPECT_TRUE(runToPosted());
  // Run to goes to the control object as a posted message, while jump reaches the engine during
  // the key's handling; hence the two different checks.
  type(letters[6]);
  EXPECT_EQ(callCount("dba_run_to_loc(handle=0, token=2, thread=1, part=5, line=0, view=1, "
                      "value=12, mode=1)"),
            1u)
      << "jump to the cursor line of file 0";
  // While a request is outstanding they beep and send nothing.
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  type(letters[4]);
  type(letters[6]);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_FALSE(runToPosted());
  EXPECT_EQ(callCount("dba_run_to_loc("), 1u);
}

TEST_F(ProgramViews, WhileARequestIsOutstandingTheFrameGrowsNoFurtherThanTheHeldLines) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  pumpMessages();
  const IRectangle start = view->rect();
  // The top left corner stays; a positive number makes the frame taller and a negative one
  // shorter.
  const auto grown = [&start](long by) {
    return IRectangle(start.minPoint(), IPoint(start.maxPoint().x(), start.maxPoint().y() + by));
  };
  uint32_t first = 0, last = 0;
  view->page(0)->control().viewTK().heldRange(view->page(0)->control().key(), first, last);
  ASSERT_EQ(first, 1u);
  ASSERT_EQ(last, 20u);
  const DWORD beeps = OrxMessageBeepCount();
  // Twenty held lines do not fill a taller frame: it goes back, with a beep.
  control_->requestPending = 1;
  view->moveSizeTo(grown(60));
  EXPECT_EQ(view->rect(), start);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // Shrinking is always taken.
  view->moveSizeTo(grown(-40));
  EXPECT_EQ(view->rect(), grown(-40));
  control_->requestPending = 0;
  // With no request outstanding the frame takes any size.
  view->moveSizeTo(grown(60));
  EXPECT_EQ(view->rect(), grown(60));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(ProgramViews, GrowingAtTheEndOfTheHeldLinesScrollsThemBack) {
  {
    std::ofstream out(source_);
    // The prefix is six characters, five spaces and the line's last digit; 230 lines are more than
    // one screen, which leaves lines above to scroll back to.
    for (int i = 1; i <= 230; ++i)
      out << "     " << (i % 10) << " LINE " << i << ";\n";
  }
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "conduit " +
                                 source_ +
                                 " 128\n"
                                 "answer dbs_view_get_no_lines 0 230\n"
                                 "answer dbs_thrd_where_line 0 230 0\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  pumpMessages();
  SourceTextControl &text = view->page(0)->control();
  uint32_t first = 0, last = 0;
  text.viewTK().heldRange(text.key(), first, last);
  ASSERT_EQ(last, 230u);
  const long pitch = view->font().charHeight() + 1;
  const IRectangle start = view->rect();
  const long height = start.size().height() + 40;
  // Together these two checks fix the case: the lines from the top one on are too few for the new
  // height, but all held lines are enough.
  ASSERT_LT((long(last) - text.layout().firstLine) * pitch, height) << "below the top line";
  ASSERT_GE((long(last) - long(first)) * pitch, height) << "all held lines";
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  view->moveSizeTo(
      IRectangle(start.minPoint(), IPoint(start.maxPoint().x(), start.minPoint().y() + height)));
  control_->requestPending = 0;
  EXPECT_EQ(view->rect().size().height(), height) << "the frame takes the size";
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  // The cursor goes back by the rows that fit: with a pitch of 17 and a height of 510 it would be
  // at 230 - 30 = 200.
  EXPECT_EQ(text.layout().cursorLine, 230 - height / pitch);
}

TEST_F(ProgramViews, StepCommand2501InViewThreePostsTheStepWithThatView) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "answer cms_fct_run_options " +
                                 std::to_string(1u << 30) + "\n"));
  ASSERT_NE(stop(), nullptr);
  PartViewSet &set = *thread().viewSet(5);
  // The set then holds two views, so the new one is fetched by its number and not by stop().
  ASSERT_TRUE(set.showView(3, nullptr, true, true, &thread().locationCache()));
  auto *mixed = dynamic_cast<ProgramViewWindow *>(set.view(3));
  ASSERT_NE(mixed, nullptr);
  pumpMessages();
  // The command posts a message instead of stepping at once. The test takes it out of the queue,
  // looks at it and then dispatches it by hand, because after PM_REMOVE nothing else will deliver
  // it.
  SendMessageA(mixed->handle(), WM_COMMAND, 2501, 0);
  MSG posted;
  ASSERT_TRUE(
      PeekMessageA(&posted, control_->handle(), UIEV_STEP_KIND2, UIEV_STEP_KIND2, PM_REMOVE));
  EXPECT_EQ(posted.wParam, 1u) << "the thread";
  EXPECT_EQ(posted.lParam, 3) << "the view number";
  // The control object's handler sends the step of that view.
  DispatchMessageA(&posted);
  EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=1, view=3, kind=2, value=1)"), 1u);
}

} // namespace
