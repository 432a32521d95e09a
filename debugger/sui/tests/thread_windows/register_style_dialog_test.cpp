// The register display-style dialog run modally from a registers window:
// what OK reports, the refusal of an empty selection, reset and defaults,
// and what the window then sends.
#include "registers_fixture.hpp"

#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "registers/register_style_dialog.hpp"

#include <icontrol.hpp>
#include <iwindow_dump.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts each test with a registers window showing groups 11 and 12, over which the dialog is
// opened with a driver running inside its modal loop.
class StyleDialog : public RegistersTest {
protected:
  // The base SetUp has to come first because it provides the control object. The dialog manager is
  // built from that object's services and must exist before a test opens a dialog.
  void SetUp() override {
    RegistersTest::SetUp();
    control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
    modal::start();
    window_ = reply({{1, 11, added}, {2, 12, added}});
    ASSERT_NE(window_, nullptr);
  }
  // Goes in reverse: the modal script is taken off first, and the manager goes while the control
  // object whose services it was given still exists.
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    control_->dialogManager_.reset();
    RegistersTest::TearDown();
  }
  // Opens the dialog over the window, runs DRIVE inside it and leaves the
  // dialog on top; answers it.
  RegisterStyleDialog &open(std::function<void(RegisterStyleDialog &, HWND)> drive) {
    // DRIVE is copied into the driver, which is stored beyond this statement. The 2 it returns
    // answers the loop if DRIVE has not done so; after a successful OK the earlier answer stands
    // and the result is 16010.
    modal::driver() = [drive](HWND window) {
      drive(modal::dialogOf<RegisterStyleDialog>(window), window);
      return 2;
    };
    EXPECT_EQ(control_->dialogManager()->openRegisterDisplayStyleDialog(IWindow::desktopWindow(),
                                                                        *window_),
              1);
    // The dialog is still on the manager's stack after its loop ended, so its result can be read.
    // The caller pops it, and the returned reference is invalid from then on.
    auto *dialog = dynamic_cast<RegisterStyleDialog *>(control_->dialogManager()->topDialog());
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  RegistersWindow *window_ = nullptr;
};

TEST_F(StyleDialog, OkWithoutChangesAndWithOnlyTheCheckBoxesChangedReportsNoChange) {
  // Round 0 changes nothing, round 1 flips the titles box and round 2 the keep-split box, each in
  // a newly opened dialog.
  for (const int flip : {0, 1, 2}) {
    SCOPED_TRACE(flip);
    RegisterStyleDialog &dialog = open([flip](RegisterStyleDialog &d, HWND w) {
      if (flip == 1)
        d.titlesBox().select(!d.titlesBox().isSelected());
      if (flip == 2)
        d.keepSplitBox().select(!d.keepSplitBox().isSelected());
      modal::command(w, 16010);
    });
    EXPECT_EQ(dialog.result(), 16010u);
    // OK was accepted, yet neither check box counts as a change; changed() stays 0 because the
    // group selection is the same.
    EXPECT_EQ(dialog.changed(), 0);
    // Popped in every round, so that the next open finds its own dialog on top.
    control_->dialogManager()->popDialog();
  }
  // The groups shown: ordinals 0 and 1 selected, 2 not.
  const RegisterDisplayStyle &style = registerDisplayStyle();
  // The selection is indexed by position in the list and not by group id: positions 0, 1 and 2
  // stand for groups 11, 12 and 13.
  EXPECT_EQ(style.groupCount, 3u);
  EXPECT_EQ(style.selected[0], 1u);
  EXPECT_EQ(style.selected[1], 1u);
  EXPECT_EQ(style.selected[2], 0u);
}

TEST_F(StyleDialog, EveryGroupDeselectedKeepsTheDialogOpenWithTheMessage) {
  const std::size_t shown = boxes().size();
  bool stillOpen = false;
  RegisterStyleDialog &dialog = open([&](RegisterStyleDialog &d, HWND w) {
    for (IContainerObject *row : d.groupList().rows())
      d.groupList().setSelected(row, false);
    // With no group selected OK shows the message and returns with the dialog open. groupEntered
    // is refused in the same way, so two message boxes are expected.
    modal::command(w, 16010);
    d.groupEntered();
    // Has to be read inside the loop, since the driver's return ends it. The result of 2 below is
    // that return value, as OK was refused.
    stillOpen = IsWindowVisible(w) != 0;
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dialog.result(), 2u);
  ASSERT_EQ(boxes().size(), shown + 2);
  EXPECT_STREQ(boxes()[shown].caption, "Register display style");
  EXPECT_STREQ(boxes()[shown].text, "Select at least one register group.");
  // Nothing was written.
  EXPECT_EQ(registerDisplayStyle().selected[0], 1u);
  control_->dialogManager()->popDialog();
}

TEST_F(StyleDialog, ResetBringsBackTheOpeningStateAndDefaultsThenCancelChangeNothing) {
  RegisterStyleDialog &dialog = open([](RegisterStyleDialog &d, HWND w) {
    auto &list = d.groupList();
    list.setSelected(list.rows()[0], false);
    list.setSelected(list.rows()[2], true);
    d.directionB().select();
    d.titlesBox().select(false);
    // 16013 is reset. It must undo all four edits above: two group selections, the direction and
    // the titles box.
    modal::command(w, 16013);
    EXPECT_TRUE(list.isSelected(list.rows()[0]));
    EXPECT_FALSE(list.isSelected(list.rows()[2]));
    EXPECT_TRUE(d.directionA().isSelected());
    EXPECT_TRUE(d.titlesBox().isSelected());
    // The defaults: groups 11 and 12, titles and keep split on.
    list.setSelected(list.rows()[1], false);
    // 16005 sets the defaults. Group 12 was deselected just before, so its return shows that the
    // command worked.
    modal::command(w, 16005);
    EXPECT_TRUE(list.isSelected(list.rows()[1]));
    EXPECT_TRUE(d.keepSplitBox().isSelected());
    modal::command(w, 2);
  });
  EXPECT_EQ(dialog.result(), 2u);
  control_->dialogManager()->popDialog();
  EXPECT_EQ(callCount("dba_registers_close2"), 0u);
}

TEST_F(StyleDialog, OnlyTheTitlesChangedSendsNothingButTakesTheTitles) {
  modal::driver() = [](HWND w) {
    auto &d = modal::dialogOf<RegisterStyleDialog>(w);
    d.titlesBox().select(false);
    modal::command(w, 16010);
    return 2;
  };
  // The command opens the dialog itself, so the driver is set directly instead of through open().
  // The window also pops the dialog, which is why the stack is empty at the end.
  window_->handleCommand(6202);
  EXPECT_EQ(callCount("dba_registers_close2"), 0u);
  EXPECT_EQ(callCount("dba_registers_open2"), 0u);
  EXPECT_EQ(window_->showsColumnTitles(), 0);
  EXPECT_EQ(settings().showColumnTitles(), 0);
  EXPECT_FALSE(containerOf(*window_, 11)->columnTitlesShown());
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
}

TEST_F(StyleDialog, ANewSelectionClosesTheShownGroupsAndOpensTheChosenInDetailsOrder) {
  // One scripted reply for each of the four expected requests: two groups to close and two to
  // open.
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_close2\ncall dba_registers_close2\n"
                                 "call dba_registers_open2\ncall dba_registers_open2\n"));
  std::vector<int> finished;
  // Runs at every reply. It notes whether the whole request counts as finished and then reports an
  // empty change list; the flags 0, 0, 0, 1 show that the end is marked at the last of the four
  // replies.
  fakes::settings().onProcessReply = [&] {
    finished.push_back(thread_->registerHook()->requestFinished);
    EXPECT_TRUE(tkfake::loadScript(walk({})));
    process_->registersChanged();
  };
  modal::driver() = [](HWND w) {
    auto &d = modal::dialogOf<RegisterStyleDialog>(w);
    auto &list = d.groupList();
    // Group 11 stays selected, 12 is dropped and 13 is added.
    list.setSelected(list.rows()[0], true);
    list.setSelected(list.rows()[1], false);
    list.setSelected(list.rows()[2], true);
    modal::command(w, 16010);
    return 2;
  };
  window_->handleCommand(6202);
  std::vector<std::string> sent;
  for (const std::string &line : tkfake::calls())
    if (line.rfind("dba_registers_", 0) == 0)
      sent.push_back(line);
  // Both shown groups are closed before any is opened, so group 11 is closed and reopened although
  // it was selected all along.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "dba_registers_close2(handle=0, token=79, thread=1, group=11)",
                      "dba_registers_close2(handle=0, token=79, thread=1, group=12)",
                      "dba_registers_open2(handle=0, token=78, thread=1, group=11, flag=0)",
                      "dba_registers_open2(handle=0, token=78, thread=1, group=13, flag=0)"}));
  EXPECT_EQ(finished, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(settings().groupCount, 2u);
  EXPECT_EQ(settings().groupId[0], 11u);
  EXPECT_EQ(settings().groupId[1], 13u);
  // The two chosen groups share the window evenly, 100 / 2 = 50 each.
  EXPECT_EQ(settings().groupShare[0], 50u);
  EXPECT_EQ(settings().groupShare[1], 50u);
}

} // namespace

namespace {

TEST_F(StyleDialog, TheListShowsTheGroupNames) {
  std::string dump;
  // The dump is taken inside the driver, while the dialog's window is up.
  open([&](RegisterStyleDialog &, HWND w) { dump = OrxDumpWindowTree(w, true); });
  control_->dialogManager()->popDialog();
  std::vector<std::string> items;
  std::istringstream lines(dump);
  // Takes what stands between the opening quote and the last quote of the line. For a line that is
  // just item "Status", the name starts at 6 and the last quote is at 12, giving 12 - 0 - 6 = 6
  // characters.
  for (std::string line; std::getline(lines, line);)
    if (const size_t item = line.find("item \""); item != std::string::npos)
      items.push_back(line.substr(item + 6, line.rfind('"') - item - 6));
  EXPECT_EQ(items, (std::vector<std::string>{"General", "Status", "Segment"})) << dump;
}

} // namespace
