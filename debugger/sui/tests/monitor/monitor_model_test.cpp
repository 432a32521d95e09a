// The monitor model's routing of a reply's changed monitors to their
// entries and windows, and the monitor binding's requests on the fake
// toolkit.
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitors/monitor_model.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests how changes reported by the engine travel through the monitor model to windows and
// entries, with recorders in place of the real windows. The recorders write lines to one shared
// list of events, which the tests compare with the expected order of calls. apply() scripts the
// changes of one reply and runs the model over them. Windows come from the kinds factory, windows
// own rows and rows own entries, and all of these must go before the model does. The list lives as
// long as the program, so SetUp empties it.
std::vector<std::string> &events() {
  static std::vector<std::string> list;
  return list;
}
void note(const std::string &line) { events().push_back(line); }

// A monitor's row entry: records what it hears and owns its entry.
class RecordingRow : public MonitorEntryListener {
public:
  RecordingRow(std::unique_ptr<MonitorEntry> entry,
               std::vector<std::unique_ptr<RecordingRow>> &rows, std::string window)
      : entry_(std::move(entry)), rows_(rows), window_(std::move(window)) {
    // The row registers its own address, so it must stay where it was made; the window keeps it on
    // the heap behind a unique_ptr.
    entry_->setEntryListener(this);
  }
  void rebuild() override { say("rebuild"); }
  void refresh(MonitorEntry &, bool names) override {
    say(std::string("refresh names=") + (names ? "1" : "0"));
  }
  void remove(MonitorEntry &) override {
    // Noted first, because the text needs the entry that the erase destroys. After the erase this
    // object is gone, so nothing may touch its members on the way out.
    say("remove");
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [this](const auto &row) { return row.get() == this; });
    rows_.erase(at); // destroys this row and its entry
  }
  void updateEnablement(MonitorEntry &) override { say("enablement"); }
  MonitorEntry &entry() { return *entry_; }

private:
  void say(const std::string &what) {
    note(window_ + " " + what + " " + std::to_string(entry_->monitorId()));
  }
  std::unique_ptr<MonitorEntry> entry_;
  std::vector<std::unique_ptr<RecordingRow>> &rows_;
  std::string window_;
};

// A monitor window whose container records the calls.
class RecordingWindow : public MonitorWindowSite, public MonitorViewListener {
public:
  RecordingWindow(std::string name, int kind, MonitorModel *popupModel = nullptr)
      : name_(std::move(name)), kind_(kind), popupModel_(popupModel) {}
  int windowKind() const override { return kind_; }
  MonitorViewListener &monitorContainer() override { return *this; }
  void deleteAllMonitors() override { note(name_ + " deleteAll"); }
  void beginUpdate() override { note(name_ + " begin"); }
  void endUpdate() override {
    note(name_ + " end");
    // Only popups are given a model. An emptied popup asks for its deletion through a posted
    // event, as it is still running endUpdate() and must not be destroyed from inside it.
    if (popupModel_ != nullptr && rows.empty())
      popupModel_->postDeleteWindow(*this);
  }
  void addMonitor(std::unique_ptr<MonitorEntry> entry, MonitorEntry *anchor, bool reveal) override {
    // The listener and the note both need the entry, so they come before the move into the row
    // leaves this pointer null. A null anchor is noted as 0.
    entry->setWindowListener(this);
    note(name_ + " add " + std::to_string(entry->monitorId()) +
         " anchor=" + std::to_string(anchor != nullptr ? anchor->monitorId() : 0) +
         " reveal=" + (reveal ? "1" : "0"));
    // The row gets a reference to this very vector, so that it can take itself out; the window
    // must therefore not move while it has rows.
    rows.push_back(std::make_unique<RecordingRow>(std::move(entry), rows, name_));
  }
  std::vector<std::unique_ptr<RecordingRow>> rows;

private:
  std::string name_;
  int kind_;
  MonitorModel *popupModel_;
};

// The windows of the tests; each made once but popups, which are many.
class RecordingKinds : public MonitorWindowKinds {
public:
  MonitorWindowSite *programMonitor(DebuggeeProcess &, const ProfileRecord *) override {
    if (!program) {
      // Noting the making lets a test see that two new monitors share one window.
      note("make program");
      program = std::make_unique<RecordingWindow>("program", MonitorWindowSite::programKind);
    }
    return program.get();
  }
  MonitorWindowSite *viewMonitor(ProgramViewWindow &, const ProfileRecord *) override {
    if (!view)
      view = std::make_unique<RecordingWindow>("view", MonitorWindowSite::viewKind);
    return view.get();
  }
  MonitorWindowSite *newPopup(PopupMonitorRegistry *, MonitorModel &model,
                              const ProfileRecord *) override {
    // The number is worked out before the push, so the first popup is popup1. The windows sit
    // behind pointers and keep their addresses when the vector grows or shrinks.
    popups.push_back(std::make_unique<RecordingWindow>("popup" + std::to_string(popups.size() + 1),
                                                       MonitorWindowSite::popupKind, &model));
    return popups.back().get();
  }
  MonitorWindowSite *localsMonitor(DebuggeeThread &thread) override {
    if (!locals)
      locals = std::make_unique<RecordingWindow>("locals" + std::to_string(thread.threadId()),
                                                 MonitorWindowSite::localsKind);
    return locals.get();
  }
  void destroyWindow(MonitorWindowSite &window) override {
    note("destroy");
    popups.erase(std::remove_if(popups.begin(), popups.end(),
                                [&window](const auto &p) { return p.get() == &window; }),
                 popups.end());
  }
  std::unique_ptr<RecordingWindow> program, view, locals;
  std::vector<std::unique_ptr<RecordingWindow>> popups;
};

// Borrowed, as the factory gives the kinds themselves away. It is null until the factory has run,
// which TearDown allows for, and is set back to null once the application is gone.
RecordingKinds *theKinds = nullptr;

class MonitorRouting : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    installMonitorModels();
    events().clear();
    // Set before the process is made, so that its model gets these recording kinds.
    setMonitorWindowKindsFactory([] {
      auto kinds = std::make_unique<RecordingKinds>();
      theKinds = kinds.get();
      return kinds;
    });
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 12 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    process_->threadsChanged();
    ASSERT_NE(process_->findThread(12), nullptr);
    model_ = monitorModelOf(*process_);
  }
  void TearDown() override {
    // The windows (and the entries they own) go before the model.
    if (theKinds != nullptr) {
      theKinds->program.reset();
      theKinds->view.reset();
      theKinds->locals.reset();
      theKinds->popups.clear();
    }
    application_.reset();
    theKinds = nullptr;
    setMonitorWindowKindsFactory({});
    // The hook is global and may hold a lambda that captured the fixture, so it must not outlast
    // the test.
    fakes::settings().onProcessReply = {};
    setMonitorTreeFactory(nullptr);
    ModelTest::TearDown();
  }
  // One reply's changed monitors: "id flags type" each.
  void walk(const std::vector<std::array<unsigned, 3>> &changes) {
    // For {{7, flags, type}} this scripts 7 with its flags, then 0 with 0 to end the walk, then
    // the type. The types are a separate run of answers, so they must stand in the same order as
    // the changes.
    std::string script;
    for (const auto &c : changes)
      script += "once dbs_mon_get_next_changed 0 " + std::to_string(c[0]) + " " +
                std::to_string(c[1]) + "\n";
    script += "once dbs_mon_get_next_changed 0 0 0\n";
    for (const auto &c : changes)
      script += "once dbs_mon_get_type_flags 0 " + std::to_string(c[2]) + "\n";
    ASSERT_TRUE(tkfake::loadScript(script));
  }
  void apply(const std::vector<std::array<unsigned, 3>> &changes, uint32_t localsThread = 12) {
    walk(changes);
    std::string contexts;
    // Only new monitors are given a context. Its thread decides where a locals monitor goes;
    // passing 99 in place of 12 names a thread the process lacks.
    for (const auto &c : changes)
      if ((c[1] & MONCHG_NEW) != 0)
        contexts += "once dbs_mon_get_context 0 " + std::to_string(localsThread) + " 0\n";
    ASSERT_TRUE(tkfake::loadScript(contexts));
    model_->applyChanges();
  }
  DebuggeeProcess *process_ = nullptr;
  MonitorModel *model_ = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(MonitorRouting, ANewMonitorGoesToTheWindowOfItsType) {
  struct Case {
    unsigned type;
    const char *window;
  };
  const Case cases[] = {
      {MONTYPE_PROGRAM, "program"}, {MONTYPE_POPUP, "popup1"}, {MONTYPE_LOCALS, "locals12"}};
  unsigned id = 1;
  for (const Case &c : cases) {
    events().clear();
    if (c.type == MONTYPE_POPUP)
      model_->preparePopup(nullptr, nullptr);
    apply({{id, MONCHG_NEW, c.type}});
    const std::string w = c.window;
    // Searched for and not compared as a whole list, because the program case has a further event,
    // the making of its window.
    EXPECT_NE(std::find(events().begin(), events().end(),
                        w + " add " + std::to_string(id) + " anchor=0 reveal=0"),
              events().end())
        << c.type;
    EXPECT_EQ(events().back(), w + " end") << c.type;
    ++id;
  }
}

TEST_F(MonitorRouting, AViewMonitorGoesToThePendingTargetWindow) {
  // This window is not one of the kinds' own: had the model ignored the prepared target, the
  // monitor would have gone to the view window made there.
  RecordingWindow target("target", MonitorWindowSite::viewKind);
  apply({{4, MONCHG_NEW, MONTYPE_PROGRAM}});
  MonitorEntry *anchor = model_->findEntry(4);
  ASSERT_NE(anchor, nullptr);
  model_->prepareInPlace(&target, anchor, true);
  events().clear();
  apply({{5, MONCHG_NEW, MONTYPE_VIEW}});
  EXPECT_EQ(events(), (Events{"target begin", "target add 5 anchor=4 reveal=1", "target end"}));
  // The placement is used once.
  target.rows.clear();
}

TEST_F(MonitorRouting, TwoNewProgramMonitorsMakeOneWindowWithOneUpdate) {
  apply({{7, MONCHG_NEW, MONTYPE_PROGRAM}, {8, MONCHG_NEW, MONTYPE_PROGRAM}});
  // begin and end appear once though two monitors arrive: the update spans the reply, not the
  // single monitor.
  EXPECT_EQ(events(), (Events{"make program", "program begin", "program add 7 anchor=0 reveal=0",
                              "program add 8 anchor=0 reveal=0", "program end"}));
  EXPECT_EQ(model_->entryCount(), 2u);
}

TEST_F(MonitorRouting, ChangeBitsReachTheEntryListener) {
  apply({{7, MONCHG_NEW, MONTYPE_PROGRAM}});
  struct Case {
    unsigned flags;
    Events expected;
  };
  const Case cases[] = {
      {MONCHG_TREE | MONCHG_VALUES, {"program begin", "program rebuild 7", "program end"}},
      {MONCHG_NAMES, {"program begin", "program refresh names=1 7", "program end"}},
      {MONCHG_VALUES, {"program begin", "program refresh names=0 7", "program end"}},
      {MONCHG_ENABLEMENT | MONCHG_VALUES,
       {"program begin", "program enablement 7", "program refresh names=0 7", "program end"}},
      // Unknown bits pass nothing on, but the window still hears the reply.
      {0x0002, {"program begin", "program end"}},
      {MONCHG_DELETED | MONCHG_ENABLEMENT, {"program begin", "program remove 7", "program end"}},
  };
  // All cases work on entry 7, so the one that deletes it stands last. The table also fixes what
  // wins: a tree change swallows the refresh for values, a deletion swallows the enablement, and
  // otherwise the enablement comes before the refresh.
  for (const Case &c : cases) {
    events().clear();
    apply({{7, c.flags, MONTYPE_PROGRAM}});
    EXPECT_EQ(events(), c.expected) << c.flags;
  }
  EXPECT_EQ(model_->findEntry(7), nullptr);
  EXPECT_EQ(model_->entryCount(), 0u);
}

TEST_F(MonitorRouting, AChangeOfAnUnknownMonitorWithoutTheNewBitIsIgnored) {
  apply({{9, MONCHG_VALUES | MONCHG_DELETED, MONTYPE_PROGRAM}});
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(model_->entryCount(), 0u);
}

TEST_F(MonitorRouting, APopupGoesOnlyWhenItsDeletionEventIsDispatched) {
  model_->preparePopup(nullptr, nullptr);
  apply({{3, MONCHG_NEW, MONTYPE_POPUP}});
  events().clear();
  apply({{3, MONCHG_DELETED, MONTYPE_POPUP}});
  // Removing the last row empties the popup, and its endUpdate() posts the deletion; until the
  // pump the window is still in the list.
  EXPECT_EQ(events(), (Events{"popup1 begin", "popup1 remove 3", "popup1 end"}));
  EXPECT_EQ(theKinds->popups.size(), 1u);
  monitortest::pump();
  EXPECT_EQ(events().back(), "destroy");
  EXPECT_TRUE(theKinds->popups.empty());
}

TEST_F(MonitorRouting, ALocalsMonitorOfAThreadNotInTheProcessIsFatal) {
  // Thread 99 replaces the default 12 in the scripted context. The process has no such thread, so
  // there is no window to route to and no entry stays.
  apply({{2, MONCHG_NEW, MONTYPE_LOCALS}}, 99);
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(std::string(boxes().back().text).find("M2.7"), std::string::npos);
  EXPECT_EQ(model_->entryCount(), 0u);
  forgetProgramEnd();
}

TEST_F(MonitorRouting, MonitoringWhileARequestIsPendingBeepsAndSendsNothing) {
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  MonitorModel::Expression expression;
  expression.text = "total";
  EXPECT_EQ(model_->monitorInProgramMonitor(expression), 0);
  EXPECT_EQ(model_->monitorInPopup(nullptr, expression), 0);
  EXPECT_EQ(model_->monitorInViewMonitor(nullptr, expression), 0);
  control_->requestPending = 0;
  // One beep for each of the three refused calls.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 3);
  EXPECT_EQ(callCount("dba_mon_open"), 0u);
}

// The engine reads a location as part, view, source file, line: the
// toolkit's line word carries the file index and its last word the line.
TEST_F(MonitorRouting, AProgramViewsContextGoesOutWithItsFileIndexAndLine) {
  ASSERT_TRUE(tkfake::loadScript("call dba_mon_open\n"));
  MonitorContext context;
  context.threadId = 12;
  context.viewNumber = 1;
  context.partId = 2;
  context.fileIndex = 3;
  context.line = 40;
  model_->openProgramMonitor("total", context, nullptr);
  // The word names in the call text do not tell the content: line=3 is the file index and word7=40
  // is the line. The pattern stops after word7 and leaves the rest open.
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=12, part=2, "
                      "line=3, view=1, word7=40,"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
}

TEST_F(MonitorRouting, TheOpenedMonitorReachesItsWindowInsideTheWait) {
  ASSERT_TRUE(tkfake::loadScript("call dba_mon_open\n"));
  fakes::settings().onProcessReply = [this] {
    // Clearing the hook destroys this lambda: the fixture first.
    auto *self = this;
    // The hook takes itself out before applying the change, so it runs for one reply only. self
    // lives on the stack because the capture is gone after this line.
    fakes::settings().onProcessReply = {};
    self->apply({{6, MONCHG_NEW, MONTYPE_PROGRAM}});
  };
  MonitorModel::Expression expression;
  expression.text = "total";
  expression.thread = 12;
  expression.partId = 2;
  expression.line = 30;
  expression.view = 1;
  expression.column = 4;
  // The call sends the request and waits for its reply, in which the hook reports monitor 6. The
  // placement made for this request is still pending then, hence reveal=1 in the event.
  EXPECT_EQ(model_->monitorInProgramMonitor(expression), 1);
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=12, part=2, "
                      "line=30, view=1, word7=4, byte8=0, word9=0, flag10=0, flag11=0, "
                      "text1=\"\", text2=\"\", text3=\"\")"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
  // The program monitor's new monitor is revealed.
  EXPECT_NE(std::find(events().begin(), events().end(), "program add 6 anchor=0 reveal=1"),
            events().end());
}

TEST_F(MonitorRouting, SavedMonitorsOpenAgainByTheirNamesEachAfterItsPlacement) {
  ASSERT_TRUE(tkfake::loadScript("call dba_mon_open\ncall dba_mon_open\n"));
  MonitorModel::SavedMonitor saved;
  saved.text = "total";
  saved.thread = 12;
  saved.partId = 2;
  saved.line = 30;
  saved.view = 1;
  saved.moduleName = "M";
  saved.partName = "P";
  saved.fileName = "F";
  int prepared = 0;
  model_->restoreMonitors(MONTYPE_PROGRAM, {saved, saved}, [&] {
    ++prepared;
    // A placement serves one monitor, so the callback prepares a fresh one for each; two saved
    // monitors make two calls.
    model_->prepareProgramMonitor(nullptr);
  });
  EXPECT_EQ(prepared, 2);
  // flag11=1 and the three names set this apart from an expression opened by command, which sends
  // 0 and empty texts.
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=12, part=2, "
                      "line=30, view=1, word7=0, byte8=0, word9=0, flag10=0, flag11=1, "
                      "text1=\"M\", text2=\"P\", text3=\"F\")"),
            2u);
  // Both opened: no box.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorRouting, ASavedMonitorTheEngineRefusesSaysWhyInABoxOfItsOwn) {
  ASSERT_TRUE(tkfake::loadScript("call dba_mon_open done=30\ncall dba_mon_open done=30\n"));
  MonitorModel::SavedMonitor saved;
  saved.text = "gone";
  saved.moduleName = "M";
  // Each reply's message, as the reply processing composes it.
  fakes::settings().onProcessReply = [this] {
    // The hook stays in place for both replies, so each has its message set afresh and marked as
    // not yet shown.
    control_->pendingMessageShown = 0;
    control_->setRequestMessage("The expression cannot be used.");
  };
  model_->restoreMonitors(MONTYPE_PROGRAM, {saved, saved},
                          [&] { model_->prepareProgramMonitor(nullptr); });
  fakes::settings().onProcessReply = {};
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto &box : shown)
    EXPECT_EQ(std::string(box.text), "The expression cannot be used.");
}

class PopupTimer : public MonitorRouting {};

TEST_F(PopupTimer, ATickDuringARequestLeavesThePopupsAndALaterTickClosesThem) {
  RecordingWindow run("run", MonitorWindowSite::popupKind);
  RecordingWindow part("part", MonitorWindowSite::popupKind);
  model_->addRunPopup(run);
  model_->addPartPopup(part);
  // Run popups are closed within this call, part popups only from the timer.
  model_->closeRunPopups();
  EXPECT_EQ(events(), (Events{"run deleteAll"}));
  events().clear();
  model_->schedulePartPopupsClose();
  EXPECT_TRUE(model_->isPopupTimerRunning());
  control_->requestPending = 1;
  // This tick finds a request pending, closes nothing and leaves the timer running, so the tick
  // after the next advance closes the popup and stops the timer.
  OrxClockAdvance(100);
  monitortest::pump();
  EXPECT_TRUE(events().empty());
  control_->requestPending = 0;
  OrxClockAdvance(100);
  monitortest::pump();
  EXPECT_EQ(events(), (Events{"part deleteAll"}));
  EXPECT_FALSE(model_->isPopupTimerRunning());
  // The model outlives these two stack windows, and deleteAllMonitors() on a recorder does not
  // unregister it, so both are taken off before they go out of scope.
  model_->removeRunPopup(run);
  model_->removePartPopup(part);
}

TEST_F(PopupTimer, NoPartPopupsStartNoTimer) {
  model_->schedulePartPopupsClose();
  EXPECT_FALSE(model_->isPopupTimerRunning());
}

} // namespace
