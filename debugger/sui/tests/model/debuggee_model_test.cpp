// The debuggee model on the fake toolkit: processes, their threads, modules,
// parts and view kinds, kept up to date from the change lists.
#include "bindings/view_kind.hpp"
#include "capability_script.hpp"
#include "model/application.hpp"
#include "model/debuggee_module.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "services/error_reporting.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"

#include <iframe.hpp>
#include <imenu.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture that makes its process on first use, so a test can load further answers before the
// constructor asks for them. A test that wants a fresh process deletes the old one and sets the
// pointer to null; the next process() call then makes another with id 3.
class Model : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript(kProcessScript));
  }
  DebuggeeProcess &process() {
    if (process_ == nullptr)
      process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    return *process_;
  }
  // One thread change walk: (id, change byte) pairs, then the end.
  static std::string walk(const std::vector<std::pair<uint32_t, int>> &changes) {
    std::string script;
    for (const auto &[id, change] : changes)
      script += "once dbs_thrd_get_next_changed 0 " + std::to_string(id) + " " +
                std::to_string(change) + "\n";
    // Id 0 ends the walk. An empty list gives this line alone, which is a walk without changes.
    return script + "once dbs_thrd_get_next_changed 0 0 0\n";
  }
  static std::vector<uint32_t> ids(const DebuggeeProcess &process) {
    std::vector<uint32_t> held;
    for (const auto &[id, thread] : process.threads())
      held.push_back(id);
    return held;
  }
  DebuggeeProcess *process_ = nullptr;
};

TEST_F(Model, AProcessRegistersAndLoadsItsViewKindsInViewNumberOrder) {
  DebuggeeProcess &made = process();
  EXPECT_EQ(application_->process(3), &made);
  EXPECT_EQ(made.programName(), "PROG");
  ASSERT_EQ(made.viewKindCount(), 3u);
  // -1 gives the first kind, and so does a number no kind has, such as 9 below.
  const ViewKind *first = made.findViewKind(-1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->viewNumber, 1);
  EXPECT_EQ(first->name, "Source");
  EXPECT_TRUE(first->attrFlag80);
  EXPECT_FALSE(first->attrFlag40);
  EXPECT_EQ(first->resourceId, 22000u);
  // Resource ids do not follow the view numbers: view 3 has 22001 and view 2 has 22002. The order
  // field does follow them, as the checks below show.
  EXPECT_EQ(made.findViewKind(3)->resourceId, 22001u);
  EXPECT_EQ(made.findViewKind(2)->resourceId, 22002u);
  EXPECT_TRUE(made.findViewKind(3)->attrFlag40);
  EXPECT_EQ(made.findViewKind(9), first);
  // Places are compared with the first kind's own place, so the test does not depend on where the
  // numbering starts.
  const int32_t base = first->order;
  EXPECT_EQ(made.findViewKind(2)->order, base + 1);
  EXPECT_EQ(made.nextViewKind(base)->viewNumber, 2);
  // From the last place the next kind is the first again.
  EXPECT_EQ(made.nextViewKind(base + 2)->viewNumber, 1);
  EXPECT_EQ(made.viewNumberByName("Mixed"), 3);
  // Names are matched with their case, and -1 means that none matched.
  EXPECT_EQ(made.viewNumberByName("mixed"), -1);
  IFrameWindow frame(ISize(200, 100));
  IPopUpMenu menu(&frame);
  menu.addSubmenu(80, "View");
  made.addViewMenuItems(menu, 80);
  EXPECT_EQ(menu.itemIds(80), (std::vector<unsigned long>{2906, 2907, 2908}));
  EXPECT_EQ(menu.itemText(2908), "&3. Mixed");
  delete process_;
  process_ = nullptr;
  // The view kinds go with the process that loaded them.
  EXPECT_EQ(ViewKind::count(), 0);
  EXPECT_FALSE(application_->hasProcess(0));
}

TEST_F(Model, ThreadChangeWalks) {
  struct Case {
    const char *what;
    std::vector<std::pair<uint32_t, int>> before, walk;
    std::vector<uint32_t> held;
    size_t infoReads; // thread information reads in the second walk
  };
  // The change byte is made of bits: 2 for new, 4 for changed, 1 for ended. The 5 in the third
  // case is changed and ended together; the end wins, and no information is read for a thread that
  // is going.
  const Case cases[] = {
      {"two new threads", {}, {{1, 2}, {2, 2}}, {1, 2}, 2},
      {"a thread reported new twice is added once", {}, {{1, 2}, {1, 2}}, {1}, 1},
      {"changed and deleted in one walk is deleted", {{3, 2}}, {{3, 5}}, {}, 0},
      {"a changed thread is updated", {{3, 2}}, {{3, 4}}, {3}, 1},
      {"an ended thread goes", {{3, 2}, {4, 2}}, {{3, 1}}, {4}, 0},
      {"a change for an unknown thread is passed over", {}, {{8, 4}}, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh process for each case, so threads held by the last one do not count in the next.
    delete process_;
    process_ = nullptr;
    DebuggeeProcess &made = process();
    ASSERT_TRUE(tkfake::loadScript(walk(c.before)));
    made.threadsChanged();
    // Counted after the first walk, so that only the second walk's reads are compared.
    const size_t reads = callCount("dbs_thrd_get_info(");
    ASSERT_TRUE(tkfake::loadScript(walk(c.walk)));
    made.threadsChanged();
    EXPECT_EQ(ids(made), c.held);
    EXPECT_EQ(callCount("dbs_thrd_get_info(") - reads, c.infoReads);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Model, ThreadStartsAndEndsAreToldButTheFirstThreadsAreTheProgramsOwn) {
  const std::string started2 = withInserts(resourceText(17174), {"2"});
  const std::string started3 = withInserts(resourceText(17174), {"3"});
  const std::string ended2 = withInserts(resourceText(17175), {"2"});
  const std::string ended3 = withInserts(resourceText(17175), {"3"});
  // The expected texts come from the resources; these two checks make sure that the resources and
  // the inserts really give the sentences meant.
  ASSERT_EQ(started2, "Thread 2 started.");
  ASSERT_EQ(ended3, "Thread 3 ended.");
  struct Case {
    const char *what;
    std::vector<std::pair<uint32_t, int>> before, walk; // told at the stop before, then this
    bool programEnded;
    std::string told;
  };
  // threadsChanged gathers the starts and ends, and threadEventsText hands them over once. With
  // programEnded set, the threads still held are told as ended too, except the first. In the last
  // case threads 1, 2 and 3 are held and 2 ends in the walk: 2 is told from the walk, 3 from the
  // program's end, and 1 not at all.
  const Case cases[] = {
      {"the first thread's start is the program's", {}, {{1, 2}}, false, ""},
      {"a second thread started", {{1, 2}}, {{1, 4}, {2, 2}}, false, started2},
      {"one ended, another started: the end first",
       {{1, 2}, {2, 2}},
       {{1, 4}, {2, 1}, {3, 2}},
       false,
       ended2 + " " + started3},
      {"a thread reported new again is not told again", {{1, 2}, {2, 2}}, {{2, 2}}, false, ""},
      {"an end of a thread never held is not told", {{1, 2}}, {{7, 1}}, false, ""},
      {"the first thread's end is the program's", {{1, 2}, {2, 2}}, {{1, 1}}, false, ""},
      {"the program's end ends the threads it still had", {{1, 2}, {3, 2}}, {}, true, ended3},
      {"a thread ended at the end is told once",
       {{1, 2}, {2, 2}, {3, 2}},
       {{2, 1}},
       true,
       ended2 + " " + ended3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    delete process_;
    process_ = nullptr;
    DebuggeeProcess &made = process();
    ASSERT_TRUE(tkfake::loadScript(walk(c.before)));
    made.threadsChanged();
    // Takes away what the first walk gathered, so that the later text holds only the second walk's
    // events.
    made.threadEventsText(false); // told at that stop
    ASSERT_TRUE(tkfake::loadScript(walk(c.walk)));
    made.threadsChanged();
    EXPECT_EQ(made.threadEventsText(c.programEnded), c.told);
    // Told once: the next stop has nothing new to tell.
    EXPECT_EQ(made.threadEventsText(false), "");
  }
}

TEST_F(Model, AStopNamesItsThreadWhenTheProgramHasMoreThanItsFirst) {
  DebuggeeProcess &made = process();
  ASSERT_TRUE(tkfake::loadScript(walk({{1, 2}})));
  made.threadsChanged();
  // With just the first thread there is nothing to tell apart, so a stop does not name it. Once
  // thread 2 has been seen, both are named.
  EXPECT_FALSE(made.namesThreads(1));
  ASSERT_TRUE(tkfake::loadScript(walk({{1, 4}, {2, 2}})));
  made.threadsChanged();
  EXPECT_TRUE(made.namesThreads(1));
  EXPECT_TRUE(made.namesThreads(2));
  // The first thread ended and another remains: that one is named.
  ASSERT_TRUE(tkfake::loadScript(walk({{1, 1}})));
  made.threadsChanged();
  EXPECT_TRUE(made.namesThreads(2));
}

TEST_F(Model, ANewThreadReadsItsStateAndCachesEveryViewKind) {
  ASSERT_TRUE(tkfake::loadScript(walk({{7, 2}})));
  process().threadsChanged();
  const DebuggeeThread *thread = process().findThread(7);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->state1, 1);
  EXPECT_EQ(thread->state2, 2);
  // The toolkit's two words change places.
  EXPECT_EQ(thread->infoWord1, 44u);
  EXPECT_EQ(thread->infoWord2, 33u);
  EXPECT_TRUE(thread->isFrozen());
  // No stop part known: a record of file 0, line 0 for each kind, and the
  // engine was not asked.
  EXPECT_EQ(thread->stopPart(), 0);
  // One record for each of the process's three view kinds.
  ASSERT_EQ(thread->locationCache().size(), 3u);
  for (const auto &[view, where] : thread->locationCache()) {
    EXPECT_EQ(where.viewNumber, view);
    EXPECT_EQ(where.fileIndex, 0u);
    EXPECT_EQ(where.line, 0u);
  }
  EXPECT_EQ(callCount("dba_thrd_where_part("), 0u);
  EXPECT_EQ(callCount("dbs_thrd_where_line("), 0u);
}

TEST_F(Model, AKnownStopPartFillsTheCacheFromTheToolkitForEveryKind) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 12\n"
                                 "answer dbs_thrd_where_line 0 40 1\n" +
                                 walk({{7, 2}})));
  process().threadsChanged();
  const DebuggeeThread *thread = process().findThread(7);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->stopPart(), 12);
  ASSERT_EQ(thread->locationCache().size(), 3u);
  EXPECT_EQ(thread->locationCache().at(2).fileIndex, 1u);
  EXPECT_EQ(thread->locationCache().at(2).line, 40u);
  // One question for each view kind, all about the same thread.
  EXPECT_EQ(callCount("dbs_thrd_where_line(handle=0, thread=7, view="), 3u);
  // The part came from the plain query, so the request that has to wait for a reply was not
  // needed.
  EXPECT_EQ(callCount("dba_thrd_where_part("), 0u);
}

TEST_F(Model, AnUnknownStopPartIsAskedForOnceAndA285LeavesTheCache) {
  // The thread's state gives no stop part, and the request for it ends with code 285.
  ASSERT_TRUE(tkfake::loadScript(walk({{7, 2}}) + "call dba_thrd_where_part done=285\n"));
  process().threadsChanged();
  DebuggeeThread *thread = process().findThread(7);
  ASSERT_NE(thread, nullptr);
  process().setCurrentThread(7);
  // Showing the location is what sends the request; reading the new thread alone did not. It still
  // returns true although no part was found.
  EXPECT_TRUE(application_->showCurrentLocation());
  EXPECT_EQ(callCount("dba_thrd_where_part(handle=0, token=102, thread=7)"), 1u);
  EXPECT_EQ(thread->stopPart(), 0);
  EXPECT_EQ(callCount("dbs_thrd_where_line("), 0u);
  // Code 285 is an ordinary outcome here and is not reported as a toolkit failure.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Model, TheStopThreadMovesOn) {
  // The process has to exist before the application is told of the threads, since it is the one
  // that keeps them.
  DebuggeeProcess &made = process();
  application_->setCurrentThread(4);
  application_->setCurrentThread(9);
  EXPECT_EQ(made.lastStopThread(), 9u);
  // The second change moves 4 to the previous place as 9 becomes the last.
  EXPECT_EQ(made.previousStopThread(), 4u);
  EXPECT_EQ(made.currentThreadId(), 9u);
}

TEST_F(Model, AStackChangeForAnUnknownThreadIsFatal) {
  DebuggeeProcess &made = process();
  // Thread 7 was never reported by a thread walk, so the process holds no such thread to pass the
  // change to.
  ASSERT_TRUE(tkfake::loadScript("once dbs_stack_entry_change 0 7 1 1 0\n"));
  ::testing::internal::CaptureStdout();
  made.stacksChanged();
  ::testing::internal::GetCapturedStdout();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The box names the place of the failure and then the thread id, 7.
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nProcess.3 - 7");
  forgetProgramEnd();
}

// A stack manager that keeps the changes it is handed.
class Stack : public ThreadStackManager {
public:
  std::vector<uint32_t> taken;
  // Each change is added as three numbers in a row, so a second, unwanted change would make the
  // list longer and fail the comparison.
  void takeStackChange(uint32_t count, uint32_t first, uint32_t flags) override {
    taken.insert(taken.end(), {count, first, flags});
  }
  void openStackWindow() override {}
  void setWindowFont(const IFont &) override {}
  void saveWindowPlacement() override {}
  void executionStarting(int, int) override {}
  void executionEnded(int, int) override {}
  void saveToProfile() override {}
};

TEST_F(Model, TheStackWalkPassesEachEntryToItsThread) {
  Stack stack;
  ASSERT_TRUE(tkfake::loadScript(walk({{5, 2}})));
  process().threadsChanged();
  process().findThread(5)->setStackManager(&stack);
  ASSERT_TRUE(tkfake::loadScript("once dbs_stack_entry_change 0 5 4 2 1\n"
                                 "once dbs_stack_entry_change 0 0 0 0 0\n"));
  process().stacksChanged();
  EXPECT_EQ(stack.taken, (std::vector<uint32_t>{4, 2, 1}));
  // The walk goes on from the thread it reached.
  EXPECT_EQ(callCount("dbs_stack_entry_change(handle=0, thread=5)"), 1u);
  // The thread holds only a pointer to the manager and lives on after the test body, so the
  // pointer is taken back before the local object is destroyed.
  process().findThread(5)->clearStackManager();
}

TEST_F(Model, ASecondStackManagerIsFatal) {
  Stack first, second;
  ASSERT_TRUE(tkfake::loadScript(walk({{5, 2}})));
  process().threadsChanged();
  DebuggeeThread &thread = *process().findThread(5);
  thread.setStackManager(&first);
  ::testing::internal::CaptureStdout();
  thread.setStackManager(&second);
  ::testing::internal::GetCapturedStdout();
  // The refused manager does not replace the first.
  EXPECT_EQ(thread.stackManager(), &first);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, resourceText(15105) + "\nTHREAD 1.2 - 0");
  forgetProgramEnd();
  thread.clearStackManager();
}

TEST_F(Model, PartForAnUnknownModuleMakesModuleAndPart) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_part_module 0 9\n"
                                 "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                 "answer dbs_part_name_from_id 0 \"P\"\n"));
  DebuggeeProcess &made = process();
  // Nothing is known of part 5 yet: the process asks which module it belongs to, makes module 9,
  // and then makes the part inside it.
  DebuggeePart &part = made.partFor(5);
  EXPECT_EQ(part.partId(), 5);
  EXPECT_EQ(part.name(), "P");
  ASSERT_NE(made.findModule(9), nullptr);
  EXPECT_EQ(made.findModule(9)->designation(), "LIB.DLL");
  EXPECT_EQ(&part.module(), made.findModule(9));
  // A second request finds the part already held and returns the same object, so references to it
  // stay good until the part is removed.
  EXPECT_EQ(&made.partFor(5), &part);
  EXPECT_EQ(made.moduleCount(), 1u);
  // The part change list takes it out again; the module stays.
  made.removePart(5);
  EXPECT_FALSE(made.findModule(9)->hasPart(5));
  made.removeModule(9);
  EXPECT_EQ(made.moduleCount(), 0u);
}

TEST_F(Model, PartsByNames) {
  // The module lookup has two answers used in order: module 4 for the first name, then code 204
  // for the second.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_part_name_from_id 0 \"MAIN\"\n"
                                 "answer dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "once dbs_mod_get_module_from_designation 0 4\n"
                                 "once dbs_mod_part_id_from_name 0 8\n"
                                 "once dbs_mod_get_module_from_designation 204 0\n"));
  DebuggeeProcess &made = process();
  DebuggeePart *part = nullptr;
  EXPECT_EQ(made.findPartByNames("PROG.EXE", "MAIN", part), 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->partId(), 8);
  EXPECT_EQ(part->module().moduleId(), 4u);
  // An unknown name is no failure of the program: the code comes back.
  EXPECT_EQ(made.findPartByNames("OTHER", "MAIN", part), 204);
  // The pointer still held part 8 from the first lookup. The failed one sets it to null, so a
  // caller cannot go on with the old part.
  EXPECT_EQ(part, nullptr);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Model, TheProfileIsReadOnlyWhenTheStartupSettingsAskForIt) {
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_get_default_settings 0 0\n" +
                                 "answer dbs_get_debug_engine_platform 0 6\n"));
  control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  for (const int restore : {0, 1}) {
    SCOPED_TRACE(restore);
    // Set before the process is made, because the profile's name is asked for during its
    // construction.
    control_->settingsManager->startupSettings(true).restoreProfile = restore;
    delete process_;
    process_ = nullptr;
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"\"\n"));
    const size_t asked = callCount("dbs_get_profileFile_name(");
    process();
    EXPECT_EQ(callCount("dbs_get_profileFile_name(") - asked, restore != 0 ? 1u : 0u);
  }
  // The process goes first, while the settings it was made with still exist.
  delete process_;
  process_ = nullptr;
  control_->settingsManager.reset();
}

TEST_F(Model, WithoutComponentSettingsNothingIsSaved) {
  DebuggeeProcess &made = process();
  // No settings manager: no component settings.
  made.refreshComponentSettings();
  EXPECT_FALSE(made.savesSessionWindow());
  EXPECT_FALSE(made.savesProgramViews());
  EXPECT_FALSE(made.savesWindowRecords());
}

TEST_F(Model, EntryLookup) {
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  // The chooser records its arguments and answers OK with entry 77.
  std::string chooserSeen;
  fakes::settings().entryChooser = [&](uint16_t viewNumber, int flags, uint16_t partId,
                                       const std::string &name, uint32_t search,
                                       uint32_t &chosen) -> unsigned long {
    chooserSeen = std::to_string(viewNumber) + " " + std::to_string(flags) + " " +
                  std::to_string(partId) + " " + name + " " + std::to_string(search);
    chosen = 77;
    return 16010;
  };
  DebuggeeProcess &made = process();
  uint32_t entry = 0;
  const size_t before = tkfake::calls().size();
  // Blanks are cut from the name first, so three spaces count as no name at all and the search is
  // never started.
  EXPECT_EQ(made.findEntry("   ", entry, false, 0, 0, 0), DebuggeeProcess::entryNameMissing);
  EXPECT_EQ(tkfake::calls().size(), before) << "a blank name asks nothing";

  struct Case {
    const char *what;
    std::string script;
    bool requireDebugInfo;
    uint16_t part;
    int result;
    uint32_t entry;
  };
  // One hit: search handle 5 holds entry 31, which lies in part 8, and that part has no debug
  // information.
  const std::string one = "answer dbs_entry_get_search_handle 0 5\n"
                          "answer dbs_entry_get_search_count 0 1\n"
                          "answer dbs_entry_get_next_search_entry 0 31\n"
                          "answer dbs_entry_get_part_id 0 8\n"
                          "answer dbs_part_query_debug 0 0\n";
  // The entry is set even when the result is entryNotInPart for want of debug information, as 31
  // shows in the second case. Searches without a hit leave it 0. With several hits the chooser
  // decides, so the entry is its 77.
  const Case cases[] = {
      {"one hit", one, false, 0, DebuggeeProcess::entryFound, 31},
      {"one hit without debug information", one, true, 0, DebuggeeProcess::entryNotInPart, 31},
      {"no hit anywhere",
       "answer dbs_entry_get_search_handle 0 5\nanswer dbs_entry_get_search_count 0 0\n", false, 0,
       DebuggeeProcess::entryNotFound, 0},
      {"no hit in the part",
       "answer dbs_entry_get_search_handle 0 5\nanswer dbs_entry_get_search_count 0 0\n"
       "answer dbs_entry_verify_part_get_entrys 0 0\n",
       false, 9, DebuggeeProcess::entryNotInPart, 0},
      {"several hits",
       "answer dbs_entry_get_search_handle 0 5\nanswer dbs_entry_get_search_count 0 3\n", false, 0,
       DebuggeeProcess::entryFound, 77},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tkfake::loadScript(c.script));
    entry = 0;
    // The blanks around the name are cut before the search; the calls counted below carry "MAIN".
    EXPECT_EQ(made.findEntry(" MAIN ", entry, c.requireDebugInfo, 0, 4, c.part), c.result);
    EXPECT_EQ(entry, c.entry);
  }
  // The chooser is asked only for several hits, and it receives the search handle 5 to list them
  // from.
  EXPECT_EQ(chooserSeen, "1 4 0 MAIN 5");
  // The chooser refers to this test's local variables, so it has to be taken out before they go.
  fakes::settings().entryChooser = nullptr;
  // Four of the five cases search with part 0; the one for part 9 sends that number and is not
  // counted here.
  EXPECT_EQ(callCount("dba_entry_search_for_entry(handle=0, token=46, part=0, name=\"MAIN\""), 4u);
  // Every search handle with hits is given back.
  EXPECT_EQ(callCount("dbs_entry_free_search_handle("), 3u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace

namespace {

TEST_F(Model, ModuleAndPartQueries) {
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_module 0 4 1\n"
                                 "answer dbs_mod_get_no_partids 0 3\n"
                                 "answer dbs_mod_get_partids 0 7 8 9\n"
                                 "answer dbs_entry_get_file_context 0 2 40\n"));
  ModuleTK modules(control_->services());
  EXPECT_EQ(modules.nextModule(0).id, 4u);
  EXPECT_EQ(modules.partIds(4), (std::vector<uint16_t>{7, 8, 9}));
  uint32_t file = 0, line = 0;
  // The toolkit counts files from 1 and the caller gets them counted from 0, so the answer 2
  // becomes 1.
  PartTK(control_->services()).entryFileContext(31, 2, file, line);
  EXPECT_EQ(file, 1u) << "the entry's second file, counted from 0";
  EXPECT_EQ(line, 40u);
  modules.removeModule(4);
  EXPECT_EQ(callCount("dba_module_remove(handle=0, token=71, module=4)"), 1u);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  modules.removeModule(4);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // Still the one call from before: with a request outstanding the second removal only beeps and
  // sends nothing.
  EXPECT_EQ(callCount("dba_module_remove("), 1u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
