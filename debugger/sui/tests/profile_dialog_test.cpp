// The profile dialog: the kinds of record the engine can keep, the mask and
// flag stored only on OK, and the defaults and reset buttons.
#include "dialog_fixture.hpp"
#include "dialogs/profile_dialog.hpp"
#include "services/error_reporting.hpp"
#include "settings/engine_option_settings.hpp"

#include <icnrobj.hpp>
#include <icontrol.hpp>
#include <iwindow_dump.hpp>

#include <sstream>

#include <map>
#include <string>
#include <vector>

namespace {

// Drives the profile dialog as a user would and checks which record kinds it lists and what it
// writes to the process settings. Each test sets the engine's capability words and the stored mask
// and flag, then calls run(), which installs a modal driver, opens the dialog and sends Cancel
// once the test's own commands are done. Widget state has to be copied out inside the driver,
// while the dialog exists; the stored settings are compared after run() returns. The five bits set
// here add five kinds to the four listed without them.
const std::map<std::string, uint32_t> kEveryWindow = {
    {"cms_fct_windows_options", (1u << 23) | (1u << 28) | (1u << 29) | (1u << 30)},
    {"cms_fct_general_functions", 1u << 20}};

class Profile : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
  }
  // Looked up on each call instead of being kept, so an assertion made after OK reads what the
  // settings manager holds at that moment.
  ProcessSettings &stored() { return control_->settingsManager->processSettings(true); }
  // Runs the dialog with DRIVE inside; Cancel ends it unless DRIVE did.
  void run(const std::function<void(ProfileDialog &, HWND)> &drive) {
    // The driver sends Cancel even when the test has already pressed OK. The tests rely on that
    // late Cancel leaving the stored values alone.
    modal::driver() = [&](HWND window) {
      drive(modal::dialogOf<ProfileDialog>(window), window);
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(manager_->openProfileDialog(control_.get()), 1);
    // A depth of zero shows that the dialog was taken off the manager's stack, whichever button
    // ended it.
    EXPECT_EQ(manager_->stackDepth(), 0u);
  }
  static std::vector<std::string> texts(ProfileDialog &d) {
    std::vector<std::string> shown;
    for (IContainerObject *object : d.list().rows())
      shown.push_back(object->iconText());
    return shown;
  }
  static std::vector<std::string> resourceTexts(const std::vector<int> &ids) {
    std::vector<std::string> list;
    for (const int id : ids)
      list.push_back(resourceText(id));
    return list;
  }
};

TEST_F(Profile, ListsOnlyTheKindsTheEngineHas) {
  struct Case {
    std::map<std::string, uint32_t> words;
    std::vector<int> ids;
  };
  const std::vector<Case> cases = {
      {{}, {16333, 16334, 16336, 16340}},
      {kEveryWindow, {16333, 16334, 16336, 16337, 16338, 16339, 16340, 16342, 16343}},
      {{{"cms_fct_windows_options", 1u << 29}}, {16333, 16334, 16336, 16338, 16340}},
  };
  for (const Case &c : cases) {
    // SetUp has already loaded the plain capability words, so each case replaces them before its
    // dialog opens. Bit 29 alone adds just 16338 to the four basic kinds.
    engine(capabilityWords(c.words));
    std::vector<std::string> shown;
    run([&](ProfileDialog &d, HWND) { shown = texts(d); });
    EXPECT_EQ(shown, resourceTexts(c.ids));
  }
}

TEST_F(Profile, OkWithNothingChosenKeepsOnlyTheSessionWindowsRecord) {
  stored().contentMask = 0xEA;
  stored().componentsFlag = 1;
  // Starts at the opposite of the expected value, so the test fails if the driver never runs.
  bool startedChecked = false;
  size_t startedSelected = 0;
  run([&](ProfileDialog &d, HWND window) {
    startedChecked = d.componentsCheckBox().isSelected();
    for (IContainerObject *object : d.list().rows()) {
      startedSelected += d.list().isSelected(object) ? 1 : 0;
      d.list().setSelected(object, false);
    }
    d.componentsCheckBox().select(false);
    modal::command(window, 16010);
  });
  EXPECT_TRUE(startedChecked);
  EXPECT_EQ(startedSelected, 4u);
  // 0xEA is 0x80 + 0x40 + 0x20 + 0x08 + 0x02. With every row deselected, OK drops all of these but
  // 0x02, which is stored without being chosen.
  EXPECT_EQ(stored().contentMask, 0x02u);
  EXPECT_EQ(stored().componentsFlag, 0);

  // The box alone checked: still only the session window's record.
  run([&](ProfileDialog &d, HWND window) {
    d.componentsCheckBox().select(true);
    modal::command(window, 16010);
  });
  EXPECT_EQ(stored().contentMask, 0x02u);
  EXPECT_EQ(stored().componentsFlag, 1);
}

TEST_F(Profile, TheCommandLogItemSetsItsBit) {
  engine(capabilityWords(kEveryWindow));
  stored().contentMask = 0x02;
  run([&](ProfileDialog &d, HWND window) {
    // Inside a lambda a failed ASSERT returns from the lambda only, so run() still sends its
    // Cancel and the dialog ends.
    ASSERT_NE(d.item(7), nullptr);
    EXPECT_EQ(d.item(7)->iconText(), resourceText(16342));
    d.list().setSelected(d.item(7));
    modal::command(window, 16010);
  });
  // The opening 0x02 is kept and the chosen row adds 0x100, giving 0x102.
  EXPECT_EQ(stored().contentMask, 0x102u);
}

TEST_F(Profile, DefaultsThenCancelChangeNothing) {
  stored().contentMask = 0x22;
  stored().componentsFlag = 0;
  std::vector<bool> afterDefaults;
  run([&](ProfileDialog &d, HWND window) {
    // Defaults changes the selection in the list only. The rows are read before Cancel, and the
    // stored 0x22 has to survive both commands.
    modal::command(window, 16005);
    for (IContainerObject *object : d.list().rows())
      afterDefaults.push_back(d.list().isSelected(object));
    modal::command(window, 2);
  });
  // The defaults (0xEA) choose all four items the engine has.
  EXPECT_EQ(afterDefaults, std::vector<bool>(4, true));
  EXPECT_EQ(stored().contentMask, 0x22u);
  EXPECT_EQ(stored().componentsFlag, 0);
}

TEST_F(Profile, ResetBringsBackTheItemsButLeavesACheckedBox) {
  // 0x42 is 0x40 + 0x02. Of the four rows this engine offers only the first is selected by it, so
  // Reset must give one true and three false.
  stored().contentMask = 0x42;
  stored().componentsFlag = 0;
  std::vector<bool> afterReset;
  bool checked = false;
  run([&](ProfileDialog &d, HWND window) {
    EXPECT_FALSE(d.componentsCheckBox().isSelected());
    // The box and all rows are moved away from their opening state first, so that Reset has
    // something to undo; it restores the rows but not the box.
    d.componentsCheckBox().select(true);
    for (IContainerObject *object : d.list().rows())
      d.list().setSelected(object, true);
    modal::command(window, 16013);
    for (IContainerObject *object : d.list().rows())
      afterReset.push_back(d.list().isSelected(object));
    checked = d.componentsCheckBox().isSelected();
  });
  EXPECT_EQ(afterReset, (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(checked);
  EXPECT_EQ(stored().contentMask, 0x42u);
}

TEST_F(Profile, WithGeneralBit30TheBoxStartsOffAndTheFlagStaysOff) {
  engine(capabilityWords({{"cms_fct_general_functions", 1u << 30}}));
  stored().componentsFlag = 1;
  bool startedChecked = true;
  run([&](ProfileDialog &d, HWND window) {
    startedChecked = d.componentsCheckBox().isSelected();
    d.componentsCheckBox().select(true);
    modal::command(window, 16010);
  });
  EXPECT_FALSE(startedChecked);
  // The raw field still reads 1 while componentSettings() answers 0, so code that wants the
  // effective value has to ask the method.
  EXPECT_EQ(stored().componentsFlag, 1);
  EXPECT_EQ(stored().componentSettings(), 0);
}

TEST_F(Profile, ClosingWhileARequestIsOutstandingBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  bool closed = true;
  run([&](ProfileDialog &d, HWND) {
    control_->requestPending = 1;
    closed = d.close();
    // Cleared before run() sends its Cancel, so that the dialog is then ended with no request
    // outstanding.
    control_->requestPending = 0;
  });
  EXPECT_FALSE(closed);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(Profile, TheDumpShowsTheItemsTheBoxAndTheButtonRow) {
  stored().contentMask = 0x0A;
  stored().componentsFlag = 1;
  std::string dump;
  run([&](ProfileDialog &, HWND window) { dump = OrxDumpWindowTree(window, true); });
  std::vector<std::string> items;
  std::vector<unsigned long> buttons;
  std::string listLine, boxLine, groupLine;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const size_t item = line.find("item \"");
    if (item != std::string::npos)
      items.push_back(line.substr(item + 6, line.rfind('"') - item - 6));
    if (line.find("PushButton id=") != std::string::npos)
      buttons.push_back(std::stoul(line.substr(line.find("id=") + 3)));
    // The blank after each number stops a longer id that begins with the same digits from
    // matching.
    for (auto [id, into] : {std::pair{"id=16332 ", &listLine}, std::pair{"id=16341 ", &boxLine},
                            std::pair{"id=16331 ", &groupLine}})
      if (line.find(id) != std::string::npos)
        *into = line;
  }
  EXPECT_EQ(items, resourceTexts({16333, 16334, 16336, 16340})) << dump;
  // Compares order as well as content: the buttons must appear in the dump in this sequence.
  EXPECT_EQ(buttons, (std::vector<unsigned long>{16010, 16013, 16005, 2, 16007})) << dump;
  EXPECT_NE(boxLine.find("checked=1"), std::string::npos) << dump;
  EXPECT_NE(boxLine.find(resourceText(16341)), std::string::npos) << dump;
  EXPECT_NE(groupLine.find(resourceText(16331)), std::string::npos) << dump;
  EXPECT_FALSE(listLine.empty()) << dump;
}

} // namespace
