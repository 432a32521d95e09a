// The modules dialog and the entry selection dialog on the fake toolkit:
// what they list and what the entry selection answers.
#include "dialogs/dialog_manager.hpp"
#include "dialogs/entry_selection_dialog.hpp"
#include "dialogs/list_choice_dialog.hpp"
#include "dialogs/modules_dialog.hpp"
#include "modal_driver.hpp"
#include "model/program_view_fixture.hpp"
#include "recording_session_services.hpp"

#include <map>
#include <string>
#include <vector>

namespace {

// Runs the modules dialog and the entry selection dialog against scripted toolkit answers and
// compares the listed lines, the title and the final choice. Each test installs a driver that
// reads the open dialog and then presses a button, and the dialog's constructor returns only after
// that. What the driver sees is therefore copied into local variables and checked afterwards.
// Setup clears message boxes and recorded calls last, and teardown removes the modal script before
// the base fixture goes down.
class ListDialogs : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({"LINE 1"}, 0, 40);
    modal::start();
    OrxResetMessageBoxes();
    fakes::calls().clear();
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    ProgramViewTest::TearDown();
  }
  // Copies the texts, so they can still be compared when the dialog and its list are gone.
  static std::vector<std::string> lines(const IListBox &list) {
    std::vector<std::string> texts;
    for (unsigned long i = 0; i < list.count(); ++i)
      texts.push_back(list.itemText(i));
    return texts;
  }
  static std::string title(HWND window) {
    // Zeroed so that a window without a title gives an empty string; a title longer than 127
    // characters would be cut.
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // The manager opens no new-breakpoint dialog here.
  RecordingSessionServices managerServices_;
  // Declared after managerServices_ because it receives it on construction, and members are
  // constructed in declaration order.
  RecordingDialogManager manager_{managerServices_, fakes::calls(), fakes::settings()};
};

TEST(ListChoiceWalk, EndsAtZeroOrAtTheFirstIdGivenAgain) {
  struct Case {
    // The id each call answers after the key (0: the first call).
    std::map<uint32_t, uint32_t> next;
    std::vector<uint32_t> ids;
  };
  // The walk starts with 0 and passes each id it gets to the next call. The last row returns from
  // 9 to 7, which is neither the first id nor the latest, so the walk has to remember every id it
  // has seen and not just the previous one.
  const Case cases[] = {
      {{{0, 0}}, {}},
      {{{0, 4}, {4, 7}, {7, 0}}, {4, 7}},
      {{{0, 4}, {4, 4}}, {4}},
      {{{0, 4}, {4, 7}, {7, 9}, {9, 7}}, {4, 7, 9}},
  };
  for (const Case &c : cases) {
    size_t calls = 0;
    const std::vector<uint32_t> ids = ListChoiceDialog::walkOnce([&](uint32_t after) {
      ++calls;
      // at() throws for an id the row does not list, so a walk that asks with a wrong id fails
      // instead of receiving a default 0.
      return c.next.at(after);
    });
    EXPECT_EQ(ids, c.ids);
    // One call per id and one that ends the walk.
    EXPECT_EQ(calls, c.ids.size() + 1);
  }
}

TEST_F(ListDialogs, TheModulesDialogListsEveryModuleOnce) {
  // Each once line serves a single call, in script order: the modules are 4 and 7, and the 0 ends
  // the walk. The first designation matches its file name apart from case and is listed as
  // prog.exe; the second file is other.dll, so LIB.DLL keeps its designation.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_module 0 4 1\n"
                                 "once dbs_mod_get_next_module 0 7 1\n"
                                 "once dbs_mod_get_next_module 0 0 0\n"
                                 "once dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "once dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                 "once dbs_mod_get_module_location 0 \"/work/prog.exe\"\n"
                                 "once dbs_mod_get_module_location 0 \"/work/other.dll\"\n"));
  std::vector<std::string> listed;
  std::string shownTitle;
  bool focused = false;
  long selected = -1;
  modal::driver() = [&](HWND window) {
    auto &d = modal::dialogOf<ModulesDialog>(window);
    listed = lines(d.list());
    shownTitle = title(window);
    focused = d.list().hasFocus();
    // Read before the button is pressed: the first line is selected without any action by the
    // user.
    selected = d.list().selection();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  { ModulesDialog dialog(nullptr, &thread(), manager_); }
  // Each as the file system spells it where its file bears its name.
  EXPECT_EQ(listed, (std::vector<std::string>{"prog.exe", "LIB.DLL"}));
  EXPECT_EQ(shownTitle, resourceText(16240));
  EXPECT_TRUE(focused);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(lastModalAnswer(), 16010);
  // Counted before the second dialog is opened below, which would add its own.
  EXPECT_EQ(fakes::count("pushDialog()"), 1u);
  EXPECT_EQ(callCount("dbs_mod_get_next_module(handle=0, module=4)"), 1u) << "walked on from 4";
  // A toolkit that keeps answering the same module ends the walk there.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_next_module 0 4 1\n"
                                 "answer dbs_mod_get_module_designation 0 \"PROG.EXE\"\n"
                                 "answer dbs_mod_get_module_location 0 \"\"\n"));
  modal::driver() = [&](HWND window) {
    listed = lines(modal::dialogOf<ModulesDialog>(window).list());
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  { ModulesDialog dialog(nullptr, &thread(), manager_); }
  EXPECT_EQ(listed, std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(lastModalAnswer(), 2);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ListDialogs, TheEntrySelectionListsTheSearchsHitsAndGivesTheOneChosen) {
  // The search count of 2 limits the list, so no closing 0 is scripted after entry 44.
  const std::string hits = "answer dbs_entry_get_search_count 0 2\n"
                           "once dbs_entry_get_next_search_entry 0 31\n"
                           "once dbs_entry_get_next_search_entry 0 44\n"
                           "once dbs_entry_get_name 0 \"MAIN\"\n"
                           "once dbs_entry_get_name 0 \"MAIN2\"\n";
  struct Case {
    unsigned long button;
    long selected;
    unsigned long result;
    uint32_t entry;
  };
  for (const Case c : {Case{16010, 1, 16010, 44}, Case{16010, 0, 16010, 31}, Case{2, 1, 2, 0},
                       Case{16010, -1, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.selected));
    // Loaded again for each row, because the dialog before it has used up the once lines.
    ASSERT_TRUE(tkfake::loadScript(hits));
    std::vector<std::string> listed;
    std::string shownTitle;
    modal::driver() = [&](HWND window) {
      auto &d = modal::dialogOf<EntrySelectionDialog>(window);
      listed = lines(d.list());
      shownTitle = title(window);
      // Replaces the selection the dialog starts with; -1 leaves no line selected.
      d.list().select(c.selected);
      modal::command(window, c.button);
      return ORX_MODAL_PENDING;
    };
    // Part 0 with search 5 lists the hits of that search; the test of a part's own entries passes
    // 5 and 0 instead.
    EntrySelectionDialog dialog(managerServices_, nullptr, 0, 5);
    EXPECT_EQ(listed, (std::vector<std::string>{"MAIN", "MAIN2"}));
    EXPECT_EQ(shownTitle, resourceText(16250));
    EXPECT_EQ(dialog.entries(), (std::vector<uint32_t>{31, 44}));
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(dialog.chosenEntry(), c.entry);
  }
  // Each of the four dialogs asked once for the hit that follows 31.
  EXPECT_EQ(callCount("dbs_entry_get_next_search_entry(handle=0, search=5, entry=31)"), 4u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ListDialogs, WithoutASearchThePartsEntriesAreListedLoadedFirst) {
  struct Case {
    int held;
    size_t loads;
  };
  // held is the toolkit's answer to whether it already has the part's entries. With 0 the dialog
  // must have them loaded once before it lists them, with 1 it must not load them again.
  for (const Case c : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.held);
    ASSERT_TRUE(tkfake::loadScript("once dbs_entry_verify_part_get_entrys 0 " +
                                   std::to_string(c.held) +
                                   "\n"
                                   "once dbs_entry_get_next_part_entry 0 12\n"
                                   "once dbs_entry_get_next_part_entry 0 0\n"
                                   "answer dbs_entry_get_name 0 \"ONLY\"\n"));
    // Calls add up over the rows, so the loads of this row are the difference from the count taken
    // here.
    const size_t before = callCount("dba_entry_get_part_entrys(handle=0, token=46, part=5)");
    std::vector<std::string> listed;
    modal::driver() = [&](HWND window) {
      listed = lines(modal::dialogOf<EntrySelectionDialog>(window).list());
      modal::command(window, 16010);
      return ORX_MODAL_PENDING;
    };
    EntrySelectionDialog dialog(managerServices_, nullptr, 5, 0);
    EXPECT_EQ(listed, std::vector<std::string>{"ONLY"});
    EXPECT_EQ(callCount("dba_entry_get_part_entrys(handle=0, token=46, part=5)") - before, c.loads);
    // The only line starts selected.
    EXPECT_EQ(dialog.result(), 16010u);
    // The driver pressed OK without selecting anything, so entry 12 comes from the initial
    // selection.
    EXPECT_EQ(dialog.chosenEntry(), 12u);
  }
  // Nothing to list: OK chooses nothing.
  ASSERT_TRUE(tkfake::loadScript("once dbs_entry_verify_part_get_entrys 0 1\n"
                                 "once dbs_entry_get_next_part_entry 0 0\n"));
  modal::driver() = [](HWND window) {
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EntrySelectionDialog empty(managerServices_, nullptr, 5, 0);
  EXPECT_TRUE(empty.entries().empty());
  // With an empty list no line can be selected, so OK gives 2, the same result as Cancel.
  EXPECT_EQ(empty.result(), 2u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
