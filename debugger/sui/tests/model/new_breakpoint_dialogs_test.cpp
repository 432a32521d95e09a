// The dialogs that set a new line, entry, load or storage-change breakpoint
// on a real process: what each shows first, what OK sends, and when the
// dialog stays open.
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "model/program_view_fixture.hpp"
#include "recording_session_services.hpp"

#include <icontrol.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the dialog showed when its loop began, and how the driver left it.
struct Seen {
  std::string title, text;
  bool focused = false;
  bool okEnabled = false;
};

// Each test calls drive() first and then constructs a dialog. The constructor runs the modal loop
// to its end, so seen_, lastModalAnswer() and the recorded calls can be checked as soon as the
// dialog exists.
class NewBreakpoints : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({"LINE 1", "LINE 2"}, 0, 40);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
    modal::start();
    OrxResetMessageBoxes();
    // Drops what the setup itself recorded, so that a test's exact counts of entries such as
    // pushDialog() start from zero.
    fakes::calls().clear();
  }
  void TearDown() override {
    // Detaches the modal script before the base fixture goes, since the driver lambda holds this
    // test's pointer and writes to seen_.
    OrxSetModalScript(nullptr, nullptr);
    ProgramViewTest::TearDown();
  }
  // Installs a driver that notes what DIALOG shows, types TEXTS one after
  // the other (each followed by OK; only the last may be taken) and ends
  // with Cancel unless an OK ended the dialog.
  template <typename Dialog> void drive(const std::vector<std::string> &texts) {
    // Cleared here so that a dialog whose loop never starts shows empty values in the checks
    // instead of those of the case before.
    seen_ = {};
    // The driver runs later, when the dialog opens and drive() has already returned. The texts are
    // therefore captured by value; a reference to the caller's temporary vector would dangle.
    modal::driver() = [this, texts](HWND window) {
      auto &d = modal::dialogOf<Dialog>(window);
      char title[128] = {};
      GetWindowTextA(window, title, sizeof title);
      seen_.title = title;
      // Read before anything is typed, so this is the preset text and not one of the texts of the
      // case.
      seen_.text = d.form().field().text();
      seen_.focused = d.form().field().hasFocus();
      for (const std::string &text : texts) {
        d.form().field().setText(text.c_str());
        modal::command(window, 16010);
      }
      // Read after the last OK, so it tells whether the button came back once a refused set was
      // over.
      seen_.okEnabled = d.pushButton(0)->isEnabled();
      // Cancel is sent even when an OK was taken. The tests then expect the answer to remain
      // 16010, so 2 means that no OK ended the dialog.
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
  }
  // Counts set calls by the start of their recorded text. The handle, token and thread are fixed
  // here, REST continues from the part on, and arguments after REST are not compared.
  static size_t sets(const std::string &rest) {
    return callCount("dba_bkpt_set(handle=0, token=41, thread=0, " + rest);
  }
  // The manager opens no new-breakpoint dialog here.
  RecordingSessionServices managerServices_;
  // Built from managerServices_, which must stay declared above it: members are initialized in
  // order of declaration.
  RecordingDialogManager manager_{managerServices_, fakes::calls(), fakes::settings()};
  Seen seen_;
};

TEST_F(NewBreakpoints, TheLineDialogSetsTheTypedLineAtThePresetPlace) {
  // The 5, 2 and 1 come back as part, line and view in the calls sent. The last number, 40, only
  // fills the field: what is typed there travels as word, so typing 17 gives line=2, word=17.
  const LineBreakpointPreset preset{process_, 9, 5, 2, 1, 40};
  struct Case {
    std::vector<std::string> texts;
    int answer;
    std::string sent; // empty: nothing set
    DWORD beeps;
  };
  // Blanks around a number are dropped, so " 17 " sends 17. Trailing letters, zero, an empty text
  // and a negative number are refused with one beep each, which makes 4 for the third case. A
  // refusal leaves the dialog usable: after "x" beeps once, "21" is sent.
  const std::vector<Case> cases = {
      {{"40"}, 16010, "part=5, line=2, view=1, word=40, type=0", 0},
      {{" 17 "}, 16010, "part=5, line=2, view=1, word=17, type=0", 0},
      {{"12ab", "0", "", "-3"}, 2, "", 4},
      {{"x", "21"}, 16010, "part=5, line=2, view=1, word=21, type=0", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.texts.front());
    fakes::calls().clear();
    // The engine call log and the beep count keep growing from case to case, so each case compares
    // differences with the values taken before its dialog.
    const size_t before = callCount("dba_bkpt_set("), matching = c.sent.empty() ? 0 : sets(c.sent);
    const DWORD beeps = OrxMessageBeepCount();
    drive<LineBreakpointDialog>(c.texts);
    { LineBreakpointDialog dialog(nullptr, preset, control_->services(), manager_); }
    EXPECT_EQ(lastModalAnswer(), c.answer);
    EXPECT_EQ(seen_.title, resourceText(16040));
    EXPECT_EQ(seen_.text, "40") << "the preset line";
    EXPECT_TRUE(seen_.focused);
    EXPECT_EQ(OrxMessageBeepCount() - beeps, c.beeps);
    EXPECT_EQ(callCount("dba_bkpt_set(") - before, c.sent.empty() ? 0u : 1u);
    if (!c.sent.empty()) {
      EXPECT_EQ(sets(c.sent) - matching, 1u);
    }
    // The dialog registers with the manager once, however many OKs were refused while it was open.
    EXPECT_EQ(fakes::count("pushDialog()"), 1u);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(NewBreakpoints, ALineDialogWithoutALineOrAPartStartsEmptyAndSetsNothing) {
  // With a preset line of 0 the field starts empty and does not show "0". The "12" typed later is
  // a valid number, so the beep comes from the place that is missing in the preset.
  const LineBreakpointPreset none{process_, 0, 0, 0, 0, 0};
  const DWORD beeps = OrxMessageBeepCount();
  drive<LineBreakpointDialog>({"12"});
  // The dialog object lives to the end of the test here, but its loop is over when the constructor
  // returns, so the checks below see the final state.
  LineBreakpointDialog dialog(nullptr, none, control_->services(), manager_);
  EXPECT_EQ(seen_.text, "");
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_bkpt_set("), 0u);
  EXPECT_EQ(lastModalAnswer(), 2);
}

TEST_F(NewBreakpoints, ARefusedOrPendingSetKeepsTheDialogOpen) {
  const LineBreakpointPreset preset{process_, 9, 5, 2, 1, 40};
  // The request does go out, hence one call in the log, but it completes with 5 and the dialog
  // must not take that as success.
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set done=5\n"));
  drive<LineBreakpointDialog>({"40"});
  { LineBreakpointDialog dialog(nullptr, preset, control_->services(), manager_); }
  EXPECT_EQ(callCount("dba_bkpt_set("), 1u);
  EXPECT_EQ(lastModalAnswer(), 2) << "only Cancel ended it";
  EXPECT_TRUE(seen_.okEnabled) << "the buttons are back";

  // A set would succeed again from here on, so only the pending request can keep the second dialog
  // open.
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set done=0\n"));
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  drive<LineBreakpointDialog>({"40"});
  { LineBreakpointDialog dialog(nullptr, preset, control_->services(), manager_); }
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_bkpt_set("), 1u) << "nothing more sent";
  EXPECT_EQ(lastModalAnswer(), 2);
}

// The dialog gets services of its own, while control_ has no request pending. A dialog that asked
// control_ would send the breakpoint, and one that beeped through the system would raise the beep
// count.
TEST_F(NewBreakpoints, OKAsksTheDialogsOwnServicesWhetherARequestIsPending) {
  RecordingSessionServices services;
  services.pending = true;
  const size_t before = tkfake::breakpointBlocks().size();
  const DWORD beeps = OrxMessageBeepCount();
  drive<WatchBreakpointDialog>({"total"});
  { WatchBreakpointDialog dialog(nullptr, "", services, manager_); }
  EXPECT_EQ(services.calls(), std::vector<std::string>{"beep()"});
  EXPECT_EQ(OrxMessageBeepCount(), beeps) << "the services beep";
  EXPECT_EQ(tkfake::breakpointBlocks().size(), before) << "nothing sent";
  EXPECT_EQ(lastModalAnswer(), 2);
  // Free again, the same text is taken.
  services.pending = false;
  drive<WatchBreakpointDialog>({"total"});
  { WatchBreakpointDialog dialog(nullptr, "", services, manager_); }
  // The breakpoint is set through the dialog's services too.
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{"beep()", "waitForEngineReply(41,apply,message)"}));
  EXPECT_EQ(tkfake::breakpointBlocks().size(), before + 1);
  EXPECT_EQ(lastModalAnswer(), 16010);
}

TEST_F(NewBreakpoints, TheEntryDialogLooksTheNameUpAndSetsTheEntryFound) {
  const EntryBreakpointPreset preset{process_, 9, 5, "MAIN", 0, 1};
  // The search yields one hit, entry 31 in part 5. The breakpoint then carries 31 as its address
  // with part, line and view 0, and the search also runs with part=0 although the preset names
  // part 5.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_get_search_handle 0 5\n"
                                 "answer dbs_entry_get_search_count 0 1\n"
                                 "answer dbs_entry_get_next_search_entry 0 31\n"
                                 "answer dbs_entry_get_part_id 0 5\n"));
  drive<EntryBreakpointDialog>({"MAIN"});
  { EntryBreakpointDialog dialog(nullptr, preset, control_->services(), manager_); }
  EXPECT_EQ(seen_.title, resourceText(16041));
  EXPECT_EQ(seen_.text, "MAIN");
  EXPECT_TRUE(seen_.focused);
  EXPECT_EQ(lastModalAnswer(), 16010);
  EXPECT_EQ(callCount("dba_entry_search_for_entry(handle=0, token=46, part=0, name=\"MAIN\""), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=0, line=0, view=0, "
                      "word=0, type=2, enabled=1, expression=null, address=31"),
            1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(NewBreakpoints, AnEntryNotFoundIsSaidAndTheDialogStays) {
  const EntryBreakpointPreset preset{process_, 9, 5, "", 0, 1};
  // The search works but finds zero entries. The blank name before it is refused without a search,
  // which is why one search is counted for two OKs.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_get_search_handle 0 5\n"
                                 "answer dbs_entry_get_search_count 0 0\n"));
  const DWORD beeps = OrxMessageBeepCount();
  drive<EntryBreakpointDialog>({"  ", "NOSUCH"});
  { EntryBreakpointDialog dialog(nullptr, preset, control_->services(), manager_); }
  EXPECT_EQ(seen_.text, "");
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2) << "the blank name and the error box";
  EXPECT_EQ(callCount("dba_entry_search_for_entry("), 1u) << "only the name given";
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(16270));
  EXPECT_EQ(callCount("dba_bkpt_set("), 0u);
  EXPECT_EQ(lastModalAnswer(), 2);
}

TEST_F(NewBreakpoints, TheLoadAndStorageChangeDialogsSendTheirTextAsTheFirstText) {
  struct Case {
    std::function<void()> open;
    unsigned long title;
    std::string preset, typed;
    // The type is both the value expected in byte 0 of the block sent and, in the driver below,
    // the choice of the dialog class to cast to.
    uint8_t type;
  };
  const std::vector<Case> cases = {
      {[&] { LoadBreakpointDialog dialog(nullptr, 5, "LIB1", control_->services(), manager_); },
       16044, "LIB1", "LIB2", 5},
      {[&] { WatchBreakpointDialog dialog(nullptr, "total", control_->services(), manager_); },
       16043, "total", "total + 4", 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    const size_t before = tkfake::breakpointBlocks().size();
    const DWORD beeps = OrxMessageBeepCount();
    seen_ = {};
    // drive() needs the dialog class at compile time, so this loop installs its own driver.
    // Capturing the case by reference is sound because c.open() runs the driver within the same
    // pass.
    modal::driver() = [&](HWND window) {
      char title[128] = {};
      GetWindowTextA(window, title, sizeof title);
      seen_.title = title;
      NameFieldForm &form = c.type == 5 ? modal::dialogOf<LoadBreakpointDialog>(window).form()
                                        : modal::dialogOf<WatchBreakpointDialog>(window).form();
      seen_.text = form.field().text();
      // A blank text beeps and leaves the dialog open for the real one. No Cancel follows, so the
      // answer 16010 can only come from an OK.
      form.field().setText(" ");
      modal::command(window, 16010);
      form.field().setText(c.typed.c_str());
      modal::command(window, 16010);
      return ORX_MODAL_PENDING;
    };
    c.open();
    EXPECT_EQ(seen_.title, resourceText(static_cast<int>(c.title)));
    EXPECT_EQ(seen_.text, c.preset);
    EXPECT_EQ(OrxMessageBeepCount(), beeps + 1) << "the blank text";
    EXPECT_EQ(lastModalAnswer(), 16010);
    const auto blocks = tkfake::breakpointBlocks();
    ASSERT_EQ(blocks.size(), before + 1);
    // Refers into the local copy of the blocks, which has to live as long as this reference is
    // used.
    const tkfake::BreakpointBlock &sent = blocks.back();
    EXPECT_EQ(sent.function, "dba_bkpt_set");
    EXPECT_EQ(sent.token, 41);
    EXPECT_EQ(sent.thread, 0u);
    EXPECT_EQ(sent.byteAt(0), c.type);
    EXPECT_EQ(sent.byteAt(67), 1) << "set enabled, as every new breakpoint";
    // Stops the test if the text is missing, because at(9) on the next line would throw.
    ASSERT_EQ(sent.texts.count(9), 1u);
    EXPECT_EQ(sent.texts.at(9), c.typed);
  }
  EXPECT_TRUE(boxes().empty());
}

} // namespace
