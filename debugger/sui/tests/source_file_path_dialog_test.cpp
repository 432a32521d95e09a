// The source file path dialog: one field per engine entry in a group box,
// the stored, default and current entries, an entry the engine refuses,
// and the engine's entry counts it cannot take.
#include "bindings/source_path_tk.hpp"
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/source_file_path_dialog.hpp"
#include "recording_session_services.hpp"
#include "settings/engine_option_settings.hpp"

#include <icontrol.hpp>

#include <numeric>
#include <string>
#include <vector>

namespace {

SourceFilePathDialog &sourceFilePathDialogOf(HWND window) {
  return modal::dialogOf<SourceFilePathDialog>(window);
}

// Reads the fields in entry order while the dialog is open. An index below entryCount() has a
// field; one past the last gives null, as the first test checks.
std::vector<std::string> texts(SourceFilePathDialog &dialog) {
  std::vector<std::string> all;
  for (uint32_t i = 0; i < dialog.entryCount(); ++i)
    all.push_back(dialog.field(i)->text());
  return all;
}

// The three lists carry different letters, D for the defaults, C for the current entries and S for
// the stored ones, so a text in a field shows which list it came from.
class SourcePath : public DialogTest {
protected:
  // The engine's defaults D1.. and current entries CURRENT; the stored
  // entries S1...
  void engine(const std::string &defaults, const std::string &current,
              const std::string &more = "") {
    // This engine() hides the base class's, hence the qualified call. Bit 24 has to be set, or
    // asking for the source path settings would raise the fatal message. MORE comes last in the
    // script.
    DialogTest::engine(capabilityWords({{"cms_fct_general_functions", 1u << 24}}) +
                       "answer dbs_filepath_get_defaults 0 " + defaults +
                       "\nanswer dbs_filepath_get_current 0 " + current + "\n" + more);
    // The record is made from the defaults, so it has as many entries as DEFAULTS, whatever
    // CURRENT holds. Each is then overwritten: two defaults give "S1" and "S2".
    SourcePathSettings &paths = stored();
    for (int i = 0; i < paths.count(); ++i)
      paths.setEntry(i, ("S" + std::to_string(i + 1)).c_str());
  }
  SourcePathSettings &stored() { return control_->settingsManager->sourcePathSettings(true); }
  std::vector<std::string> storedTexts() {
    std::vector<std::string> all;
    for (int i = 0; i < stored().count(); ++i)
      all.emplace_back(static_cast<const char *>(*stored().entry(i)));
    return all;
  }
  int open() { return manager_->openSourceFilePathDialog(IWindow::desktopWindow(), nullptr); }
  std::string sentLine() const {
    for (const std::string &line : tkfake::calls())
      if (line.rfind("dbd_filepath_set", 0) == 0)
        return line;
    return "";
  }
};

TEST_F(SourcePath, ThreeEntriesGiveThreeFieldsInAGroupBoxFourRowsTaller) {
  engine("\"D1\" \"D2\" \"D3\"", "\"C1\" \"C2\" \"C3\"");
  std::vector<unsigned long> fieldRows;
  std::vector<std::string> shown;
  bool fourth = true;
  long groupHeight = 0, rowsHeight = 0;
  unsigned long limit = 0, groupRow = 0;
  // Everything is gathered inside the driver and checked after open() returns, when the dialog is
  // no longer there to ask.
  modal::driver() = [&](HWND window) {
    SourceFilePathDialog &dialog = sourceFilePathDialogOf(window);
    for (uint32_t i = 0; i < dialog.entryCount(); ++i)
      fieldRows.push_back(modal::rowOf(dialog.client(), *dialog.field(i)));
    fourth = dialog.field(3) != nullptr;
    shown = texts(dialog);
    limit = dialog.field(0)->limit();
    groupRow = modal::rowOf(dialog.client(), dialog.groupBox());
    groupHeight = dialog.groupBox().rect().size().height();
    // The heights count from 0 and the rows from 1, so begin() + 1 up to but not including begin()
    // + 8 covers rows 2 to 8, seven rows in all.
    const std::vector<long> heights = dialog.client().rowHeights();
    // Rows 2 to 8: the three entries' rows 5-7 and four more.
    rowsHeight = std::accumulate(heights.begin() + 1, heights.begin() + 8, 0L);
    // Command 2 is Cancel. The other tests send 16010 for OK, 16013 for Reset and 16005 for the
    // defaults.
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(fieldRows, (std::vector<unsigned long>{5, 6, 7}));
  EXPECT_FALSE(fourth);
  EXPECT_EQ(shown, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(limit, 256u);
  EXPECT_EQ(groupRow, 2u);
  EXPECT_EQ(groupHeight, rowsHeight);
  // Cancel sends and keeps nothing.
  EXPECT_EQ(callCount("dbd_filepath_set"), 0u);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"S1", "S2", "S3"}));
}

TEST_F(SourcePath, AFieldRefusesThe257thCharacter) {
  engine("\"D1\"", "\"C1\"");
  std::string typed;
  modal::driver() = [&](HWND window) {
    IEntryField &field = *sourceFilePathDialogOf(window).field(0);
    // The field opens with "S1", which would use up two of the 256 characters, so it is emptied
    // first.
    field.setText("");
    field.setFocus();
    // The characters are sent one at a time as keystrokes, because the field's limit applies to
    // typing.
    for (int i = 0; i < 257; ++i)
      SendMessageA(field.handle(), WM_CHAR, 'x', 0);
    typed = field.text();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(typed, std::string(256, 'x'));
}

TEST_F(SourcePath, AcceptedEntriesStoreWhatTheEngineNowHolds) {
  // The second current entry differs from what the test types, so it can be told whether the typed
  // text or the engine's answer gets stored.
  engine("\"D1\" \"D2\"", "\"C1\" \"c2-normalised\"");
  modal::driver() = [&](HWND window) {
    sourceFilePathDialogOf(window).field(1)->setText("typed");
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  ASSERT_EQ(callCount("dbd_filepath_set"), 1u);
  EXPECT_NE(sentLine().find("token=98"), std::string::npos) << sentLine();
  // All the fields are sent, including the untouched "S1", as the request replaces the whole list.
  EXPECT_NE(sentLine().find("count=2, texts=[\"S1\", \"typed\"]"), std::string::npos) << sentLine();
  EXPECT_EQ(callCount("dbs_filepath_set_error"), 0u);
  // After an accepted request the dialog asks the engine for its current entries and stores those,
  // so "typed" never reaches the record.
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"C1", "c2-normalised"}));
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(SourcePath, ARefusedEntryKeepsTheDialogWithTheFocusOnItAndResetShowsTheStoredList) {
  engine("\"D1\" \"D2\" \"D3\"", "\"C1\" \"C2\" \"C3\"",
         "call dbd_filepath_set done=5\nanswer dbs_filepath_set_error 0 2\n");
  bool focused = false, stillOpen = false;
  std::vector<std::string> reset, defaults;
  modal::driver() = [&](HWND window) {
    SourceFilePathDialog &dialog = sourceFilePathDialogOf(window);
    dialog.field(1)->setText("bad");
    modal::command(window, 16010);
    focused = dialog.field(1)->hasFocus();
    stillOpen = IsWindowVisible(window) != FALSE;
    // Reset fills the fields from the stored record, which drops "bad". The next command puts in
    // the engine's defaults. Both change only what the fields show.
    modal::command(window, 16013);
    reset = texts(dialog);
    modal::command(window, 16005);
    defaults = texts(dialog);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(reset, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(defaults, (std::vector<std::string>{"D1", "D2", "D3"}));
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"S1", "S2", "S3"}))
      << "neither the refusal nor the defaults store anything";
}

TEST_F(SourcePath, ElevenEntriesEndTheDebugger) {
  const std::string eleven = "\"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\" \"10\" \"11\"";
  struct Case {
    const char *location;
    bool defaults;
  };
  // The binding checks the count in each of its two queries and reports its own location. Each
  // pass makes one of the lists eleven entries long and keeps the other at one.
  for (const Case c : {Case{"SFPTK1.2", true}, Case{"SFPTK1.4", false}}) {
    SCOPED_TRACE(c.location);
    OrxResetMessageBoxes();
    // Both the boxes and the end request are cleared in every pass, or the second one could
    // succeed on what the first left behind.
    forgetProgramEnd();
    ASSERT_TRUE(tkfake::loadScript(
        std::string("answer dbs_filepath_get_defaults 0 ") + (c.defaults ? eleven : "\"D1\"") +
        "\nanswer dbs_filepath_get_current 0 " + (c.defaults ? "\"C1\"" : eleven) + "\n"));
    SourcePathTK binding(control_->services());
    const std::vector<IString> entries =
        c.defaults ? binding.defaultPaths() : binding.currentPaths();
    EXPECT_TRUE(entries.empty()) << "nothing is read past ten entries";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(std::string(boxes()[0].text).find(c.location), std::string::npos) << boxes()[0].text;
    EXPECT_TRUE(programEndRequested());
  }
  // The last pass leaves an end request standing, which must not reach later tests.
  forgetProgramEnd();
}

TEST_F(SourcePath, SettingPathsWhileARequestIsOutstandingBeepsAndSendsNothing) {
  engine("\"D1\"", "\"C1\"");
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  const IString entry("x");
  // 0 is also the answer when every entry is accepted, so the beep and the missing request are
  // what show that nothing was sent.
  EXPECT_EQ(SourcePathTK(control_->services()).setPaths(1, &entry, 1), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dbd_filepath_set"), 0u);
  // Cleared again, so the teardown does not run with a request marked as outstanding.
  control_->requestPending = 0;
}

TEST_F(SourcePath, TheDialogAsksItsManagersServicesForTheStoredPathAndAPendingRequest) {
  engine("\"D1\" \"D2\"", "\"C1\" \"C2\"");
  // This manager gets services of its own instead of the control's. The settings are only borrowed
  // from the control, and the pending flag is set here alone, so a dialog that asked the control
  // would send its request.
  RecordingSessionServices services;
  services.settings = control_->settingsManager.get();
  services.pending = true;
  DialogManager manager(services);
  std::vector<std::string> shown, callsAfterOk;
  modal::driver() = [&](HWND window) {
    shown = texts(sourceFilePathDialogOf(window));
    modal::command(window, 16010);
    // Copied straight after OK, before Cancel can add calls of its own. The dialog is still open
    // at this point.
    callsAfterOk = services.calls();
    // The dialog does not close while a request is pending, so the flag has to drop before Cancel
    // is sent.
    services.pending = false;
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager.openSourceFilePathDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"S1", "S2"}));
  EXPECT_EQ(callsAfterOk, std::vector<std::string>{"beep()"});
  EXPECT_EQ(callCount("dbd_filepath_set"), 0u) << "OK sent nothing while a request was pending";
  EXPECT_EQ(manager.topDialog(), nullptr) << "Cancel closed it once the request was done";
}

TEST_F(SourcePath, TheBindingSendsThePathsThroughTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  services.handle = 4;
  SourcePathTK binding(services);
  const IString entries[] = {IString("a"), IString("b")};
  EXPECT_EQ(binding.setPaths(2, entries, 0), 0u);
  // The handle 4 comes from the services passed in, which shows that the binding does not fall
  // back on the control's.
  EXPECT_EQ(callCount("dbd_filepath_set(handle=4, token=98, count=2"), 1u);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_filepath_set_error 0 2\n"));
  // A reply code other than 0 makes the binding ask which entry failed, and that entry's number,
  // counted from 1, becomes the result.
  services.replyCode = 7;
  EXPECT_EQ(binding.setPaths(2, entries, 1), 2u) << "the entry the engine refused";
  // The last argument of setPaths chooses how a failure is reported: 0 waits quietly, 1 lets the
  // services show a message.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(98,keep,quiet)",
                                                        "waitForEngineReply(98,keep,message)"}));

  services.clearCalls();
  services.pending = true;
  EXPECT_EQ(binding.setPaths(2, entries, 1), 0u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()"}));
  // Still the two requests from above; the third call stopped at the beep.
  EXPECT_EQ(callCount("dbd_filepath_set("), 2u);
  // No box appears even for the reply code 7, as showing the message is left to the services and
  // these only record the call.
  EXPECT_TRUE(boxes().empty());
}

} // namespace
