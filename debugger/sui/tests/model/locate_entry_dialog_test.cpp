// The locate-entry dialog's commands on a real process: the name checked,
// the lookup with the two options, a second try after a name not found, and
// the program view of the entry found.
#include "dialogs/dialog_manager.hpp"
#include "dialogs/locate_entry_dialog.hpp"
#include "modal_driver.hpp"
#include "model/program_view_fixture.hpp"
#include "recording_session_services.hpp"

#include <icontrol.hpp>

#include <string>
#include <vector>

namespace {

// One hit, entry 31 of part 5 at line 20 of its first file, without debugging
// information.
const char kOneHit[] = "answer dbs_entry_get_search_handle 0 5\n"
                       "answer dbs_entry_get_search_count 0 1\n"
                       "answer dbs_entry_get_next_search_entry 0 31\n"
                       "answer dbs_entry_get_part_id 0 5\n"
                       "answer dbs_part_query_debug 0 0\n"
                       "answer dbs_entry_verify_part_get_entrys 0 1\n"
                       "answer dbs_entry_get_file_context 0 0 20\n";
// The search itself succeeds and yields a handle; only the count of 0 says that nothing was found.
const char kNoHit[] = "answer dbs_entry_get_search_handle 0 5\n"
                      "answer dbs_entry_get_search_count 0 0\n";

class LocateEntry : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i)
      lines.push_back("LINE " + std::to_string(i));
    start(lines, 0, 40);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() +
                                   "answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_view_is_localfile 0 1\n"
                                   "answer dbs_view_query_src_file_indices 0 1\n"));
    modal::start();
    OrxResetMessageBoxes();
    // Comes last so that calls recorded during the setup are not taken for the dialog's own.
    fakes::calls().clear();
  }
  void TearDown() override {
    // The settings outlive the test, and a chooser left there would refer to local variables of a
    // test body that has ended.
    fakes::settings().entryChooser = nullptr;
    OrxSetModalScript(nullptr, nullptr);
    ProgramViewTest::TearDown();
  }
  // Opens the dialog with NAME; DRIVE runs inside; Cancel ends it unless
  // DRIVE did.
  std::unique_ptr<LocateEntryDialog>
  run(const std::string &name, const std::function<void(LocateEntryDialog &, HWND)> &drive) {
    // The driver holds DRIVE by reference, so it may run only while run() is active. That is
    // enough because the dialog is shown and ended inside its constructor, which also lets the
    // tests read the answer as soon as run() returns.
    modal::driver() = [&](HWND window) {
      drive(modal::dialogOf<LocateEntryDialog>(window), window);
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    return std::make_unique<LocateEntryDialog>(nullptr, &thread(), name, manager_);
  }
  static bool enabled(LocateEntryDialog &d, unsigned long id) {
    for (int i = 0; i < d.pushButtonCount(); ++i)
      if (d.pushButton(i)->id() == id)
        return d.pushButton(i)->isEnabled();
    // A missing button has to fail the test here, because the false returned would satisfy a check
    // that the button is disabled.
    ADD_FAILURE() << "no button " << id;
    return false;
  }
  size_t viewsOfPart5() {
    PartViewSet *set = thread().viewSet(5);
    // A part for which no view was ever opened may have no set at all, which counts as no views.
    return set == nullptr ? 0 : set->views().size();
  }
  size_t searches(const std::string &name, int flag) {
    // The quotes around the name make blanks count, so a search for \" MAIN\" would not be taken
    // for one for \"MAIN\".
    return callCount("dba_entry_search_for_entry(handle=0, token=46, part=0, name=\"" + name +
                     "\", flag=" + std::to_string(flag));
  }
  // The manager opens no new-breakpoint dialog here.
  RecordingSessionServices managerServices_;
  // Must stay declared after managerServices_, which is passed to its constructor: members are
  // constructed in the order of their declaration.
  RecordingDialogManager manager_{managerServices_, fakes::calls(), fakes::settings()};
};

TEST_F(LocateEntry, ABlankNameBeepsAndLooksNothingUp) {
  // The beep counter keeps running from test to test, so only the difference counts.
  const DWORD beeps = OrxMessageBeepCount();
  std::string kept;
  bool focused = false;
  run("   ", [&](LocateEntryDialog &d, HWND window) {
    // 16010 is OK and 2 is Cancel. The field's text and focus are read directly afterwards, while
    // the dialog is still open.
    modal::command(window, 16010);
    kept = d.nameField().text();
    focused = d.nameField().hasFocus();
  });
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_entry_search_for_entry("), 0u) << "nothing was looked up";
  EXPECT_EQ(kept, "   ");
  EXPECT_TRUE(focused);
  // The 2 comes from the Cancel that run() sends at the end, which shows that OK had not closed
  // the dialog.
  EXPECT_EQ(lastModalAnswer(), 2) << "the dialog ended";
}

TEST_F(LocateEntry, TheOptionsAndTheNameAsTypedReachTheLookup) {
  struct Case {
    bool first, second;
    bool found; // the hit has no debugging information
    int searchFlag;
  };
  // The second box alone sets the search flag: 0 when selected, 1 when not. The first box makes
  // the lookup accept only entries with debugging information, so the hit in kOneHit is found just
  // in the rows where it is cleared.
  const std::vector<Case> cases = {
      {true, true, false, 0},
      {false, false, true, 1},
      {false, true, true, 0},
      {true, false, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
    ASSERT_TRUE(tkfake::loadScript(kOneHit));
    OrxResetMessageBoxes();
    // Two rows share each flag, so the searches of the earlier row have to be subtracted.
    const size_t before = searches("MAIN", c.searchFlag);
    auto d = run(" MAIN", [&](LocateEntryDialog &d, HWND window) {
      d.firstBox().select(c.first);
      d.secondBox().select(c.second);
      modal::command(window, 16010);
    });
    // The dialog keeps the name as typed, with its leading blank, while the lookup gets it without
    // the blank.
    EXPECT_EQ(d->selectedName(), " MAIN");
    EXPECT_EQ(searches("MAIN", c.searchFlag), before + 1);
    // A hit ends the dialog with 0 and no message. A refused one shows one message and leaves the
    // dialog to the Cancel from run().
    EXPECT_EQ(lastModalAnswer(), c.found ? 0 : 2);
    EXPECT_EQ(boxes().size(), c.found ? 0u : 1u);
  }
}

TEST_F(LocateEntry, ANameNotFoundLeavesTheDialogOpenForASecondTry) {
  ASSERT_TRUE(tkfake::loadScript(kNoHit));
  bool okAfter = false, cancelAfter = false, focused = false;
  std::vector<std::string> shown;
  auto d = run("NOSUCH", [&](LocateEntryDialog &d, HWND window) {
    modal::command(window, 16010);
    // Copied before the second try, so the list holds the messages of the first one alone.
    for (const auto &box : boxes())
      shown.push_back(box.text);
    okAfter = enabled(d, 16010);
    cancelAfter = enabled(d, 2);
    focused = d.nameField().hasFocus();
    EXPECT_EQ(d.nameField().text(), "NOSUCH");
    // The second name is found: the dialog ends with 0.
    d.firstBox().select(false);
    ASSERT_TRUE(tkfake::loadScript(kOneHit));
    d.nameField().setText("MAIN");
    modal::command(window, 16010);
  });
  EXPECT_EQ(shown, std::vector<std::string>{resourceText(16270)});
  EXPECT_TRUE(okAfter);
  EXPECT_TRUE(cancelAfter);
  EXPECT_TRUE(focused);
  EXPECT_EQ(lastModalAnswer(), 0);
  EXPECT_EQ(d->locatedEntry(), 31u);
}

TEST_F(LocateEntry, AFoundEntryEndsWithZeroAndOpensItsPartsView) {
  // The line added after kOneHit reports debugging information for the part, because this test
  // leaves the first box as it starts.
  ASSERT_TRUE(tkfake::loadScript(std::string(kOneHit) + "answer dbs_part_query_debug 0 1\n"));
  // Makes sure that the one view counted below was opened by the dialog.
  ASSERT_EQ(viewsOfPart5(), 0u);
  auto d = run("MAIN", [&](LocateEntryDialog &, HWND window) { modal::command(window, 16010); });
  EXPECT_EQ(lastModalAnswer(), 0);
  ASSERT_EQ(viewsOfPart5(), 1u);
  auto *view =
      dynamic_cast<ProgramViewWindow *>(thread().viewSet(5)->views().begin()->second.get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->page(0)->control().layout().cursorLine, 20) << "positioned at the entry";
  EXPECT_EQ(callCount("dbs_entry_get_part_id("), 1u + 1u) << "the lookup and the view";
  EXPECT_TRUE(boxes().empty());
}

TEST_F(LocateEntry, SeveralHitsAreChosenWhileTheButtonsAreDisabled) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_get_search_handle 0 5\n"
                                 "answer dbs_entry_get_search_count 0 2\n"
                                 "answer dbs_entry_get_part_id 0 5\n"
                                 "answer dbs_entry_verify_part_get_entrys 0 1\n"
                                 "answer dbs_entry_get_file_context 0 0 20\n"));
  // The chooser is not given the dialog, so the driver stores its address here before it sends the
  // OK that leads to the chooser.
  LocateEntryDialog *open = nullptr;
  bool okDuring = true, cancelDuring = true, helpDuring = false;
  // Stands in for the entry selection dialog: it looks at the buttons while the lookup waits for
  // it, then answers OK with entry 44.
  fakes::settings().entryChooser = [&](uint16_t, int, uint16_t, const std::string &, uint32_t,
                                       uint32_t &entry) -> unsigned long {
    okDuring = enabled(*open, 16010);
    cancelDuring = enabled(*open, 2);
    helpDuring = enabled(*open, 16007);
    entry = 44;
    return 16010;
  };
  auto d = run("MAIN", [&](LocateEntryDialog &d, HWND window) {
    open = &d;
    modal::command(window, 16010);
  });
  EXPECT_FALSE(okDuring);
  EXPECT_FALSE(cancelDuring);
  EXPECT_TRUE(helpDuring);
  EXPECT_EQ(d->locatedEntry(), 44u);
  EXPECT_EQ(viewsOfPart5(), 1u);

  // The chooser closed without a choice: the dialog stays, no message.
  fakes::settings().entryChooser = [](uint16_t, int, uint16_t, const std::string &, uint32_t,
                                      uint32_t &) -> unsigned long { return 2; };
  OrxResetMessageBoxes();
  bool okAfter = false;
  run("MAIN", [&](LocateEntryDialog &d, HWND window) {
    modal::command(window, 16010);
    okAfter = enabled(d, 16010);
  });
  // This 2 is the Cancel from run(), not the chooser's answer passed on; the OK button being
  // enabled again shows that the dialog was still in use.
  EXPECT_EQ(lastModalAnswer(), 2);
  EXPECT_TRUE(okAfter);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
