// The view sets of a thread: the kind that opens, kinds that close others,
// the views that stay after a stop, and the relays to every view.
#include "bindings/view_kind.hpp"
#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"
#include "model_fixture.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

#include <ifont.hpp>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The threads stop in part 5 at line 12 of every view; the part's module
// is 9.
const char *const kStopScript = "answer dbs_thrd_where_part 0 5\n"
                                "answer dbs_thrd_where_line 0 12 1\n"
                                "answer dbs_mod_get_part_module 0 9\n"
                                "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                "answer dbs_part_name_from_id 0 \"P\"\n";

// A program view that writes what it is asked into the test's log.
class RecordingView : public ProgramView {
public:
  // Keeps a reference to the log, so the log must outlive the view. LOCATES is fixed for the
  // view's life and is the answer of both location methods.
  RecordingView(uint16_t number, std::vector<std::string> &log, bool locates)
      : number_(number), log_(log), locates_(locates) {}
  uint16_t viewNumber() const override { return number_; }
  bool isOpen() const override { return open_; }
  bool isVisible() const override { return visible_; }
  void show() override { visible_ = true, note("show"); }
  void hide() override { visible_ = false, note("hide"); }
  void activate() override { note("activate"); }
  void bringToFront() override { note("front"); }
  // A view that owns monitors only hides and still reports itself open, so its set goes on holding
  // it. Another view reports itself closed, and the set lets it go.
  void close() override {
    note("close");
    if (ownsMonitors)
      visible_ = false;
    else
      open_ = false;
  }
  void minimize() override { note("minimize"); }
  // The request is noted before the answer is given, so a failed attempt to show a location
  // appears in the log too.
  bool showThreadLocation() override {
    note("location");
    return locates_;
  }
  bool showLocation(const ThreadViewLocation *where) override {
    note(where == nullptr ? "show at none" : "show at " + std::to_string(where->line));
    return locates_;
  }
  void updateStepButtons() override { note("buttons"); }
  void redrawHeldLine(const ThreadViewLocation *where) override {
    note(where == nullptr ? "redraw none" : "redraw " + std::to_string(where->line));
  }
  void repaintPrefixes() override { note("prefixes"); }
  void reloadSourceFile(uint32_t file) override { note("reload " + std::to_string(file)); }
  void executionStarted(int flag) override { note("started " + std::to_string(flag)); }
  void executionEnded(int value) override { note("ended " + std::to_string(value)); }
  void saveToProfile() override { note("save"); }
  void focusSourceText() override { note("focus"); }
  // The font itself is ignored; the log tells only whether the view was told to keep its source
  // font.
  void applySourceFont(const IFont &, bool skip) override {
    note(skip ? "font kept" : "font taken");
  }
  void setMonitorsFont(const IFont &) override { note("monitors font"); }
  void savePlacement() override { note("placement"); }

  bool ownsMonitors = false;

private:
  void note(const std::string &what) { log_.push_back(std::to_string(number_) + " " + what); }
  const uint16_t number_;
  std::vector<std::string> &log_;
  const bool locates_;
  bool open_ = true;
  bool visible_ = false;
};

// Gives each test a process with threads 1 and 2 and part 5. Views come from the builder installed
// in SetUp() or are added by hand, and all of them write to one log, so its order also shows the
// order between views.
class ViewSets : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) + kStopScript));
    // Held as a raw pointer because TearDown() has to delete the process at a set moment, before
    // the base fixture is taken down.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    for (uint32_t id : {1u, 2u})
      process_->addThread(std::make_unique<DebuggeeThread>(*process_, id));
    part_ = &process_->partFor(5);
    // Stands in for building real windows: the builder is expected to add the view to the set
    // itself. The number is noted before a refusal, so BUILT lists attempts, including those that
    // left no view.
    PartViewSet::setViewBuilder([this](PartViewSet &set, uint16_t number,
                                       const std::map<uint16_t, ThreadViewLocation> *,
                                       const IRectangle *) {
      built.push_back(number);
      if (refuseBuild)
        return;
      set.addView(std::make_unique<RecordingView>(number, log, locating));
    });
  }
  void TearDown() override {
    // The builder captures this fixture, so it is removed first. The process goes next, while the
    // log its views refer to and the control object still exist.
    PartViewSet::setViewBuilder({});
    delete process_;
    control_->settingsManager.reset();
    ModelTest::TearDown();
  }
  // Creates the settings manager at the first call, so a test that never asks for settings runs
  // without one. Later calls return the same settings, which lets a test assign to a field in one
  // statement and have the model see it.
  ProgramViewSettings &settings() {
    if (control_->settingsManager == nullptr) {
      // EXPECT is needed here: ASSERT returns without a value and would not compile in a function
      // that returns a reference.
      EXPECT_TRUE(tkfake::loadScript(capabilityWords() +
                                     "answer dbs_get_default_settings 0 0\n"
                                     "answer dbs_get_debug_engine_platform 0 6\n"));
      control_->engineFeatures_ = std::make_unique<EngineFeatures>();
      control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    }
    return control_->settingsManager->programViewSettings(true);
  }
  // The thread must exist, since the result of the lookup is dereferenced unchecked. Tests that
  // end or start threads therefore assert on findThread() first.
  DebuggeeThread &thread(uint32_t id) { return *process_->findThread(id); }
  // The first call for a thread creates its set for part 5 and later calls return that same set,
  // so a bare call is enough to make one.
  PartViewSet &set(uint32_t id = 1) { return thread(id).viewSetFor(*part_); }
  // Queues one answer per validity question, used up in order: {0, 1} rejects the first kind asked
  // about and accepts the second.
  static void validity(const std::vector<int> &answers) {
    std::string script;
    for (int valid : answers)
      script += "once dbs_view_validity 0 " + std::to_string(valid) + "\n";
    ASSERT_TRUE(tkfake::loadScript(script));
  }
  static std::vector<uint16_t> held(const PartViewSet &views) {
    std::vector<uint16_t> numbers;
    for (const auto &[number, view] : views.views())
      numbers.push_back(number);
    return numbers;
  }

  DebuggeeProcess *process_ = nullptr;
  DebuggeePart *part_ = nullptr;
  std::vector<std::string> log;
  std::vector<uint16_t> built;
  bool refuseBuild = false;
  // Read when the builder makes a view, so changing it affects views built later and not those
  // already in a set.
  bool locating = true;
};

TEST_F(ViewSets, ASetRegistersWithItsThreadAndPartAndLeavesWithThePart) {
  PartViewSet &made = set(1);
  EXPECT_EQ(&set(1), &made);
  // viewSet() only looks a set up by part number and gives null when there is none, unlike
  // viewSetFor(), which creates it.
  EXPECT_EQ(thread(1).viewSet(5), &made);
  set(2);
  EXPECT_EQ(part_->viewSets().size(), 2u);
  // The part's end takes the sets of both threads with it.
  process_->removePart(5);
  EXPECT_EQ(thread(1).viewSet(5), nullptr);
  EXPECT_EQ(thread(2).viewSet(5), nullptr);
}

TEST_F(ViewSets, OnlyTheSecondKindValidOpensThatKind) {
  validity({0, 1});
  // The first argument is the kind wanted and the third the kind to skip; -1 stands for none in
  // both, so the set searches by itself.
  ProgramView *opened = set().openView(-1, nullptr, -1, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->viewNumber(), 2);
  EXPECT_EQ(built, (std::vector<uint16_t>{2}));
}

TEST_F(ViewSets, NoValidKindOpensNothingAndAViewThatClosesItselfEndsTheSearch) {
  // One refusal for each of the three kinds, so the search runs out before anything is built.
  validity({0, 0, 0});
  EXPECT_EQ(set().openView(-1, nullptr, -1, nullptr), nullptr);
  EXPECT_TRUE(built.empty());
  // The builder now notes the kind but adds no view, and every kind counts as valid. Nothing but
  // arriving back at the first kind can stop the search, after 1, 2 and 3.
  refuseBuild = true;
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  EXPECT_EQ(set().openView(-1, nullptr, -1, nullptr), nullptr);
  // Every kind is tried once; back at the first, the walk ends.
  EXPECT_EQ(built, (std::vector<uint16_t>{1, 2, 3}));
}

TEST_F(ViewSets, TheKindToSkipIsPassedOver) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  // Kind 1 is valid and would be chosen first, so getting 2 shows that the skip argument was
  // applied.
  ProgramView *opened = set().openView(-1, nullptr, 1, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->viewNumber(), 2);
}

TEST_F(ViewSets, KeepOthersDecidesWhetherASecondKindClosesTheFirst) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  for (const int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    settings().keepOtherViewKinds = keep;
    // Each pass uses the set of another thread, so the second starts empty and is not affected by
    // the views of the first.
    PartViewSet &views = set(keep == 0 ? 1 : 2);
    ASSERT_NE(views.openView(1, nullptr, -1, nullptr), nullptr);
    ASSERT_NE(views.openView(3, nullptr, -1, nullptr), nullptr);
    const std::vector<uint16_t> expected =
        keep == 0 ? std::vector<uint16_t>{3} : std::vector<uint16_t>{1, 3};
    EXPECT_EQ(held(views), expected);
  }
}

TEST_F(ViewSets, AVisibleViewMakesTheLowestOrderedKindAnswer) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  settings().keepOtherViewKinds = 1;
  PartViewSet &views = set();
  // Both kinds end up visible because the setting keeps other kinds. A search without a given kind
  // then returns the visible view that is lowest in order, here 2, and builds nothing.
  views.showView(3, nullptr, true, true, nullptr);
  views.showView(2, nullptr, true, true, nullptr);
  const size_t before = built.size();
  ProgramView *answered = views.openView(-1, nullptr, -1, nullptr);
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->viewNumber(), 2);
  EXPECT_EQ(built.size(), before);
}

TEST_F(ViewSets, TheKindsOrderNotItsNumberDecidesWhichVisibleViewAnswers) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  settings().keepOtherViewKinds = 1;
  // Kind 3 placed before kind 2, as a saved order can.
  const int32_t base = process_->findViewKind(-1)->order;
  // Both kinds are fetched before the swap because viewKindAt() finds them by order. Afterwards
  // kind 3 stands at base + 1 and kind 2 at base + 2, so kind 3 answers.
  ViewKind *second = process_->viewKindAt(base + 1);
  ViewKind *third = process_->viewKindAt(base + 2);
  ASSERT_EQ(second->viewNumber, 2);
  ASSERT_EQ(third->viewNumber, 3);
  std::swap(second->order, third->order);
  PartViewSet &views = set();
  views.showView(2, nullptr, true, true, nullptr);
  views.showView(3, nullptr, true, true, nullptr);
  const size_t before = built.size();
  ProgramView *answered = views.openView(-1, nullptr, -1, nullptr);
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->viewNumber(), 3);
  EXPECT_EQ(built.size(), before);
}

TEST_F(ViewSets, AModalDialogBeepsAndOpensNothing) {
  fakes::settings().modalDialogOpen = true;
  // Made after the flag is set, with the log cleared afterwards, so that only what the two
  // attempts below ask of the manager is recorded.
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  fakes::calls().clear();
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_EQ(set().openView(-1, nullptr, -1, nullptr), nullptr);
  EXPECT_FALSE(set().showView(1, nullptr, true, true, nullptr));
  // Put back here because these settings do not belong to the fixture and TearDown() does not
  // restore them.
  fakes::settings().modalDialogOpen = false;
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(OrxMessageBeepCount() - beeps, 2u);
  EXPECT_EQ(fakes::calls(),
            (std::vector<std::string>{"activateTopDialog()", "activateTopDialog()"}));
  // The open dialog is noticed before the search begins, so the engine is not even asked which
  // kinds are valid.
  EXPECT_EQ(callCount("dbs_view_validity("), 0u);
}

TEST_F(ViewSets, AfterAStopTheCurrentSetShowsAViewAndOthersFollowTheMode) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  process_->setCurrentThread(1);
  PartViewSet &current = set(1);
  // The set is empty and belongs to the current thread, so a view of the first valid kind is
  // built, shown and brought to the front.
  current.showAfterStop(nullptr, true);
  ASSERT_EQ(held(current), std::vector<uint16_t>{1});
  EXPECT_EQ(log, (std::vector<std::string>{"1 show", "1 front"}));

  // Thread 2 stopped in the same part too, but thread 1 stopped last.
  for (const int mode : {0, 2, 1}) {
    SCOPED_TRACE(mode);
    settings().previousViewAction = static_cast<uint8_t>(mode);
    PartViewSet &other = set(2);
    if (other.views().empty())
      other.addView(std::make_unique<RecordingView>(1, log, true));
    log.clear();
    other.showAfterStop(nullptr, false);
    EXPECT_EQ(held(other).size(), mode == 1 ? 0u : 1u);
    const std::vector<std::string> expected = mode == 0   ? std::vector<std::string>{}
                                              : mode == 2 ? std::vector<std::string>{"1 minimize"}
                                                          : std::vector<std::string>{"1 close"};
    EXPECT_EQ(log, expected);
  }
  // With every thread counting, thread 2's set is current.
  settings().viewChoiceOnStop = 1;
  EXPECT_TRUE(set(2).isCurrent());
}

TEST_F(ViewSets, AViewThatCannotShowTheLocationGivesWayToAnotherKind) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  process_->setCurrentThread(1);
  PartViewSet &views = set();
  locating = false;
  views.addView(std::make_unique<RecordingView>(1, log, false));
  // The builder passes this flag on, so the view that replaces the failing one can show the
  // location.
  locating = true;
  views.showAfterStop(nullptr, false);
  // View 1 closed and its kind is skipped: kind 2 opens.
  EXPECT_EQ(held(views), std::vector<uint16_t>{2});
  // The view is asked for the location first and closed only after it has refused.
  EXPECT_EQ(log.front(), "1 location");
  EXPECT_EQ(log[1], "1 close");
}

TEST_F(ViewSets, AViewOwningMonitorsIsHiddenNotClosed) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  PartViewSet &views = set();
  auto owner = std::make_unique<RecordingView>(1, log, true);
  // Set before the view is handed over, as the pointer is empty after the move.
  owner->ownsMonitors = true;
  views.addView(std::move(owner));
  ASSERT_TRUE(views.showView(2, nullptr, false, false, nullptr));
  // Opening kind 2 asks view 1 to close, but an owner of monitors stays open, so the set keeps
  // both.
  EXPECT_EQ(held(views), (std::vector<uint16_t>{1, 2}));
  EXPECT_FALSE(views.view(1)->isVisible());
}

TEST_F(ViewSets, RelaysReachEveryView) {
  PartViewSet &views = set();
  views.addView(std::make_unique<RecordingView>(1, log, true));
  views.addView(std::make_unique<RecordingView>(2, log, true));
  std::map<uint16_t, ThreadViewLocation> old;
  // Only view 2 has an old location. View 1 is still told to redraw, but with a null location,
  // which the log shows as "redraw none".
  old[2].line = 12;
  views.clearExecutionMarks(old);
  // The first call, with 0, reaches no view, while the second passes its 3 on to both. The quiet
  // start after them leaves nothing in the log either.
  views.executionStarting(false, 0);
  views.executionStarting(false, 3);
  views.executionStartingQuiet(true);
  views.notifyOpenViews(4);
  EXPECT_EQ(log, (std::vector<std::string>{"1 redraw none", "2 redraw 12", "1 started 3",
                                           "2 started 3", "1 reload 4", "2 reload 4"}));
  log.clear();
  process_->setCurrentThread(1);
  // Each view is told of the end and then updates its step buttons before the next view has its
  // turn. The focus is given once, after all views are done.
  views.executionEnded(false, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"1 ended 7", "1 buttons", "2 ended 7", "2 buttons",
                                           "1 focus"}));
}

TEST_F(ViewSets, AStopInTheSamePartShowsTheOldSetAgainAndOpensNoOther) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  process_->setCurrentThread(1);
  set(1).addView(std::make_unique<RecordingView>(1, log, true));
  thread(1).update();
  ASSERT_EQ(thread(1).previousStopPart(), 5);
  // Without the thread change bit the update shows the thread again.
  EXPECT_EQ(log, (std::vector<std::string>{"1 location"}));
  log.clear();
  // The thread stopped in the part it was in before, so its held view is positioned, shown and
  // brought to the front, and no second set is made.
  thread(1).showStopLocation();
  EXPECT_EQ(thread(1).viewSets().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"1 location", "1 show", "1 front"}));
}

// Thread 2 ended and thread 3 started since the last stop, which is thread
// 3's: the ended thread in the walk before it does not hide its stop.
TEST_F(ViewSets, AThreadStartedAfterOneThatEndedShowsWhereItStopped) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  std::string changes;
  // The list of changed threads is walked twice, by threadsChanged() and by showStoppedThreads().
  // Each walk uses up three answers: thread 2, thread 3 and a 0 that ends it.
  for (int walk = 0; walk < 2; ++walk)
    changes += "once dbs_thrd_get_next_changed 0 2 1\n"
               "once dbs_thrd_get_next_changed 0 3 2\n"
               "once dbs_thrd_get_next_changed 0 0 0\n";
  ASSERT_TRUE(tkfake::loadScript(changes));
  // The status bit belongs to the request on top of the stack, so a request is pushed to carry it
  // and popped once both walks are done.
  control_->pushRequest(2, nullptr);
  control_->setRequestStatus(1u << 29);
  process_->threadsChanged();
  ASSERT_EQ(process_->findThread(2), nullptr);
  ASSERT_NE(process_->findThread(3), nullptr);
  process_->setCurrentThread(3);
  process_->showStoppedThreads();
  control_->popRequest();
  ASSERT_NE(thread(3).viewSet(5), nullptr);
  EXPECT_EQ(thread(3).viewSet(5)->views().size(), 1u);
  // One view was built in all, so neither the ended thread 2 nor the untouched thread 1 opened
  // any.
  EXPECT_EQ(built, std::vector<uint16_t>{1});
}

TEST_F(ViewSets, WithTheThreadChangeBitAnUpdateDrawsTheOldLinesPlain) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  set(1).addView(std::make_unique<RecordingView>(1, log, true));
  // Saved before the update, which overwrites the cache. The engine then reports the next line:
  // with 12 held, the cache moves to 13 while the view is asked to redraw 12.
  const uint32_t line = thread(1).locationCache().at(1).line;
  // The reply being applied reports thread changes.
  control_->pushRequest(2, nullptr);
  control_->setRequestStatus(1u << 29);
  ASSERT_TRUE(
      tkfake::loadScript("answer dbs_thrd_where_line 0 " + std::to_string(line + 1) + " 1\n"));
  thread(1).update();
  control_->popRequest();
  EXPECT_EQ(thread(1).locationCache().at(1).line, line + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1 redraw " + std::to_string(line)}))
      << "the line of the old stop";
}

TEST_F(ViewSets, AStopInANewPartPlacesItsViewWhereTheClosedOneWas) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  process_->setCurrentThread(1);
  std::optional<IRectangle> placed;
  // Replaces the fixture's builder in order to see the rectangle passed in. The rectangle is
  // copied, so the check below does not depend on the caller's object.
  PartViewSet::setViewBuilder([&](PartViewSet &views, uint16_t number,
                                  const std::map<uint16_t, ThreadViewLocation> *,
                                  const IRectangle *rect) {
    placed = rect != nullptr ? std::optional<IRectangle>(*rect) : std::nullopt;
    views.addView(std::make_unique<RecordingView>(number, log, true));
  });
  class Placed : public RecordingView {
  public:
    using RecordingView::RecordingView;
    // The points are opposite corners, so the size is 300 - 10 = 290 by 400 - 20 = 380, which the
    // new view's rectangle must repeat.
    IRectangle rect() const override { return IRectangle(IPoint(10, 20), IPoint(300, 400)); }
  };
  set(1).addView(std::make_unique<Placed>(1, log, true));
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  thread(1).update();
  thread(1).showStopLocation();
  // The old part's view closed; the new part's set has one in its place.
  EXPECT_TRUE(set(1).views().empty());
  ASSERT_NE(thread(1).viewSet(6), nullptr);
  EXPECT_EQ(thread(1).viewSet(6)->views().size(), 1u);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->size().width(), 290);
  EXPECT_EQ(placed->size().height(), 380);
}

TEST_F(ViewSets, ShowPartInViewPositionsAnExistingView) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  // Part 0 is no part to show: the call returns without creating a set.
  thread(1).showPartInView(0, nullptr);
  EXPECT_TRUE(thread(1).viewSets().empty());
  auto made = std::make_unique<RecordingView>(1, log, false);
  // Kept because the set takes ownership in the next step; the pointer is good for as long as the
  // set holds the view.
  RecordingView *shown = made.get();
  set(1).addView(std::move(made));
  shown->show();
  log.clear();
  std::map<uint16_t, ThreadViewLocation> cache;
  cache[1].line = 33;
  thread(1).showPartInView(5, &cache);
  EXPECT_TRUE(built.empty());
  // The cached line of this view's number, 33, is passed to it. The view is brought to the front
  // even though it could not show the line.
  EXPECT_EQ(log, (std::vector<std::string>{"1 show at 33", "1 front"}));
  // It could not: warning 17601.
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(ViewSets, TheThreadShowsALocationAnEntryAndAPart) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"
                                 "answer dbs_entry_verify_part_get_entrys 0 1\n"
                                 "answer dbs_entry_get_file_context 0 2 40\n"));
  thread(1).showLocation(5, 1, 30, 1);
  EXPECT_EQ(built, (std::vector<uint16_t>{1}));
  EXPECT_EQ(log, (std::vector<std::string>{"1 show at 30", "1 front"}));
  log.clear();
  // An entry: the entry's file and line in the view that opens.
  thread(1).showEntry(5, 77, 1);
  EXPECT_EQ(callCount("dbs_entry_get_file_context(handle=0, entry=77, view=1"), 1u);
  // The builder left the view hidden, so the first entry activates and shows it. It is visible
  // from then on, which is why the later entries only bring it to the front.
  EXPECT_EQ(log, (std::vector<std::string>{"1 activate", "1 show", "1 front", "1 show at 40"}))
      << "the held view, shown, then positioned";
  log.clear();
  // An entry placed in another view: its line location in this one.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"
                                 "answer dbs_entry_verify_part_get_entrys 0 1\n"
                                 "answer dbs_entry_get_file_context 0 0 0\n"
                                 "answer dbs_entry_get_line_info 0 0 25\n"));
  thread(1).showEntry(5, 78, 1);
  EXPECT_EQ(callCount("dbs_entry_get_line_info(handle=0, entry=78, view=1"), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"1 front", "1 show at 25"})) << "the view already shown";
  log.clear();
  // Its line locations not held yet: fetched from the engine, waited for.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"
                                 "answer dbs_entry_verify_part_get_entrys 0 1\n"
                                 "answer dbs_entry_get_file_context 0 0 0\n"
                                 "once dbs_entry_get_line_info 205 0 0\n"
                                 "answer dbs_entry_get_line_info 0 0 9\n"
                                 "call dba_entry_get_line_number\n"));
  thread(1).showEntry(5, 79, 1);
  EXPECT_EQ(callCount("dba_entry_get_line_number(handle=0, token=47, entry=79"), 1u);
  EXPECT_EQ(callCount("dbs_entry_get_line_info(handle=0, entry=79, view=1"), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"1 front", "1 show at 9"}));
  log.clear();
  // A part: its set opens the kind it chooses, positioned nowhere.
  thread(2).showPart(5);
  EXPECT_EQ(set(2).views().size(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(ViewSets, ALocationThatCannotBeShownWarns) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  locating = false;
  set(1).addView(std::make_unique<RecordingView>(1, log, false));
  thread(1).showLocation(5, 1, 30, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1 activate", "1 show", "1 show at 30"}))
      << "not brought to the front";
  ASSERT_EQ(boxes().size(), 1u);
}

TEST_F(ViewSets, PlacementAndFontRelays) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_validity 0 1\n"));
  set(1).addView(std::make_unique<RecordingView>(1, log, true));
  set(2).addView(std::make_unique<RecordingView>(2, log, true));
  // The active view shows thread 2's part: thread 1's set saves nothing.
  PartViewSet::setActiveView(set(2).view(2));
  thread(1).saveWindowPlacements();
  EXPECT_EQ(log, std::vector<std::string>{});
  thread(2).saveWindowPlacements();
  EXPECT_EQ(log, (std::vector<std::string>{"2 placement"}));
  log.clear();
  // With no active view, thread 1's set is no longer held back and saves its placement.
  PartViewSet::setActiveView(nullptr);
  thread(1).saveWindowPlacements();
  EXPECT_EQ(log, (std::vector<std::string>{"1 placement"}));
  log.clear();
  // A font of all windows: the views keep their source font.
  thread(1).setWindowFont(IFont("Courier", 14));
  // The source font is passed with the skip flag set, while the monitors do take the new font.
  // Thread 2's view is not touched.
  EXPECT_EQ(log, (std::vector<std::string>{"1 font kept", "1 monitors font"}));
}

} // namespace
