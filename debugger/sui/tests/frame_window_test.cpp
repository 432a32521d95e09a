/*
 * Drives real DebuggerFrameWindow objects, and the control object they register with, against a
 * scripted engine and recording fakes. The Frames fixture connects a control object, gives it
 * engine features, settings, a dialog manager and an application, and hands its tests one cascade
 * record on which they build windows. A test then calls a frame or the control object and reads
 * the result from the window itself, from the log of the fakes or from the help log. These logs
 * keep growing, so a test clears them before a step whose calls it counts afresh. Settings changed
 * through general() act on the live settings the frames consult, so their order relative to
 * building a window matters.
 */
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/application.hpp"
#include "model/data_representations.hpp"
#include "neighbour_fakes.hpp"
#include "profile/profile_manager.hpp"
#include "profile/session_profile_record.hpp"
#include "recording_session_services.hpp"
#include "reference_image.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"
#include "windows/debugger_frame_window.hpp"

#include <helpmgr.hpp>
#include <idll.hpp>
#include <iflyover.hpp>
#include <iinfoarea.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>
#include <orxdunf1.h>

namespace {

// Replaces three virtual operations by recorders, so a test can see that the control object
// reached this frame without a font being applied or a profile being written. The counters belong
// to one frame, which lets a test tell the session window's frame from the others.
class TestFrame : public DebuggerFrameWindow {
public:
  // Uses the services of the current session, so such a frame enters control_->windowList. The
  // other constructor takes services explicitly and registers there instead.
  TestFrame(CascadeRecord &cascade, const IRectangle *rect = nullptr)
      : TestFrame(currentSessionServices(), cascade, rect) {}
  // 77 is the id of the submenu this frame fills with the window list; the menu tests must pass
  // the same number to fillDynamicMenu.
  TestFrame(SessionServices &services, CascadeRecord &cascade, const IRectangle *rect = nullptr)
      : DebuggerFrameWindow(services, 4000, rect, IFrameWindow::defaultStyle, 0, cascade, 77,
                            DebuggerFrameWindow::noMenuId, nullptr) {}
  void setWindowFont(const IFont &font) override { fonts.push_back(font.pointSize()); }
  void saveWindowPlacement() override { ++placementsSaved; }
  void saveToProfile() override { ++profileSaves; }
  std::vector<long> fonts;
  int placementsSaved = 0;
  int profileSaves = 0;
};

// A session control window whose frame is one of the registered windows.
class FramedSessionWindow : public fakes::RecordingSessionWindow {
public:
  // The frame is only pointed at, not owned, so it has to outlive this object. Tests declare the
  // frame first and take the session window back out of the control object before either is
  // destroyed.
  explicit FramedSessionWindow(IWindow *frame) : frame_(frame) {}
  IWindow *frameWindow() override { return frame_; }

private:
  IWindow *frame_;
};

// Builds the parts of the control object by hand in the order they depend on each other. Derived
// fixtures call this SetUp first, because control_ exists only after it.
class Frames : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Done here and again in TearDown, so what one test learned about help does not decide the
    // outcome of the next.
    forgetHelpSupport();
    HelpManager::resetAnswers();
    HelpManager::callLog().clear();
    make({});
    connect();
    // The answers have to be in place before settings are built, since the general settings take
    // their defaults from the engine.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + helpFileAnswer("dbg.hlp") +
                                   "answer dbs_get_debug_engine_platform 0 6\n" +
                                   "answer dbs_get_default_settings 0 0\n"));
    // The settings manager is constructed from a reference to the engine features, so these must
    // exist first.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    fakes::parts().createApplication(*control_);
    // Building the parts may itself call the fakes; the log is emptied so that a test starts from
    // its own calls.
    fakes::calls().clear();
    // Slot 0 is a window of 300 by 200 at (10, 20). Slot n is shifted by n steps, so slot 2 begins
    // at (60, 80) and slot 3 covers (85, 110) to (385, 310).
    cascade.x1 = 10;
    cascade.y1 = 20;
    cascade.x2 = 310;
    cascade.y2 = 220;
    cascade.horizontalStep = 25;
    cascade.verticalStep = 30;
  }
  void TearDown() override {
    forgetHelpSupport();
    ControlTest::TearDown();
  }
  GeneralSettings &general() { return control_->settingsManager->generalSettings(true); }
  static bool enabled(IWindow *w) { return IsWindowEnabled(w->handle()) != FALSE; }
  CascadeRecord cascade;
};

// Running and stopped states act on every button, while enabling or disabling by command id acts
// only on those held in toolBarButtons. The run and halt buttons have their own pointers and
// ignore their ids 3000 and 3001.
TEST_F(Frames, RunningStateReachesHaltButOnlyCommandIdsReachOthers) {
  TestFrame frame(cascade);
  frame.addToolBarButton(2950, 0, 3000, DebuggerFrameWindow::runBitmap, 3001,
                         DebuggerFrameWindow::haltBitmap);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  frame.addToolBarButton(2950, 0, 3003, 26003);
  ASSERT_NE(frame.runButton, nullptr);
  ASSERT_NE(frame.haltButton, nullptr);
  // The bar holds four buttons, but run and halt are kept apart from the vector, which leaves two.
  // Index 1 is therefore the button of command 3003.
  EXPECT_EQ(frame.toolBarButtons.size(), 2u);
  EXPECT_FALSE(enabled(frame.haltButton));
  EXPECT_EQ(frame.toolBar()->buttons().size(), 4u);
  EXPECT_EQ(frame.runButton->bitmapId(), 26100u);
  EXPECT_EQ(frame.toolBarButtons[1]->bitmapId(), 26003u);

  // Running inverts the bar: halt becomes the one button that can be pressed, and run and the
  // ordinary buttons go grey.
  frame.setToolBarRunning(1);
  EXPECT_TRUE(enabled(frame.haltButton));
  EXPECT_FALSE(enabled(frame.runButton));
  for (IToolBarButton *b : frame.toolBarButtons)
    EXPECT_FALSE(enabled(b));

  frame.setToolBarStopped(1);
  EXPECT_FALSE(enabled(frame.haltButton));
  EXPECT_TRUE(enabled(frame.runButton));

  // Neither call finds a button: run stays enabled here, and enabling 3001 below leaves halt
  // disabled. Only the running state may switch this pair, otherwise both could be enabled at
  // once.
  frame.disableToolBarButton(3000);
  frame.disableToolBarButton(3001);
  EXPECT_TRUE(enabled(frame.runButton));
  frame.enableToolBarButton(3001);
  EXPECT_FALSE(enabled(frame.haltButton));
  frame.disableToolBarButton(3003);
  EXPECT_FALSE(enabled(frame.toolBarButtons[1]));
  EXPECT_TRUE(enabled(frame.toolBarButtons[0]));
}

// Both calls take a flag that says whether the enabled states are touched, and both repair the
// layout whatever the flag is. With the flag set, refreshToolBar enables and updateToolBar
// disables, halt included.
TEST_F(Frames, RefreshEnablesAndUpdateDisablesEveryButtonAndBothLayTheBarOutAgain) {
  TestFrame frame(cascade);
  // Called before any button was added, both must return without creating a tool bar.
  frame.refreshToolBar(1);
  frame.updateToolBar(1);
  EXPECT_EQ(frame.toolBar(), nullptr) << "no tool bar: nothing is made";
  frame.addToolBarButton(2950, 0, 3000, DebuggerFrameWindow::runBitmap, 3001,
                         DebuggerFrameWindow::haltBitmap);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  std::vector<IWindow *> all = {frame.runButton, frame.haltButton, frame.toolBarButtons[0]};
  // Reads the states from the windows at the time of the call, in the order run, halt, ordinary
  // button, so one comparison covers all three.
  const auto states = [&all] {
    std::vector<bool> on;
    for (IWindow *w : all)
      on.push_back(enabled(w));
    return on;
  };
  // Starts from all disabled, so that the refresh without the flag can be seen to leave the states
  // alone.
  frame.disableAllToolBarButtons();
  frame.refreshToolBar(0);
  EXPECT_EQ(states(), std::vector<bool>(3, false)) << "without the flag the states stay";
  frame.refreshToolBar(1);
  EXPECT_EQ(states(), std::vector<bool>(3, true));
  frame.updateToolBar(0);
  EXPECT_EQ(states(), std::vector<bool>(3, true));
  frame.updateToolBar(1);
  EXPECT_EQ(states(), std::vector<bool>(3, false));

  // A button out of its place goes back with either; the bar's own strip is
  // laid out again only by the update.
  IToolBarButton *last = frame.toolBarButtons[0];
  // The places are taken while the layout is still correct; they are what the later steps have to
  // restore.
  const IRectangle buttonPlace = last->rect();
  const IRectangle barPlace = frame.toolBar()->rect();
  const IRectangle away(IPoint(200, 5), IPoint(220, 25));
  last->moveSizeTo(away);
  frame.refreshToolBar(0);
  EXPECT_EQ(last->rect(), buttonPlace);
  // Bar and button are both displaced now. The refresh is expected to leave the bar where it was
  // put, and only the update brings both back.
  frame.toolBar()->moveSizeTo(IRectangle(IPoint(0, 100), IPoint(50, 120)));
  last->moveSizeTo(away);
  frame.refreshToolBar(0);
  EXPECT_NE(frame.toolBar()->rect(), barPlace);
  frame.updateToolBar(0);
  EXPECT_EQ(frame.toolBar()->rect(), barPlace);
  EXPECT_EQ(last->rect(), buttonPlace);
}

// Some ids are shown through a second bitmap 100 higher, such as 26014 through 26114, and the rest
// are returned unchanged. The rows include unmapped ids next to mapped ones (26001, 26036) and one
// far outside the range (5), so a mapping by plain range would fail.
TEST_F(Frames, BitmapIds) {
  const std::vector<std::pair<unsigned long, unsigned long>> rows = {
      {26000, 26100}, {26001, 26001}, {26014, 26114}, {26016, 26016},
      {26035, 26135}, {26029, 26029}, {26036, 26036}, {5, 5}};
  for (const auto &[id, expected] : rows)
    EXPECT_EQ(DebuggerFrameWindow::toolBarBitmapId(id), expected) << id;
}

// The bitmaps the windows' tool bars ask for: program views, the session
// control window, the stack, registers and storage windows and the monitors.
// Each loads in its tool-bar form (16 by 16) from every resource library, and
// an id whose buttons load id + 100 holds its pictogram at 32 by 32 as well.
TEST_F(Frames, EveryToolBarBitmapLoadsFromTheResourceLibraries) {
  const unsigned long asked[] = {26000, 26002, 26004, 26006, 26008, 26010, 26011, 26012, 26013,
                                 26014, 26015, 26017, 26020, 26021, 26022, 26023, 26024, 26025,
                                 26026, 26027, 26028, 26030, 26031, 26035, 26136};
  // Folds three checks into one number: 0 if the bitmap does not load, -1 if it is not square,
  // otherwise the length of its side. Comparing with 16 or 32 thus covers all of them.
  const auto edge = [](const IDynamicLinkLibrary &library, unsigned long id) -> long {
    HBITMAP bitmap = LoadBitmapA(library.handle(), MAKEINTRESOURCEA(id));
    if (bitmap == nullptr)
      return 0;
    BITMAP picture{};
    GetObjectA(bitmap, sizeof picture, &picture);
    // LoadBitmapA hands the bitmap to the caller, and this runs for 25 ids in five libraries. The
    // dimensions were already copied into picture, so they can still be read after the delete.
    DeleteObject(bitmap);
    return picture.bmWidth == picture.bmHeight ? picture.bmWidth : -1;
  };
  for (const char *name : {"ORXdrx1", "ORXdrp1", "ORXdrb1", "ORXdrj1", "ORXdrw1"}) {
    const IDynamicLinkLibrary library(name);
    for (unsigned long id : asked) {
      const unsigned long shown = DebuggerFrameWindow::toolBarBitmapId(id);
      EXPECT_EQ(edge(library, shown), 16) << name << " " << shown;
      // Only a mapped id has two pictures to check. For the others id and shown are the same
      // bitmap, which has just been found to be 16 wide.
      if (shown != id) {
        EXPECT_EQ(edge(library, id), 32) << name << " " << id;
      }
    }
  }
}

// The buttons show their bitmaps; the halt button, disabled, every other
// pixel of its bitmap in the face colour.
TEST_F(Frames, ButtonsDrawTheirBitmapsAndADisabledOneGrey) {
  TestFrame frame(cascade);
  // The test reads pixels from the drawn window, so the frame has to be visible before anything is
  // painted.
  frame.show();
  frame.addToolBarButton(2950, 0, 3000, DebuggerFrameWindow::runBitmap, 3001,
                         DebuggerFrameWindow::haltBitmap);
  frame.addToolBarButton(2950, 0, 3002, 26004);
  for (IToolBarButton *button : frame.toolBar()->buttons())
    EXPECT_NE(button->bitmap(), nullptr) << button->bitmapId();
  // UpdateWindow has a pending paint of the frame done at once and the message pump lets the
  // remaining messages through, child windows' paints included. Saving the image earlier could
  // catch buttons not yet drawn.
  UpdateWindow(frame.handle());
  pumpMessages();
  const std::string png = testPath("tool_bar").string() + ".png";
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  // Builds a Python expression that counts the pixels of one colour inside a button; pillow
  // evaluates it with the image as im. Two pixels are cut off each side to keep the button's
  // border out of the count. Python's range leaves out its end, as a RECT leaves out its right and
  // bottom edges.
  const auto count = [&frame](IToolBarButton *button, const char *colour) {
    const RECT r = boxIn(
        frame, *button,
        IRectangle(IPoint(2, 2), IPoint(button->size().width() - 2, button->size().height() - 2)));
    return "sum(1 for x in range(" + std::to_string(r.left) + ", " + std::to_string(r.right) +
           ") for y in range(" + std::to_string(r.top) + ", " + std::to_string(r.bottom) +
           ") if im.getpixel((x, y)) == " + colour + ")";
  };
  const std::vector<std::string> values =
      pillow(png, {count(frame.runButton, "(0, 255, 0)"), count(frame.haltButton, "(255, 0, 0)"),
                   count(frame.toolBarButtons[0], "(0, 0, 128)")});
  ASSERT_EQ(values.size(), 3u);
  EXPECT_GT(std::stol(values[0]), 20) << "run: a green triangle";
  // Halt's red octagon, 16 wide, half of its pixels left.
  EXPECT_GT(std::stol(values[1]), 40);
  // The upper bound is what proves the disabled drawing, since an octagon drawn whole would
  // satisfy the lower bound as well.
  EXPECT_LT(std::stol(values[1]), 90) << "halt drawn disabled";
  EXPECT_GT(std::stol(values[2]), 20) << "step over: its arrow";
  frame.setToolBarRunning(1);
  UpdateWindow(frame.handle());
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const std::vector<std::string> running =
      pillow(png, {count(frame.runButton, "(0, 255, 0)"), count(frame.haltButton, "(255, 0, 0)")});
  ASSERT_EQ(running.size(), 2u);
  // The first image serves as the measure: the same triangle must now have fewer green pixels,
  // whatever their exact number.
  EXPECT_LT(std::stol(running[0]), std::stol(values[0])) << "run drawn disabled";
  // Disabled drawing keeps about half of the pixels, so the whole octagon has about twice as many.
  // The 10 allows for an uneven split: after 60 pixels disabled, more than 110 are expected.
  EXPECT_GT(std::stol(running[1]), 2 * std::stol(values[1]) - 10) << "halt drawn whole";
}

// The second argument of addToolBarButton and the argument of removeToolBar are a style word. With
// toolBarStyleBit set both calls do nothing, so an existing bar survives the removal at style 0x80
// and goes only at style 0.
TEST_F(Frames, AToolBarStyleBuildsAndRemovesNothing) {
  TestFrame frame(cascade);
  frame.addToolBarButton(2950, GeneralSettings::toolBarStyleBit, 3002, 26002);
  EXPECT_EQ(frame.toolBar(), nullptr);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  frame.removeToolBar(GeneralSettings::toolBarStyleBit);
  EXPECT_NE(frame.toolBar(), nullptr);
  frame.removeToolBar(0);
  EXPECT_EQ(frame.toolBar(), nullptr);
  // The frame keeps pointers to its buttons, so removing the bar has to empty the list along with
  // it.
  EXPECT_TRUE(frame.toolBarButtons.empty());
  EXPECT_EQ(frame.runButton, nullptr);
}

TEST_F(Frames, FlyOverHelpWaitsForTheFirstButtonAndSurvivesTheToolBar) {
  TestFrame frame(cascade);
  // There is no button to attach to yet, so only the wish is stored in flyOverHelpWanted. The
  // first addToolBarButton acts on it and creates the handler.
  frame.enableFlyOverHelp(4010);
  EXPECT_EQ(frame.flyOverHandler(), nullptr);
  EXPECT_EQ(frame.flyOverHelpWanted, 1);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  ASSERT_NE(frame.flyOverHandler(), nullptr);
  EXPECT_EQ(frame.flyOverHandler()->flyText(), frame.flyText());
  EXPECT_EQ(frame.flyText()->id(), 4010u);
  // Removing the bar drops the handler but keeps the wish, which is why the next button brings the
  // help back without another enableFlyOverHelp.
  frame.removeToolBar(0);
  EXPECT_EQ(frame.flyOverHandler(), nullptr);
  EXPECT_EQ(frame.flyOverHelpWanted, 1);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  EXPECT_NE(frame.flyOverHandler(), nullptr);
  // Unlike the removal of the bar, this withdraws the wish itself and takes the fly text window
  // away too.
  frame.disableFlyOverHelp(1);
  EXPECT_EQ(frame.flyOverHelpWanted, 0);
  EXPECT_EQ(frame.flyText(), nullptr);
}

TEST_F(Frames, InfoAreaTakesTheLongTextOffsetAndRebuildsFlyOver) {
  TestFrame frame(cascade);
  frame.addToolBarButton(2950, 0, 3002, 26002);
  frame.enableFlyOverHelp(4010);
  // The handler already exists at this point and must end up with the info area's long text
  // offset. For button 3002 the fly text is then string 33002 and the long text string 48002.
  frame.showInfoArea(4020);
  ASSERT_NE(frame.infoArea(), nullptr);
  EXPECT_EQ(frame.infoArea()->stringTableOffset(), 45000u);
  EXPECT_EQ(frame.infoArea()->inactiveText(), "");
  EXPECT_EQ(frame.infoAreaId, 4020u);
  ASSERT_NE(frame.flyOverHandler(), nullptr);
  // Button N's fly text is string N + 30000, its long text N + 45000.
  EXPECT_EQ(frame.flyOverHandler()->flyTextStringTableOffset(), 30000u);
  EXPECT_EQ(frame.flyOverHandler()->longStringTableOffset(), 45000u);
  EXPECT_EQ(frame.flyOverHandler()->initialDelayTime(), 100u);
  EXPECT_EQ(frame.flyOverHandler()->delayTime(), 100u);
  // Fly-over help does not depend on the info area and must outlive it.
  frame.hideInfoArea();
  EXPECT_EQ(frame.infoArea(), nullptr);
  EXPECT_NE(frame.flyOverHandler(), nullptr);
}

TEST_F(Frames, CascadeSlots) {
  // Slots are given out only while this option is on, and it is consulted when a window is built,
  // so it has to be set before the first frame.
  general().setOption04(true);
  std::vector<std::unique_ptr<TestFrame>> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(std::make_unique<TestFrame>(cascade));
    EXPECT_EQ(frames.back()->cascadeSlot(), i);
  }
  EXPECT_EQ(frames[2]->rect().minPoint().x(), 10 + 2 * 25);
  EXPECT_EQ(frames[2]->rect().minPoint().y(), 20 + 2 * 30);
  frames.pop_back(); // slot 2 is free again
  // Slot 3's rectangle is at x1 = 85, y2 = 310.
  struct Row {
    long dx, dy;
    int slot;
  };
  // A window made with a given rectangle gets a slot by nearness of its left and bottom edges, not
  // the lowest free one: slot 2 is free here, yet slot 3 is found. A shift of 19 still counts as
  // in place and 20 does not. Each restored window dies at the end of its pass and releases slot 3
  // for the next row.
  for (const Row &row : {Row{19, 0, 3}, Row{10, -9, 3}, Row{20, 0, -1}, Row{0, 20, -1}}) {
    const IRectangle r(IPoint(85 + row.dx, 110), IPoint(385, 310 + row.dy));
    TestFrame restored(cascade, &r);
    EXPECT_EQ(restored.cascadeSlot(), row.slot) << row.dx << "," << row.dy;
  }
  // Every slot taken: the next window takes slot 15.
  for (int i = 0; i < 14; ++i)
    frames.push_back(std::make_unique<TestFrame>(cascade));
  // Two frames were left and 14 were added, which fills slots 0 to 15. A further window shares the
  // last slot instead of getting -1.
  TestFrame last(cascade);
  EXPECT_EQ(last.cascadeSlot(), 15);
  // With the option off a window has no slot and opens at the record's own position, even though
  // all slots are in use.
  general().setOption04(false);
  TestFrame plain(cascade);
  EXPECT_EQ(plain.cascadeSlot(), -1);
  EXPECT_EQ(plain.rect().minPoint().x(), 10);
}

TEST_F(Frames, SharedCommands) {
  TestFrame frame(cascade);
  // An engine without languages; the test gives the model eleven.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0\n"));
  // Asking for the representations may query the engine for its languages, so the empty answer is
  // loaded first. The reference is to the live list, and entries added through it are what the
  // commands see.
  std::vector<LanguageEntry> &languages =
      control_->engineFeatures()->dataRepresentations(control_->services())->languageList;
  const DataRepTK binding(control_->services());
  for (uint32_t i = 0; i < 11; ++i)
    languages.emplace_back(binding, "L" + std::to_string(i), i, i + 1);
  struct Row {
    unsigned long id;
    int handled;
    std::string call;
  };
  // The handled ids form three ranges, 901 to 911, 926 to 945 and 9501 to 9510; the rows take
  // their ends and the neighbours just outside. A language's index is its id less 901, so 911
  // opens index 10 and needs the eleventh language. Id 945 counts as handled although only one
  // window exists.
  const std::vector<Row> rows = {{926, 1, ""},
                                 {945, 1, ""},
                                 {901, 1, "openDataRepresentationDialog(0,1)"},
                                 {911, 1, "openDataRepresentationDialog(10,1)"},
                                 {9510, 1, "openProductInformation(1)"},
                                 {9501, 1, ""},
                                 {9509, 1, ""},
                                 {900, 0, ""},
                                 {912, 0, ""},
                                 {925, 0, ""},
                                 {946, 0, ""},
                                 {9500, 0, ""},
                                 {9511, 0, ""}};
  for (const Row &row : rows) {
    fakes::calls().clear();
    HelpManager::callLog().clear();
    EXPECT_EQ(frame.handleSharedCommand(row.id), row.handled) << row.id;
    if (!row.call.empty()) {
      EXPECT_TRUE(fakes::called(row.call)) << row.id;
    }
    // The help log entry names the topic and the resource library. Only 9501 to 9509 may produce
    // one; 9510 belongs to the same menu but opens the product information instead.
    const bool helpShown = std::find(HelpManager::callLog().begin(), HelpManager::callLog().end(),
                                     "show " + std::to_string(row.id) + " " +
                                         std::string(control_->resourceLibrary()->name())) !=
                           HelpManager::callLog().end();
    EXPECT_EQ(helpShown, row.id >= 9501 && row.id <= 9509) << row.id;
  }
  // 903 names an existing language, so only the outstanding request can be what keeps the dialog
  // closed.
  control_->requestPending = 1;
  fakes::calls().clear();
  frame.handleSharedCommand(903);
  EXPECT_EQ(fakes::count("openDataRepresentationDialog"), 0u);
  control_->requestPending = 0;
}

TEST_F(Frames, WindowsMenuShowsTheFirstTwentyWithTheirTitleParts) {
  std::vector<std::unique_ptr<TestFrame>> frames;
  // More windows than the menu has ids for: the 20 ids from 926 to 945 take the first windows and
  // the last five are left out, though they stay registered.
  for (int i = 0; i < 25; ++i)
    frames.push_back(std::make_unique<TestFrame>(cascade));
  // The parts are joined as name, " - " and kind, " : " and number. An empty kind and a number of
  // "0" each vanish with their separator.
  frames[0]->setTitleParts("prog.c", "Source", "2");
  frames[1]->setTitleParts("prog.c", "", "3");
  frames[2]->setTitleParts("prog.c", "Listing", "0");
  frames[3]->setTitleParts("Stack");
  EXPECT_EQ(control_->windowList.size(), 25u);
  IPopUpMenu menu(frames[0].get());
  menu.addSubmenu(77, "Windows");
  frames[0]->fillDynamicMenu(menu, 77);
  std::vector<unsigned long> expected;
  for (unsigned long id = 926; id <= 945; ++id)
    expected.push_back(id);
  EXPECT_EQ(menu.itemIds(77), expected);
  EXPECT_EQ(menu.itemText(926), "prog.c - Source : 2");
  EXPECT_EQ(menu.itemText(927), "prog.c : 3");
  EXPECT_EQ(menu.itemText(928), "prog.c - Listing");
  EXPECT_EQ(menu.itemText(929), "Stack");
  EXPECT_TRUE(menu.isItemEnabled(926));
  // 78 is neither this frame's window menu nor its language menu, and the result 0 says that the
  // frame added nothing.
  EXPECT_EQ(frames[0]->fillDynamicMenu(menu, 78), 0);
  frames[0]->clearDynamicMenu(menu, 77);
  EXPECT_TRUE(menu.itemIds(77).empty());
  // Out of the way while the program runs.
  general().setOption01(true);
  // The items are filled in again because their enabled state is decided at that moment. The
  // option set above and a running program together disable them.
  control_->programRunning = 1;
  frames[0]->fillDynamicMenu(menu, 77);
  EXPECT_FALSE(menu.isItemEnabled(930));
  control_->programRunning = 0;
  // Destroying a frame must take it out of the list, or the control object would keep pointers to
  // dead windows.
  frames.clear();
  EXPECT_TRUE(control_->windowList.empty());
}

TEST_F(Frames, TheLanguageMenuListsTheRepresentationLanguages) {
  TestFrame frame(cascade);
  // This makes the frame answer for submenu 78; without it fillDynamicMenu returns 0 for that id.
  frame.languageMenuId = 78;
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_languages 0\n"));
  const DataRepTK binding(control_->services());
  control_->engineFeatures()->dataRepresentations(control_->services())->languageList = {
      {binding, "C", 0, 5}, {binding, "COBOL", 1, 6}};
  IPopUpMenu menu(&frame);
  menu.addSubmenu(78, "Languages");
  // An item the frame did not add. It must stay in front of the languages and still be there after
  // clearDynamicMenu, which removes only the language ids.
  menu.addText(9600, "Mine", 78);
  EXPECT_EQ(frame.fillDynamicMenu(menu, 78), 1);
  EXPECT_EQ(menu.itemIds(78), (std::vector<unsigned long>{9600, 901, 902}));
  EXPECT_EQ(menu.itemText(901), "C...");
  EXPECT_EQ(menu.itemText(902), "COBOL...");
  EXPECT_EQ(frame.clearDynamicMenu(menu, 78), 1);
  EXPECT_EQ(menu.itemIds(78), std::vector<unsigned long>{9600});
  // Chosen: the representation dialog of that language.
  EXPECT_EQ(frame.handleSharedCommand(902), 1);
  EXPECT_TRUE(fakes::called("openDataRepresentationDialog(1,1)"));
  // An item beyond the languages (a menu left from another engine) opens nothing.
  fakes::calls().clear();
  // 903 would be index 2 and the list holds two languages. The command is still reported as
  // handled, because its id lies in the language range.
  EXPECT_EQ(frame.handleSharedCommand(903), 1);
  EXPECT_EQ(fakes::count("openDataRepresentationDialog"), 0u);
}

TEST_F(Frames, HaltDisablesEveryToolBar) {
  // The third frame has no tool bar, so haltProgram also has to get past a window with nothing to
  // disable.
  TestFrame a(cascade), b(cascade), c(cascade);
  a.addToolBarButton(2950, 0, 3000, DebuggerFrameWindow::runBitmap, 3001,
                     DebuggerFrameWindow::haltBitmap);
  b.addToolBarButton(2950, 0, 3002, 26002);
  control_->haltProgram();
  EXPECT_FALSE(enabled(a.runButton));
  EXPECT_FALSE(enabled(b.toolBarButtons[0]));
  EXPECT_TRUE(fakes::called("halt()"));
}

TEST_F(Frames, HelpMenuDropsTheProductItemsUnlessThePrefixAsksForThem) {
  // buildHelpMenu changes nothing unless HTML help is available, so this must be set before it is
  // called. SetUp resets the answers, which keeps them from reaching other tests.
  HelpManager::setHtmlHelp(true);
  HelpManager::setPageMissing(9502, true);
  TestFrame frame(cascade);
  HMENU handle = CreatePopupMenu();
  ISubmenu menu(handle, control_->resourceLibrary());
  menu.addSubmenu(80, "Help");
  frame.buildHelpMenu(menu, 80);
  // Without an argument itemIds lists the top level, where the submenu stays the only entry: the
  // help items went inside it.
  EXPECT_EQ(menu.itemIds().size(), 1u);
  // The prefix of the tests' common library is not "ZJV".
  EXPECT_FALSE(menu.hasItem(9505));
  EXPECT_FALSE(menu.hasItem(9508));
  EXPECT_FALSE(menu.hasItem(9502));
  EXPECT_TRUE(menu.hasItem(9501));
  EXPECT_TRUE(menu.hasItem(9510));
  // The test created the menu handle and destroys it itself, after the last look through the
  // wrapper.
  DestroyMenu(handle);
}

TEST_F(Frames, TheZjvPrefixKeepsTheProductItemsThatHaveAPage) {
  HelpManager::setHtmlHelp(true);
  HelpManager::setPageMissing(9508, true);
  struct Row {
    const char *prefix;
    bool keeps9505;
  };
  // The prefix is compared as a whole and without regard to case: "zjv" matches, while "ZJVX" does
  // not although it begins the same way.
  for (const Row row : {Row{"ZJV", true}, Row{"zjv", true}, Row{"ZJVX", false}}) {
    orx_set_filename_prefix(row.prefix);
    TestFrame frame(cascade);
    HMENU handle = CreatePopupMenu();
    ISubmenu menu(handle, control_->resourceLibrary());
    menu.addSubmenu(80, "Help");
    frame.buildHelpMenu(menu, 80);
    EXPECT_EQ(menu.hasItem(9505), row.keeps9505) << row.prefix;
    // Kept only where its page exists.
    EXPECT_FALSE(menu.hasItem(9508)) << row.prefix;
    EXPECT_TRUE(menu.hasItem(9501)) << row.prefix;
    DestroyMenu(handle);
  }
  // The prefix is held outside the fixture and would otherwise stay at "ZJVX" for the tests that
  // follow.
  orx_set_filename_prefix(nullptr);
}

// HTML help is not switched on here, so buildHelpMenu must leave the submenu exactly as the test
// made it.
TEST_F(Frames, WithoutHtmlHelpTheMenuStays) {
  TestFrame frame(cascade);
  IPopUpMenu menu(&frame);
  menu.addSubmenu(80, "Help");
  menu.addText(9600, "Mine", 80);
  frame.buildHelpMenu(menu, 80);
  EXPECT_EQ(menu.itemIds(80), std::vector<unsigned long>{9600});
}

// Plays the user in modal dialogs. Each dialog takes the next reply, a button number and a text,
// and leaves its own opening text in shown. There must be a reply for every dialog that opens,
// since run takes the front element without looking whether there is one.
struct FontScript {
  std::vector<std::pair<int, std::string>> replies;
  std::vector<std::string> shown;
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<FontScript *>(context);
    self->shown.push_back(info->text);
    // A copy, because erasing the element below would invalidate a reference to it.
    const auto reply = self->replies.front();
    self->replies.erase(self->replies.begin());
    OrxSetModalText(reply.second.c_str());
    return reply.first;
  }
};

TEST_F(Frames, AFontAbove72PointsBeepsAndReopens) {
  TestFrame frame(cascade);
  FontScript script;
  // The texts are tab separated, with the font name first and the point size second. 73 is just
  // above the limit and 72 just on it, so the first reply is refused and the second accepted.
  script.replies = {{1, "Courier\t73\t0\t0\t0\t0\t0"}, {1, "Courier\t72\t0\t0\t0\t0\t0"}};
  OrxSetModalScript(FontScript::run, &script);
  IFont font("Courier", 10);
  const DWORD beeps = OrxMessageBeepCount();
  frame.chooseFont(&frame, font, 0, 0);
  EXPECT_EQ(script.shown.size(), 2u);
  // The second dialog opens with the refused choice, not with the font that was in force before.
  EXPECT_EQ(script.shown[1].rfind("Courier\t73", 0), 0u) << script.shown[1];
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // Only the accepted size reaches the window; 73 was never passed on.
  EXPECT_EQ(frame.fonts, std::vector<long>{72});
  EXPECT_EQ(font.pointSize(), 72);

  // Cancelled after a refusal: nothing changes.
  script.replies = {{1, "Courier\t80\t0\t0\t0\t0\t0"}, {2, ""}};
  frame.chooseFont(&frame, font, 1, 0);
  EXPECT_EQ(font.pointSize(), 72);
  EXPECT_EQ(frame.fonts.size(), 1u);
  EXPECT_FALSE(fakes::called("setFontForAllWindows(80)"));

  // For all windows: the Application and the settings take it.
  script.replies = {{1, "Courier\t12\t0\t0\t0\t0\t0"}};
  // With the third argument set the font goes to the control object instead of this frame, so the
  // frame's own list does not grow. No session window is set here that could pass it on.
  frame.chooseFont(&frame, font, 1, 0);
  EXPECT_TRUE(fakes::called("setFontForAllWindows(12)"));
  EXPECT_EQ(frame.fonts.size(), 1u);
  // The script is a local object, so the callback has to be withdrawn before it goes out of scope.
  OrxSetModalScript(nullptr, nullptr);
}

} // namespace

TEST_F(Frames, TheSessionWindowTakesTheFontOfAllWindows) {
  TestFrame session(cascade), other(cascade);
  FramedSessionWindow sessionWindow(&session);
  control_->setSessionWindow(&sessionWindow);
  control_->setFontForAllWindows(IFont("Courier", 14));
  EXPECT_EQ(session.fonts, std::vector<long>{14});
  // Other windows get it through their processes, not the window list.
  EXPECT_TRUE(other.fonts.empty());
  EXPECT_TRUE(fakes::called("setFontForAllWindows(14)"));
  EXPECT_EQ(general().containerFont.pointSize(), 14);
  // Both windows are locals; the control object must let go of them before they are destroyed.
  control_->setSessionWindow(nullptr);
}

TEST_F(Frames, SavingAllPlacementsTellsTheUserOnce) {
  TestFrame session(cascade), other(cascade);
  FramedSessionWindow sessionWindow(&session);
  control_->setSessionWindow(&sessionWindow);
  // The control object saves the session window's frame directly and leaves the rest to the
  // application's saveAllPositions. The frame passed in is therefore not saved by this call.
  control_->saveAllWindowPlacements(&other);
  EXPECT_EQ(session.placementsSaved, 1);
  EXPECT_EQ(other.placementsSaved, 0);
  EXPECT_TRUE(fakes::called("saveAllPositions()"));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::string(shown[0].text), resourceText(15107));
  // Guards the comparison above, which would also hold if both texts were empty.
  EXPECT_NE(std::string(shown[0].text), "");
  control_->setSessionWindow(nullptr);
}

TEST_F(Frames, TheSessionProfileRecordCarriesTheWindowsRestoreRectangle) {
  TestFrame session(cascade);
  const IRectangle placed(IPoint(100, 50), IPoint(500, 350));
  session.moveSizeTo(placed);
  FramedSessionWindow sessionWindow(&session);
  control_->setSessionWindow(&sessionWindow);
  struct Row {
    bool minimized;
  };
  // The same window is used for both rows, normal first and then minimized. The second pass shows
  // that the stored rectangle is the one the window restores to, not that of its minimized state.
  for (const Row row : {Row{false}, Row{true}}) {
    if (row.minimized)
      session.minimize();
    ProfileManager profile(control_->services());
    control_->saveSessionWindowProfile(profile);
    EXPECT_EQ(general().sessionRect, placed) << row.minimized;
    ASSERT_EQ(profile.recordCount(), 1u);
    const auto &[code, record] = *profile.records().begin();
    EXPECT_EQ(code, PROFREC_SESSION_WINDOW);
    // Casting to a reference throws if the record is of another type, so a wrong record fails here
    // instead of being read wrongly.
    const auto &held = dynamic_cast<const SessionProfileRecord &>(*record);
    EXPECT_EQ(held.windowSettings().sessionRect, placed);
    // The body is the general settings block, read back field for field.
    const auto file = testPath("session_record");
    {
      // The inner block closes the stream, so the whole body is in the file before it is compared
      // and read back.
      ProfileOutputStream out(file.string());
      record->writeBody(out);
    }
    EXPECT_EQ(fileBytes(file), writtenBytes(general(), testPath("general_block")));
    SessionProfileRecord back;
    {
      ProfileInputStream in(file.string());
      back.readBody(in);
      EXPECT_FALSE(in.fail());
    }
    EXPECT_EQ(back.windowSettings().sessionRect, placed);
  }
  control_->setSessionWindow(nullptr);
  // Without a session window there is no rectangle to store, and no empty record may appear in its
  // place.
  ProfileManager none(control_->services());
  control_->saveSessionWindowProfile(none);
  EXPECT_EQ(none.recordCount(), 0u);
}

namespace {

// The current process's profile file, as the close and the end of the
// process write it.
class CurrentProfile : public Frames {
protected:
  void SetUp() override {
    Frames::SetUp();
    directory_ = testPath("current_profile");
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    // The trailing slash is needed because the name is appended directly: directory, then "PROG"
    // as the engine answers, then the suffix.
    control_->profileDirectory_ = directory_.string() + "/";
    control_->profileFileSuffix = ".@wb";
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"PROG\"\n"
                                   "answer dbs_get_process_id 0 0\n"));
  }
  void TearDown() override {
    Frames::TearDown();
    std::filesystem::remove_all(directory_);
  }
  // The record codes of the written file, after its six header bytes.
  std::vector<uint32_t> writtenCodes(size_t bodySize) const {
    const auto bytes = fileBytes(directory_ / "PROG.@wb");
    std::vector<uint32_t> codes;
    // Steps from record to record, each being a four-byte code, lowest byte first, and a body.
    // With bodies of 100 bytes the codes would lie at 6 and 110. This only works if all records
    // have the given body size, as session window records do.
    for (size_t at = 6; at + 4 <= bytes.size(); at += 4 + bodySize)
      codes.push_back(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    return codes;
  }
  std::filesystem::path directory_;
};

TEST_F(CurrentProfile, TheCloseAndTheProcessEndHandInTheSessionWindowsRecord) {
  // Measured from a written block, so the step through the file follows the stored form of the
  // settings.
  const size_t body = writtenBytes(general(), testPath("general_block")).size();
  struct Row {
    bool closing;
    uint32_t mask;
    bool sessionRecord;
  };
  // Without a close the content mask decides whether the session window's record is written; on a
  // close it is written under either mask.
  const Row rows[] = {
      {false, ProcessSettings::sessionWindow, true},
      {false, ProcessSettings::stackWindows, false},
      // The close keeps the record whatever the settings say.
      {true, ProcessSettings::stackWindows, true},
      {true, ProcessSettings::sessionWindow, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.closing) + " " + std::to_string(row.mask));
    // The file of the previous row would otherwise satisfy, or spoil, the check for this one.
    std::filesystem::remove(directory_ / "PROG.@wb");
    TestFrame session(cascade);
    session.moveSizeTo(IRectangle(IPoint(100, 50), IPoint(500, 350)));
    TestFrame other(cascade);
    FramedSessionWindow sessionWindow(&session);
    control_->setSessionWindow(&sessionWindow);
    ProcessSettings &process = control_->settingsManager->processSettings(true);
    process.componentsFlag = 1;
    process.contentMask = row.mask;
    TestProcess current(control_->services());
    // The profile is that of the current process, so one must be registered during the write. It
    // is a local and is removed again before the pass ends.
    control_->application()->addProcess(&current);
    control_->writeCurrentProfile(row.closing);
    control_->application()->removeProcess(&current);
    control_->setSessionWindow(nullptr);
    // Only a close asks the registered frames to save themselves. TestFrame merely counts the
    // request and adds no record, which is why the file holds just the session window's code.
    EXPECT_EQ(session.profileSaves, row.closing ? 1 : 0);
    EXPECT_EQ(other.profileSaves, row.closing ? 1 : 0);
    // Whatever was handed in for the write is no longer held by the process afterwards.
    EXPECT_EQ(current.recordCount(), 0u);
    if (row.sessionRecord) {
      EXPECT_EQ(writtenCodes(body), std::vector<uint32_t>{PROFREC_SESSION_WINDOW});
      EXPECT_EQ(general().sessionRect, IRectangle(IPoint(100, 50), IPoint(500, 350)));
    } else {
      // Nothing held leaves no file behind.
      EXPECT_FALSE(std::filesystem::exists(directory_ / "PROG.@wb"));
    }
  }
}

// With no process registered there is no profile to write to, whether or not this is a close.
TEST_F(CurrentProfile, WithoutAProcessNothingIsWritten) {
  for (const bool closing : {false, true}) {
    control_->writeCurrentProfile(closing);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "PROG.@wb"));
  }
}

} // namespace

// A frame asks the services it is made with, not the control object, for
// its window list, its menus and its shared commands.
TEST_F(Frames, AFrameAsksTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  const size_t listed = control_->windowList.size();
  {
    // The inner block ends the frame's life while services still exists, so its unregistering can
    // be checked afterwards.
    TestFrame frame(services, cascade);
    EXPECT_EQ(control_->windowList.size(), listed);
    HMENU handle = CreatePopupMenu();
    ISubmenu menu(handle, nullptr);
    EXPECT_EQ(frame.fillDynamicMenu(menu, 77), 1);
    EXPECT_EQ(frame.clearDynamicMenu(menu, 77), 1);
    DestroyMenu(handle);
    // Ids become indexes before the services are asked: 928 less 926 and 903 less 901 both give 2.
    // The frame passes the index on without checking that such a window or language exists.
    EXPECT_EQ(frame.handleSharedCommand(928), 1);
    EXPECT_EQ(frame.handleSharedCommand(903), 1);
    EXPECT_EQ(frame.handleSharedCommand(9510), 1);
    EXPECT_EQ(services.calls(),
              (std::vector<std::string>{"registerWindow()", "addWindowMenuItems(77)",
                                        "removeWindowMenuItems(77)", "activateWindowByIndex(2)",
                                        "chooseLanguage(2)", "openProductInformation(1)"}));
    // Leaves only what the destructor does in the log.
    services.clearCalls();
  }
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"unregisterWindow()"}));
}
