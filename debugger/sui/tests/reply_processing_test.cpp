// Reply processing: the changed lists in their order, the stop reasons and
// their dialogs, the follow-up events and the profile's restore.
#include "capability_script.hpp"
#include "services/ui_events.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"

namespace {

// The unsigned literal keeps bit(31) well defined; n must stay below 32.
constexpr uint32_t bit(unsigned n) { return 1u << n; }

// Drives processReply directly: a test scripts the engine's answers, calls reply(), then reads the
// calls the fakes logged and the events left in the control object's queue.
class Replies : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    engine({});
    control_->setSessionWindow(&fakes::sessionWindow());
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    fakes::parts().createApplication(*control_);
    fakes::settings().realReplies = true;
  }
  // The queue is read through the control object's handle, so it is drained before anything is
  // released. The settings manager goes before the engine features it was built from, the reverse
  // of the order in engine().
  void TearDown() override {
    drainPosted();
    control_->setSessionWindow(nullptr);
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    control_->dialogManager_.reset();
    ControlTest::TearDown();
  }
  // Can be called again within a test to change the capabilities. The old settings manager is
  // dropped first, because assigning engineFeatures_ destroys the features it was built from. A
  // failing ASSERT_TRUE leaves just this helper, not the test that called it.
  void engine(const std::map<std::string, uint32_t> &words) {
    control_->settingsManager.reset();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(words) +
                                   "answer dbs_get_process_id 0 77\n"
                                   "answer dbs_get_exception_msg 0 \"Divide by zero\"\n"));
    // Made after the script is loaded, so that the scripted answers are in place for whatever the
    // features ask.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  }
  // A reply to CODE whose status names MESSAGE and CHANGED and whose stop
  // is REASON of thread 9.
  void reply(int code, uint32_t changed, uint8_t reason, uint16_t rc = 0, uint16_t message = 0,
             int applyChanges = 1, int showMessage = 1) {
    // For example, reply(REQ_EXECUTE, bit(30), 3) loads "answer dbs_get_status 0 0 1073741824" and
    // "answer dbs_why 0 9 3". Answers loaded earlier under other names stay in force: the tests
    // still get the process id and exception text from engine().
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_status 0 " + std::to_string(message) + " " +
                                   std::to_string(changed) + "\nanswer dbs_why 0 9 " +
                                   std::to_string(reason) + "\n"));
    // The log starts anew here, so expectations after reply() see the calls of that one reply,
    // also inside a loop.
    fakes::calls().clear();
    // The reply is handled while its request is outstanding, as in a real exchange; popRequest
    // balances the stack afterwards.
    control_->pushRequest(code, nullptr);
    // The qualified name calls ControlObjectWindow's own processReply even where a derived class
    // overrides it.
    control_->ControlObjectWindow::processReply(applyChanges, showMessage, code, nullptr, rc);
    control_->popRequest();
  }
  // The private events posted to the control object, as "NUMBER:PARAM1".
  std::vector<std::string> posted() {
    std::vector<std::string> events;
    MSG message;
    // PM_REMOVE empties the queue while reading, so a second call returns nothing until something
    // new is posted. The two event numbers bound the range inclusively; messages outside it stay
    // queued.
    while (PeekMessageA(&message, control_->handle(), UIEV_FIRST, UIEV_SHUTDOWN, PM_REMOVE))
      events.push_back(std::to_string(message.message) + ":" + std::to_string(message.wParam));
    return events;
  }
  // TearDown may run after a SetUp that stopped early, and posted() dereferences control_, hence
  // the check.
  void drainPosted() {
    if (control_)
      posted();
  }
};

TEST_F(Replies, ChangedListsAreAppliedInTheirOrder) {
  // The bits are combined out of order on purpose of no effect: a mask has no order, so the
  // sequence in walk is processReply's own.
  const uint32_t changed = bit(29) | bit(20) | bit(31) | bit(30) | bit(18);
  struct Case {
    int code;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> walk = {"setCurrentThread(9)",  "updateThreadsContainer()",
                                         "threadsChanged()",     "updateModulesInComponents()",
                                         "walkChangedModules()", "updatePartsInComponents()",
                                         "walkChangedParts()",   "takeChangedBreakpoints(0)",
                                         "breakpointsChanged()", "registersChanged()"};
  // The request code changes just the ends of the walk. REQ_EXECUTE adds the thread list rebuild
  // last, REQ_PREPARE puts the creation of the process first, with the id 77 scripted in engine(),
  // and code 7 adds neither.
  std::vector<std::string> withRebuild = walk;
  withRebuild.push_back("rebuildThreadList()");
  std::vector<std::string> loaded = walk;
  loaded.insert(loaded.begin(), "createDebuggeeProcess(77)");
  const Case cases[] = {{REQ_EXECUTE, withRebuild}, {7, walk}, {REQ_PREPARE, loaded}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    reply(c.code, changed, 0);
    EXPECT_EQ(fakes::calls(), c.expected);
  }
  // Without the apply flag nothing is applied.
  reply(REQ_EXECUTE, changed, 0, 0, 0, 0);
  // Even setCurrentThread(9), which opens the walk for other replies, is missing here.
  EXPECT_TRUE(fakes::calls().empty());
}

TEST_F(Replies, TheOtherListsAndTheProfileBit) {
  // The reason is 0, so the two profile calls come from the changed mask and not from an ended
  // process. Saving is split: the records are handed in before the lists are walked, and the file
  // is written after them.
  reply(REQ_EXECUTE, bit(17) | bit(22) | bit(23) | bit(28) | bit(14), 0);
  EXPECT_EQ(fakes::calls(),
            (std::vector<std::string>{"setCurrentThread(9)", "handInProfileRecords()",
                                      "updateCommandLog()", "stacksChanged()", "storageChanged()",
                                      "updateMonitors()", "saveAndWriteProfile()"}));
}

// The local engine reports an ended process by its stop reason alone: the
// records are taken before the lists that remove breakpoints and windows.
TEST_F(Replies, AnEndedProcessSavesItsProfileAroundTheChangedLists) {
  // The two breakpoint calls in the middle come from bit 30 of the mask; the profile calls around
  // them come from the stop reason.
  const std::vector<std::string> saved = {"setCurrentThread(9)", "handInProfileRecords()",
                                          "takeChangedBreakpoints(0)", "breakpointsChanged()",
                                          "saveAndWriteProfile()"};
  for (const uint8_t reason : {3, 11, 13}) {
    SCOPED_TRACE(reason);
    reply(REQ_EXECUTE, bit(30), reason);
    std::vector<std::string> calls = fakes::calls();
    // Reason 3 also disables the tool bars first.
    std::erase(calls, "disableAllToolBars()");
    EXPECT_EQ(calls, saved);
  }
  // A detach leaves the process; a stop does not end it.
  for (const auto &[code, reason] : {std::pair{REQ_DETACH, 3}, std::pair{REQ_EXECUTE, 1}}) {
    SCOPED_TRACE(code);
    reply(code, 0, static_cast<uint8_t>(reason));
    EXPECT_FALSE(fakes::called("handInProfileRecords()"));
    EXPECT_FALSE(fakes::called("saveAndWriteProfile()"));
  }
}

TEST_F(Replies, StopReasonsSendTheirFollowUps) {
  // The expected events use the form of posted(): "1037:0" is message 1037 with a first parameter
  // of 0.
  struct Case {
    uint8_t reason;
    int code;
    std::vector<std::string> events;
    bool toolBars;
  };
  // The tool bars follow the reason alone, so reason 3 disables them after a detach too. The event
  // depends on the request as well: reason 3 posts 1037 after REQ_EXECUTE and nothing after
  // REQ_DETACH.
  const Case cases[] = {
      {3, REQ_EXECUTE, {"1037:0"}, true},   {3, REQ_DETACH, {}, true},
      {11, REQ_EXECUTE, {"1037:0"}, false}, {13, REQ_DETACH, {}, false},
      {4, REQ_EXECUTE, {"1042:0"}, false},  {14, REQ_EXECUTE, {"1043:0"}, false},
      {0, REQ_EXECUTE, {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.reason) + " after " + std::to_string(c.code));
    reply(c.code, 0, c.reason);
    // Reading the events also removes them, so the next case starts with an empty queue.
    EXPECT_EQ(posted(), c.events);
    EXPECT_EQ(fakes::called("disableAllToolBars()"), c.toolBars);
  }
}

TEST_F(Replies, TheProcessListFollowsReason12OnlyWithGeneralBit30) {
  // SetUp called engine({}) without naming general bit 30, so reason 12 alone must not rebuild the
  // list.
  reply(REQ_EXECUTE, 0, 12);
  EXPECT_FALSE(fakes::called("rebuildProcessList()"));
  // This bit 30 belongs to a capability word of the engine and has nothing to do with bit 30 of
  // the changed mask passed to reply().
  engine({{"cms_fct_general_functions", bit(30)}});
  reply(REQ_EXECUTE, 0, 12);
  EXPECT_TRUE(fakes::called("rebuildProcessList()"));
  // With the capability present, a detach still suppresses the rebuild for reason 12.
  reply(REQ_DETACH, 0, 12);
  EXPECT_FALSE(fakes::called("rebuildProcessList()"));
  // A second way to the rebuild: changed bit 20 on REQ_PREPARE, with stop reason 0.
  reply(REQ_PREPARE, bit(20), 0);
  EXPECT_TRUE(fakes::called("rebuildProcessList()"));
}

TEST_F(Replies, TheProfileIsRestoredWhenTheProgramWillStop) {
  struct Case {
    int code;
    int initialStop, runAtStart;
    uint8_t reason;
    int restoreOption;
    bool restored;
  };
  // With the restore option on, REQ_PREPARE restores if the program stops initially or is run at
  // start. REQ_START_PROGRAM restores when there was no initial stop and the reason is not an
  // ended process (3 or 11). So with run at start off, one of the two restores and the other does
  // not: initial stop 1 gives prepare, 0 gives start.
  const Case cases[] = {
      {REQ_PREPARE, 1, 0, 0, 1, true},         {REQ_PREPARE, 0, 1, 0, 1, true},
      {REQ_PREPARE, 0, 0, 0, 1, false},        {REQ_START_PROGRAM, 0, 0, 0, 1, true},
      {REQ_START_PROGRAM, 1, 0, 0, 1, false},  {REQ_START_PROGRAM, 0, 0, 3, 1, false},
      {REQ_START_PROGRAM, 0, 0, 11, 1, false}, {REQ_ATTACH, 1, 1, 0, 1, true},
      {REQ_ATTACH, 0, 0, 0, 0, false},         {REQ_EXECUTE, 1, 0, 0, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " stop " + std::to_string(c.initialStop) + " run " +
                 std::to_string(c.runAtStart) + " reason " + std::to_string(c.reason));
    // The settings manager lives through the whole loop, so each case sets both startup values
    // again.
    StartupSettings &startup = control_->settingsManager->startupSettings(true);
    startup.setInitialStop(c.initialStop);
    startup.setRestoreProfile(c.restoreOption);
    control_->runAtStart = c.runAtStart;
    reply(c.code, 0, c.reason);
    EXPECT_EQ(fakes::called("restoreProfile()"), c.restored);
    // Drops whatever this reply posted, so that it does not pile up over the cases.
    posted();
  }
}

TEST_F(Replies, MessagesAreShownOnlyWhenAskedForAndOnce) {
  // Return code 264 without an engine message leaves a text in pendingMessage and shows no box
  // yet.
  reply(REQ_EXECUTE, 0, 0, 264, 0);
  EXPECT_EQ(control_->pendingMessage, "2" + resourceText(15100));
  EXPECT_TRUE(boxes().empty());
  // reply() has already popped its own request, so one is pushed again for the time the message is
  // shown.
  control_->pushRequest(REQ_EXECUTE, nullptr);
  control_->showPendingMessage();
  // The second call must add no box: showing the message uses it up.
  control_->showPendingMessage();
  control_->popRequest();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "2" + resourceText(15100));
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_msg 0 \"Not now.\"\n"));
  OrxResetMessageBoxes();
  // The status names message 4, whose text comes from dbs_get_msg. The last two arguments are
  // applyChanges and showMessage; with showMessage 0 the text is not boxed, with 1 it is boxed
  // during the reply itself.
  reply(REQ_STORAGE_RANGE, 0, 0, 0, 4, 1, 0);
  EXPECT_TRUE(boxes().empty());
  reply(REQ_STORAGE_RANGE, 0, 0, 0, 4, 1, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, std::string("Not now."));
}

TEST_F(Replies, WhatARunOrStepThatWasDoneSaysIsToldWithoutABox) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_msg 0 \"The program stopped.\"\n"));
  for (int code : {REQ_EXECUTE, REQ_START_PROGRAM}) {
    SCOPED_TRACE(code);
    OrxResetMessageBoxes();
    // Return code 0 with message 4 and showMessage 1: for these two requests the text goes to
    // eventText, where REQ_STORAGE_RANGE with the same arguments gets a box.
    reply(code, 0, 0, 0, 4, 1, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(control_->eventText(), "The program stopped.");
  }
  // One that failed is boxed.
  reply(REQ_EXECUTE, 0, 0, 264, 4, 1, 1);
  // Message 4 together with return code 264 is boxed at once. Without a message number the same
  // code just leaves a pending text.
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Replies, TheExceptionDialogAnswersBecomeEvents) {
  // Becomes the third argument of the exception dialog, the 1 in "(6,Divide by zero,1)".
  control_->autoAttached = 1;
  struct Case {
    unsigned long answer;
    std::vector<std::string> events;
  };
  // The three answers 16154, 16156 and 16158 map to events 1030, 1031 and 1032; 16010 closes the
  // dialog without a follow-up.
  const Case cases[] = {{16154, {"1030:0"}}, {16156, {"1031:0"}}, {16158, {"1032:0"}}, {16010, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    fakes::settings().dialogAnswer = c.answer;
    reply(REQ_EXECUTE, 0, 6);
    EXPECT_TRUE(fakes::called("showExceptionOccurredDialog(6,Divide by zero,1)"));
    EXPECT_TRUE(fakes::called("markStoppingThread(9,0)"));
    // This pair was recorded while the dialog was up. Afterwards requestPending and inReplyDialog
    // must both be 0 again, or later requests would find the control object still busy.
    EXPECT_EQ(fakes::settings().flagsDuringDialog, std::make_pair(1, 1));
    EXPECT_EQ(control_->requestPending, 0);
    EXPECT_EQ(control_->inReplyDialog, 0);
    EXPECT_EQ(posted(), c.events);
    // The status text must be the last call, after the dialog and the marking of the thread.
    EXPECT_EQ(fakes::calls().back(), "showStatusText(17124,0)");
  }
  // Without the automatic attach the flag is 0; other requests show none.
  control_->autoAttached = 0;
  reply(REQ_START_PROGRAM, 0, 5);
  EXPECT_TRUE(fakes::called("showExceptionOccurredDialog(5,Divide by zero,0)"));
  reply(REQ_PREPARE, 0, 5);
  // Counting by the start of the call covers any arguments the dialog might have been given.
  EXPECT_EQ(fakes::count("showExceptionOccurredDialog("), 0u);
  posted();
}

TEST_F(Replies, TheStopReasonDialogs) {
  struct Case {
    uint8_t reason;
    unsigned long answer;
    std::string event;
  };
  // For reason 15 the answer selects the parameter of event 1083: 17847 gives 12, 17846 gives 13
  // and another answer, here 2, gives 0. For reason 16 it selects the event itself: 1 gives 1030
  // and 0 gives 1089.
  const Case cases[] = {{15, 17847, "1083:12"},
                        {15, 17846, "1083:13"},
                        {15, 2, "1083:0"},
                        {16, 1, "1030:0"},
                        {16, 0, "1089:0"}};
  control_->debuggeeProgram = "prog";
  control_->debuggeeParameters = "a b";
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.reason) + " answered " + std::to_string(c.answer));
    fakes::settings().dialogAnswer = c.answer;
    fakes::settings().flagsDuringDialog = {-1, -1};
    reply(REQ_EXECUTE, 0, c.reason);
    EXPECT_EQ(posted(), std::vector<std::string>{c.event});
    EXPECT_EQ(control_->requestPending, 0);
  }
  // reply() clears the log, so these two calls belong to the last case, reason 16 answered with 0.
  EXPECT_TRUE(fakes::called("takeProgramName(prog)"));
  EXPECT_TRUE(fakes::called("showStopReasonOptionDialog(prog)"));
  EXPECT_TRUE(control_->debuggeeParameters.empty());
}

TEST_F(Replies, AnEndedProcessEndsTheProgramAsAFailureAfterItsMessage) {
  // In this style the child process starts the test program afresh and runs this test from its
  // beginning, SetUp included, instead of continuing from a fork of a process that already has
  // windows and perhaps threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, so the exit does not end the test run. The empty pattern accepts
  // any error output; the exit code is what counts.
  EXPECT_EXIT(
      {
        fakes::settings().realReplies = true;
        reply(REQ_EXECUTE, 0, 0, 277);
      },
      ::testing::ExitedWithCode(1), "");
}

} // namespace
