// The program monitor end to end on the control object and the fake
// toolkit: an expression monitored from a view opens the window, a value
// edited in place goes to the engine and comes back with the reply, and a
// close sends one close request per monitor.
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "model/debuggee_process.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitors/monitor_model.hpp"
#include "monitors/program_monitor_window.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile_test_support.hpp"
#include "reference_image.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <itoolbar.hpp>
#include <iwindow_dump.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives program monitor windows through scripted engine replies and checks the requests sent, the
// window's state and the stored settings. A test gives nextReply the changes to report and then
// makes a request; the reply hook loads the node lines and has the model apply them, and window()
// finds the result through the model's entry. The hook is one shared slot, so it has to be set
// before the request it answers, and a later setting replaces an earlier one. The derived fixture
// adds a settings manager, whose values a test writes before the window opens when they are to
// shape it.
class ProgramMonitor : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    installMonitorModels();
    // These are the standing answers; the "once" lines that tests add later are used up one by one
    // in front of them. The closing dbs_mon_get_next_changed answer with id 0 means that, without
    // such lines, no monitor is reported as changed.
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_mon_get_context 0 12 0\n"
                                   "answer dbs_mon_get_expression 0 \"total\"\n"
                                   "answer dbs_mon_get_moduleName 0 \"MOD\"\n"
                                   "answer dbs_mon_get_partName 0 \"PART\"\n"
                                   "answer dbs_mon_get_fileName 0 \"f.c\"\n"
                                   "answer dbs_mon_get_type_flags 0 0\n"
                                   "answer dbs_get_help_filename 0 \"\"\n"
                                   "answer dbs_mon_get_next_changed 0 0 0\n"));
    // The unique_ptr gives the process up at once, so the fixture holds a plain pointer. TearDown
    // does not delete it and only resets application_, the object the process was built with.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    // The model belongs to this one process. A test that replaces process_ has to fetch model_
    // again, since window(), monitor() and the reply hook all go through the member.
    model_ = monitorModelOf(*process_);
  }
  void TearDown() override {
    // The hook comes first because it captures the fixture and reaches the model; a reply during
    // the steps below must not run it on objects that are going away.
    fakes::settings().onProcessReply = {};
    application_.reset();
    // The settings manager is built from the engine features, so it has to go before them.
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    setMonitorTreeFactory(nullptr);
    ModelTest::TearDown();
  }
  // The next reply reports the monitors of SCRIPT with FLAGS.
  void nextReply(const std::vector<unsigned> &ids, unsigned flags, const std::string &nodes) {
    // The arguments are captured by value, since the hook runs after nextReply has returned and
    // the caller's temporaries are gone.
    fakes::settings().onProcessReply = [this, ids, flags, nodes] {
      // Copies first: clearing the hook destroys this lambda.
      const std::vector<unsigned> changed = ids;
      const unsigned bits = flags;
      std::string script = nodes;
      // model_ is read through the captured this, which goes with the lambda, so the pointer needs
      // a local copy as well.
      MonitorModel *model = model_;
      // Clearing the hook before the changes are applied makes it good for one reply: a request
      // sent from within applyChanges does not run it again.
      fakes::settings().onProcessReply = {};
      for (unsigned id : changed)
        script += "once dbs_mon_get_next_changed 0 " + std::to_string(id) + " " +
                  std::to_string(bits) + "\n";
      // Id 0 ends the list of changes. For ids {5, 6} the script gets three lines, for 5, for 6
      // and then for 0, and one applyChanges reads them all.
      script += "once dbs_mon_get_next_changed 0 0 0\n";
      // A failed load marks the test as failed but leaves only this lambda, before applyChanges;
      // the code that sent the request carries on.
      ASSERT_TRUE(tkfake::loadScript(script));
      model->applyChanges();
    };
  }
  // Goes from the model's entry to its listening container and on to the window that owns it. The
  // result is null when the monitor is unknown, when no monitor container listens to it, or when
  // the owner is another kind of window.
  ProgramMonitorWindow *window(uint16_t monitorId) {
    MonitorEntry *entry = model_->findEntry(monitorId);
    if (entry == nullptr)
      return nullptr;
    // A null listener is covered too, because dynamic_cast of a null pointer gives null.
    auto *container = dynamic_cast<MonitorContainer *>(entry->windowListener());
    return container != nullptr ? dynamic_cast<ProgramMonitorWindow *>(&container->owner())
                                : nullptr;
  }
  // Sends the request from a fixed place in the program; only the text differs between tests.
  // Thread 12 is the one the scripted dbs_mon_get_context answer names. The tests take 1 as
  // success, and the monitor's id comes from the reply, not from this result.
  int monitor(const std::string &text) {
    MonitorModel::Expression expression;
    expression.text = text;
    expression.thread = 12;
    expression.partId = 2;
    expression.view = 1;
    expression.line = 30;
    return model_->monitorInProgramMonitor(expression);
  }
  DebuggeeProcess *process_ = nullptr;
  MonitorModel *model_ = nullptr;
};

TEST_F(ProgramMonitor, AMonitoredExpressionOpensTheWindowAndAnEditedValueComesBack) {
  // A node line starts with the node, its monitor and its parent node: here node 1 of monitor 5,
  // with parent 0 because it is a root. The same two ids return in the set request checked below.
  nextReply({5}, MONCHG_NEW, "monnode 1 5 0 3 \"total\" \"41\" 1 0\n");
  ASSERT_EQ(monitor("total"), 1);
  ProgramMonitorWindow *shown = window(5);
  ASSERT_NE(shown, nullptr);
  const std::string tree = OrxDumpWindowTree(shown->handle(), true);
  // The dump separates the columns by tabs, and the value column is padded with blanks, so the
  // blanks after 41 are part of the expected text.
  EXPECT_NE(tree.find("item \"total\t41        \t"), std::string::npos) << tree;
  EXPECT_EQ(shown->title(), resourceText(17201));
  // Edited in place: the set request, then the reply's new value.
  MonitorItem &row = shown->container().firstMonitor()->root();
  row.activate();
  ASSERT_NE(shown->container().editWindow(), nullptr);
  shown->container().editWindow()->setText("42");
  // Set only now, because pressing Enter is what sends the value; opening the field and typing
  // must not use up the reply.
  nextReply({5}, MONCHG_VALUES, "monnode 1 5 0 3 \"total\" \"42\" 1 0\n");
  monitortest::press(shown->container().editWindow()->handle(), VK_RETURN);
  EXPECT_EQ(callCount("dba_mon_set_value(handle=0, token=12, monitor=5, node=1, word=1, "
                      "value=\"42\")"),
            1u);
  // The text comes from the reply's node line, applied during the key press, so it can be checked
  // without pumping messages.
  EXPECT_EQ(shown->container().firstMonitor()->root().valueText(), "42        ");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ProgramMonitor, ClosingSendsOneCloseEachAndTheWindowGoesWithTheEvent) {
  // One request is answered with three monitors. All of them land in the window that the first one
  // opens, which gives the close below three monitors to deal with.
  nextReply({5, 6, 7}, MONCHG_NEW,
            "monnode 1 5 0 3 \"a\" \"1\" 1 0\nmonnode 2 6 0 3 \"b\" \"2\" 1 0\n"
            "monnode 3 7 0 3 \"c\" \"3\" 1 0\n");
  ASSERT_EQ(monitor("a"), 1);
  ProgramMonitorWindow *shown = window(5);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->container().monitorCount(), 3u);
  // Each close's reply reports its monitor deleted.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 5 1\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"
                                 "once dbs_mon_get_next_changed 0 6 1\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"
                                 "once dbs_mon_get_next_changed 0 7 1\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"));
  // Unlike nextReply's hook this one stays set, as three replies are due. Each applyChanges reads
  // up to the next id 0: the first close takes 5 and 0, the second 6 and 0, the third 7 and 0.
  fakes::settings().onProcessReply = [this] { model_->applyChanges(); };
  shown->close();
  fakes::settings().onProcessReply = {};
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=6)"), 1u);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=7)"), 1u);
  // The entries go while the replies are applied, inside close(), whereas the window outlives them
  // until messages are pumped.
  EXPECT_EQ(model_->entryCount(), 0u);
  // Still there until the deletion event is dispatched.
  EXPECT_TRUE(IsWindow(shown->handle()));
  // Kept aside because shown is no longer valid once the deletion event has run.
  const HWND handle = shown->handle();
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle));
  // The next monitor opens a new window.
  nextReply({8}, MONCHG_NEW, "monnode 4 8 0 3 \"d\" \"4\" 1 0\n");
  ASSERT_EQ(monitor("d"), 1);
  EXPECT_NE(window(8), nullptr);
}

// Runs the same steps with two engine capability words and compares the tool bar's command ids,
// then checks that hiding the bar for a while does not lose the choice to show it.
TEST_F(ProgramMonitor, TheToolBarCarriesHaltOnlyWhenTheEngineCanHalt) {
  struct Case {
    uint32_t runWord;
    std::vector<unsigned long> commands;
  };
  // With word 0 the bar has five buttons; with bit 24 set, command 5601 comes in between 5602 and
  // 5600. The vectors are compared whole, so the order counts as well.
  const Case cases[] = {{0, {5122, 5121, 5603, 5602, 5600}},
                        {1u << 24, {5122, 5121, 5603, 5602, 5601, 5600}}};
  uint16_t id = 5;
  for (const Case &c : cases) {
    // In the second pass the old manager still rests on the features that are about to be
    // replaced, so it is dropped before them.
    control_->settingsManager.reset();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", c.runWord}}) +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_debug_engine_platform 0 6\n"
                                   // The window's record makes the process
                                   // write its profile as it goes.
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    // Written before the monitor is opened, because the new window takes its tool bar from the
    // settings.
    control_->settingsManager->programMonitorSettings(true).toolBar = 1;
    // Both cases share one model, so each brings a monitor id of its own: 5, then 6.
    nextReply({id}, MONCHG_NEW,
              "monnode " + std::to_string(id) + " " + std::to_string(id) +
                  " 0 3 \"a\" \"1\" 1 0\n");
    ASSERT_EQ(monitor("a"), 1);
    ProgramMonitorWindow *shown = window(id);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->toolBar(), nullptr);
    std::vector<unsigned long> commands;
    for (IToolBarButton *button : shown->toolBar()->buttons())
      commands.push_back(button->commandId());
    EXPECT_EQ(commands, c.commands) << c.runWord;
    // Taken away for the moment and shown again: the bar comes back.
    shown->hideToolBar(0, 0);
    // The bar object and the choice to show it are separate: hideToolBar removes the object, while
    // isToolBarShown() stays true.
    EXPECT_EQ(shown->toolBar(), nullptr);
    EXPECT_TRUE(shown->isToolBarShown());
    shown->showToolBar(0);
    EXPECT_NE(shown->toolBar(), nullptr);
    // The next case makes a window of its own.
    model_->windowKinds().destroyWindow(*shown);
    ++id;
  }
}

} // namespace

namespace {

class ProgramMonitorSettingsTest : public ProgramMonitor {
protected:
  void SetUp() override {
    ProgramMonitor::SetUp();
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({}) +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_debug_engine_platform 0 6\n"
                                   // The window's record makes the process
                                   // write its profile as it goes.
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    // The features are made after the script is loaded, so that the capability words are there
    // when they are asked for. The base TearDown releases both objects in the right order.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  }
  // Opens a window on monitor 5, or gives null when the request does not return 1. Settings that a
  // new window reads have to be written before this call.
  ProgramMonitorWindow *opened() {
    nextReply({5}, MONCHG_NEW, "monnode 1 5 0 3 \"a\" \"1\" 1 0\n");
    return monitor("a") == 1 ? window(5) : nullptr;
  }
};

TEST_F(ProgramMonitorSettingsTest, DefaultsBringAMaximisedWindowBackAtTheDefaultRectangle) {
  // A reference to the live settings, not a copy: what the window stores later can be read through
  // it directly.
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  settings.toolBar = 1;
  settings.secondPaneVisible = 1;
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->toolBar(), nullptr);
  EXPECT_TRUE(shown->container().isLocationColumnShown());
  shown->setStatusColumnVisible(true);
  // firstPaneVisible stands for the status column and secondPaneVisible for the location column.
  // Showing a column on the window writes the setting at once.
  EXPECT_EQ(settings.firstPaneVisible, 1);
  shown->maximize();
  ASSERT_TRUE(shown->isMaximized());
  const IRectangle wanted = ProgramMonitorSettings(true).windowRect;
  shown->restoreDefaultSettings();
  // The rectangle can only be compared once the window has left the maximised state; until then
  // rect() would give the maximised size.
  EXPECT_FALSE(shown->isMaximized());
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->rect(), wanted);
  // The window's tool bar is off; the settings take the general defaults.
  EXPECT_EQ(shown->toolBar(), nullptr);
  EXPECT_FALSE(shown->isToolBarShown());
  EXPECT_FALSE(shown->container().isStatusColumnShown());
  EXPECT_FALSE(shown->container().isLocationColumnShown());
  const ProgramMonitorSettings defaults(true);
  EXPECT_EQ(settings.toolBar, defaults.toolBar);
  EXPECT_EQ(settings.firstPaneVisible, 0);
  EXPECT_EQ(settings.secondPaneVisible, 0);
  EXPECT_EQ(settings.splitPercent, 40.0F);
  EXPECT_EQ(settings.windowRect, wanted);
}

// Opens one window per style and separates the choice to show a bar from the bar object: the
// choice holds in both passes, the object exists only when the style bit is clear.
TEST_F(ProgramMonitorSettingsTest, ANewWindowsToolBarIsBuiltInTheGeneralStyle) {
  control_->settingsManager->programMonitorSettings(true).toolBar = 1;
  GeneralSettings &general = control_->settingsManager->generalSettings(true);
  uint16_t id = 5;
  for (const bool otherStyle : {false, true}) {
    SCOPED_TRACE(otherStyle);
    general.generalOptions = otherStyle ? GeneralSettings::toolBarStyleBit : 0;
    const std::string node = std::to_string(id);
    nextReply({id}, MONCHG_NEW, "monnode " + node + " " + node + " 0 3 \"a\" \"1\" 1 0\n");
    ASSERT_EQ(monitor("a"), 1);
    ProgramMonitorWindow *shown = window(id);
    ASSERT_NE(shown, nullptr);
    // On either way; the frame draws buttons only in its own style.
    EXPECT_TRUE(shown->isToolBarShown());
    EXPECT_EQ(shown->toolBar() != nullptr, !otherStyle);
    // The style matters when a window is built, so the second pass needs a new one rather than a
    // second monitor in this one.
    model_->windowKinds().destroyWindow(*shown);
    ++id;
  }
}

TEST_F(ProgramMonitorSettingsTest, AMinimisedWindowKeepsItsStateAndGetsTheDefaultRestoreRectangle) {
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  shown->minimize();
  shown->restoreDefaultSettings();
  EXPECT_TRUE(shown->isMinimized());
  // A minimised window's current rectangle says nothing about its normal place, so the one it will
  // return to is checked. The qualified name calls the frame class's own version.
  EXPECT_EQ(shown->IFrameWindow::restoreRect(), ProgramMonitorSettings(true).windowRect);
}

TEST_F(ProgramMonitorSettingsTest, AlwaysOnTopIsForcedOrToggledAndSavedWithTheSettings) {
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  // The argument means "force on", not the wanted state: false toggles and true sets. From off,
  // false turns it on, false again turns it off, and true twice leaves it on.
  shown->setAlwaysOnTop(false);
  EXPECT_TRUE(shown->isAlwaysOnTop());
  EXPECT_EQ(shown->container().alwaysOnTop(), 1);
  shown->setAlwaysOnTop(false);
  EXPECT_FALSE(shown->isAlwaysOnTop());
  EXPECT_EQ(shown->container().alwaysOnTop(), 0);
  shown->setAlwaysOnTop(true);
  shown->setAlwaysOnTop(true);
  EXPECT_TRUE(shown->isAlwaysOnTop());
  EXPECT_EQ(shown->container().alwaysOnTop(), 1);
  shown->setStatusColumnVisible(true);
  // The placement save writes the on-top state into treeFlag, which is 1 here.
  shown->saveWindowPlacement();
  // Stored with the status column in one word (1 + 16).
  EXPECT_EQ(settings.treeFlag, 1);
  EXPECT_EQ(settings.firstPaneVisible, 1);
}

TEST_F(ProgramMonitorSettingsTest, F9TogglesAlwaysOnTopTwiceBackToWhereItWas) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  // The key goes to the container, which has the rows, and takes effect on the frame around it.
  // treeFlag follows each press without a placement save.
  monitortest::press(shown->container().handle(), 0x78 /* F9 */);
  EXPECT_TRUE(shown->isAlwaysOnTop());
  EXPECT_EQ(settings.treeFlag, 1);
  monitortest::press(shown->container().handle(), 0x78 /* F9 */);
  EXPECT_FALSE(shown->isAlwaysOnTop());
  EXPECT_EQ(settings.treeFlag, 0);
}

TEST_F(ProgramMonitorSettingsTest, ANewWindowGoesOnTopWhenTheSettingsSaySo) {
  control_->settingsManager->programMonitorSettings(true).treeFlag = 1;
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isAlwaysOnTop());
  EXPECT_EQ(shown->container().alwaysOnTop(), 1);
}

// With treeFlag at 1 throughout, restores a window from a profile record as maximised, as
// minimised and as neither; only the last one goes on top.
TEST_F(ProgramMonitorSettingsTest, OnlyARestoreInNeitherFrameStateGoesOnTop) {
  control_->settingsManager->programMonitorSettings(true).treeFlag = 1;
  struct Case {
    int32_t maximized, minimized;
    bool onTop;
  };
  for (const Case c : {Case{1, 0, false}, Case{0, 1, false}, Case{0, 0, true}}) {
    // Each case starts from a new process, so that no window or monitor 5 is left from the one
    // before. model_ went with the old process and is fetched again before anything uses it.
    delete process_;
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    model_ = monitorModelOf(*process_);
    MonitorProfileRecord record(PROFREC_PROGRAM_MONITOR);
    record.windowSettings.windowRect = IRectangle(IPoint(25, 35), IPoint(425, 335));
    record.maximized = c.maximized;
    record.minimized = c.minimized;
    MonitorExpressionEntry entry;
    entry.expressionText = "a";
    entry.location = ProgramLocation(1, "PROG.EXE", "main.c", 1, "main.c", 12, "", "", 0);
    ASSERT_TRUE(record.addEntry(std::move(entry)));
    nextReply({5}, MONCHG_NEW, "monnode 1 5 0 3 \"a\" \"1\" 1 0\n");
    // The restore itself asks for the record's expression, so the reply has to be set up before
    // it.
    model_->restoreProgramMonitor(record);
    ProgramMonitorWindow *shown = window(5);
    ASSERT_NE(shown, nullptr) << c.maximized << c.minimized;
    EXPECT_EQ(shown->isMaximized(), c.maximized == 1) << c.maximized << c.minimized;
    EXPECT_EQ(shown->isMinimized(), c.minimized == 1) << c.maximized << c.minimized;
    EXPECT_EQ(shown->isAlwaysOnTop(), c.onTop) << c.maximized << c.minimized;
    EXPECT_EQ(shown->container().alwaysOnTop(), c.onTop ? 1 : 0);
    // Holds in all three cases: a maximised or minimised window also keeps the record's rectangle
    // as the one to return to.
    EXPECT_EQ(shown->IFrameWindow::restoreRect(), record.windowSettings.windowRect);
  }
}

TEST_F(ProgramMonitorSettingsTest, AChosenFontIsKeptInTheSettingsAndAnyOtherIsNot) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  // A copy, since settings is live and would otherwise be compared with itself.
  const IFont before = settings.font;
  // Not chosen through the window's font command: the settings keep theirs.
  shown->container().setFont(IFont("DejaVu Sans Mono", 15));
  // The container is told of the font change by hand, so the check shows that even a reported
  // change is not stored unless setWindowFont made it.
  shown->container().handlePresentationChange(MonitorContainer::fontChanged);
  EXPECT_EQ(settings.font, before);
  const IFont chosen("DejaVu Sans", 14);
  shown->setWindowFont(chosen);
  EXPECT_EQ(shown->container().font(), chosen);
  EXPECT_EQ(settings.font, chosen);
}

TEST_F(ProgramMonitorSettingsTest, ColoursSetOnTheContainerGoIntoTheSettingsEachOnItsOwn) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  MonitorContainer &container = shown->container();
  container.setBackgroundColor(IColor(1, 2, 3));
  // colorB is the background and colorA the foreground; setting one on the container must leave
  // the other as it was.
  EXPECT_EQ(settings.colorB.asRGBLong(), IColor(1, 2, 3).asRGBLong());
  container.setForegroundColor(IColor(4, 5, 6));
  EXPECT_EQ(settings.colorA.asRGBLong(), IColor(4, 5, 6).asRGBLong());
  EXPECT_EQ(settings.colorB.asRGBLong(), IColor(1, 2, 3).asRGBLong());
  // Only a change of the container itself: another kind's record keeps its own.
  EXPECT_NE(control_->settingsManager->viewMonitorSettings(true).colorA.asRGBLong(),
            IColor(4, 5, 6).asRGBLong());
  // A font change alone leaves the colours.
  settings.colorA = IColor(7, 8, 9);
  // colorA was just written to the settings alone, so the container still has 4, 5, 6. If a font
  // change stored the colours too, those would overwrite 7, 8, 9.
  container.setFont(IFont("DejaVu Sans Mono", 15));
  EXPECT_EQ(settings.colorA.asRGBLong(), IColor(7, 8, 9).asRGBLong());
}

TEST_F(ProgramMonitorSettingsTest, TheMenuBarChecksTheShownOptionsAndFollowsTheirToggles) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  settings.toolBar = 1;
  settings.infoArea = 0;
  settings.secondPaneVisible = 1;
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  IMenuBar *bar = shown->menuBar();
  ASSERT_NE(bar, nullptr);
  // Each item mirrors one option set above: 5165 the tool bar, 5167 the info area, 5164 the status
  // column and 5163 the location column.
  EXPECT_TRUE(bar->isItemChecked(5165));
  EXPECT_FALSE(bar->isItemChecked(5167));
  EXPECT_FALSE(bar->isItemChecked(5164));
  EXPECT_TRUE(bar->isItemChecked(5163));
  // The two items the kind takes away.
  EXPECT_FALSE(bar->hasItem(5191));
  EXPECT_FALSE(bar->hasItem(5192));
  for (unsigned long item : {5121UL, 5122UL, 5125UL, 5126UL, 5161UL, 5162UL})
    EXPECT_TRUE(bar->hasItem(item)) << item;
  shown->setStatusColumnVisible(true);
  EXPECT_TRUE(bar->isItemChecked(5164));
  // Taken away for the moment: the check mark stays; with update it goes.
  shown->setToolBar(false, 0, false);
  EXPECT_TRUE(bar->isItemChecked(5165));
  shown->setToolBar(false, 0, true);
  EXPECT_FALSE(bar->isItemChecked(5165));
  shown->setInfoArea(true, true);
  EXPECT_TRUE(bar->isItemChecked(5167));
}

TEST_F(ProgramMonitorSettingsTest, TwoExpandedMonitorsWithTheCursorOnAValueMatchTheImage) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  settings.toolBar = 0;
  settings.infoArea = 0;
  settings.flyOverHelp = 0;
  // Nodes 2 and 3 name node 1 as their parent, and nodes 5 and 6 name node 4, so two roots with
  // two children each make the six rows expected below.
  nextReply({5, 6}, MONCHG_NEW,
            "monnode 1 5 0 4 \"point\" \"\" 0 2\n"
            "monnode 2 5 1 3 \"x\" \"3\" 1 0\n"
            "monnode 3 5 1 3 \"y\" \"-7\" 1 0\n"
            "monnode 4 6 0 5 \"totals\" \"\" 0 2\n"
            "monnode 5 6 4 3 \"[1]\" \"120\" 1 0\n"
            "monnode 6 6 4 3 \"[2]\" \"4500\" 1 0\n");
  ASSERT_EQ(monitor("point"), 1);
  ProgramMonitorWindow *shown = window(5);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(window(6), shown);
  // A fixed size is needed because the picture is compared with a stored one.
  shown->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(320, 220)));
  MonitorContainer &c = shown->container();
  ASSERT_EQ(c.rows().size(), 6u);
  for (IContainerObject *row : c.selectedObjects())
    c.setSelected(row, false);
  // With the selection cleared, the cursor alone marks a row, the third one counting from 0.
  c.setCursor(c.rows()[2]);
  pumpMessages();
  // The process id in the name keeps test runs that share a temporary directory from overwriting
  // each other's picture.
  const std::string png = ::testing::TempDir() + "sui_program_monitor_" +
                          std::to_string(GetCurrentProcessId()) + ".png";
  ASSERT_TRUE(saveWindowImage(shown->handle(), png.c_str()));
  // Glyphs: the title and menu bar, and every row.
  std::vector<RECT> boxes;
  RECT outer{};
  GetWindowRect(shown->handle(), &outer);
  RECT client{};
  GetWindowRect(c.handle(), &client);
  // Boxes are relative to the window's top left corner, as the picture is. This one spans the full
  // width and reaches down to the container's top edge.
  boxes.push_back(RECT{0, 0, outer.right - outer.left, client.top - outer.top});
  for (IContainerObject *row : c.rows())
    boxes.push_back(boxIn(*shown, c, c.objectRect(row)));
  EXPECT_EQ(compareWithReference(png, "program_monitor.png", boxes), "");
  // The comparison above does not stop the test when it fails, so the picture is removed in that
  // case too.
  std::remove(png.c_str());
}

TEST_F(ProgramMonitorSettingsTest, TheProfileSettingsPartIsFilledFromTheLiveWindow) {
  ProgramMonitorSettings &settings = control_->settingsManager->programMonitorSettings(true);
  settings.toolBar = 1;
  settings.infoArea = 0;
  settings.flyOverHelp = 1;
  ProgramMonitorWindow *shown = opened();
  ASSERT_NE(shown, nullptr);
  const IRectangle normal(IPoint(20, 30), IPoint(420, 330));
  shown->moveSizeTo(normal);
  shown->setStatusColumnVisible(true);
  shown->setAlwaysOnTop(true);
  shown->setWindowFont(IFont("DejaVu Sans", 12));
  shown->maximize();
  // The record is a copy: the window's own settings are not the target.
  MonitorWindowSettings part;
  // Both start at the opposite of the expected result, so the checks fail if the call leaves
  // either one unwritten.
  int32_t maximized = 0, minimized = 1;
  shown->fillProfileRecord(part, maximized, minimized);
  EXPECT_EQ(maximized, 1);
  EXPECT_EQ(minimized, 0);
  // The window is maximised at this point, yet the record gets the normal rectangle set before,
  // from 20, 30 to 420, 330.
  EXPECT_EQ(part.windowRect, normal);
  EXPECT_EQ(part.font, IFont("DejaVu Sans", 12));
  EXPECT_EQ(part.toolBar, 1);
  EXPECT_EQ(part.flyOverHelp, 1);
  EXPECT_EQ(part.infoArea, 0);
  EXPECT_EQ(part.firstPaneVisible, 1);
  EXPECT_EQ(part.secondPaneVisible, 0);
  EXPECT_EQ(part.treeFlag, 1);
  EXPECT_EQ(part.splitPercent, shown->container().splitPercentage());
}

TEST_F(ProgramMonitorSettingsTest, ItsRecordKeepsTheExpressionsOnlyWhileTheWindowStillShowsThem) {
  ASSERT_TRUE(control_->settingsManager);
  keepProfileRecords(*control_, *process_, 0x008);
  // Monitors of thread 1 are kept in the record.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_context 0 1 0\n"
                                 "answer dbs_mod_get_part_module 0 9\n"
                                 "answer dbs_mod_get_module_designation 0 \"MOD.DLL\"\n"
                                 "answer dbs_part_name_from_id 0 \"PART\"\n"
                                 "answer dbs_view_get_filename 0 \"f.c\" \"/p/f.c\"\n"));
  nextReply({5, 6}, MONCHG_NEW,
            "monnode 1 5 0 3 \"a\" \"1\" 1 0\nmonnode 2 6 0 3 \"b\" \"2\" 1 0\n");
  ASSERT_EQ(monitor("a"), 1);
  ProgramMonitorWindow *shown = window(5);
  ASSERT_NE(shown, nullptr);

  // Saved with the process: both expressions, in list order.
  process_->saveToProfile();
  ASSERT_EQ(process_->records().count(PROFREC_PROGRAM_MONITOR), 1u);
  const auto &live = dynamic_cast<const MonitorProfileRecord &>(
      *process_->records().find(PROFREC_PROGRAM_MONITOR)->second);
  ASSERT_EQ(live.entries().size(), 2u);
  for (const MonitorExpressionEntry &entry : live.entries()) {
    // The nodes are named a and b, but the record asks the engine for the expression, and the
    // standing answer is "total" for each monitor.
    EXPECT_EQ(entry.expressionText, "total");
    EXPECT_EQ(entry.location.moduleName, "MOD.DLL");
    EXPECT_EQ(entry.location.partName, "PART");
  }

  // Closed by the user: its monitors close first, so the record it leaves
  // holds none.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mon_get_next_changed 0 5 1\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"
                                 "once dbs_mon_get_next_changed 0 6 1\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"));
  // Stays set for two closes: the first reply reads 5 and 0, the second 6 and 0.
  fakes::settings().onProcessReply = [this] { model_->applyChanges(); };
  shown->close();
  fakes::settings().onProcessReply = {};
  monitortest::pump();
  ASSERT_EQ(window(5), nullptr);
  // Closing adds a second record under the same key and leaves the first in place. The count also
  // makes sure that the step back from upper_bound below lands on a record of this kind.
  ASSERT_EQ(process_->records().count(PROFREC_PROGRAM_MONITOR), 2u);
  // Records with equal keys stand in the order they were added, so the one just before upper_bound
  // is the one the closed window left.
  const auto &closed = dynamic_cast<const MonitorProfileRecord &>(
      *std::prev(process_->records().upper_bound(PROFREC_PROGRAM_MONITOR))->second);
  EXPECT_TRUE(closed.entries().empty());
}

} // namespace
