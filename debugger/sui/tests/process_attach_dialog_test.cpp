// The process attach dialog: the engine-described columns, rows numbered in
// engine order, the attach request it hands to the control object, and the
// fields and check box the engine's capabilities leave.
#include "capability_script.hpp"
#include "control/control_object.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/process_attach_dialog.hpp"
#include "dialogs/process_list_row.hpp"
#include "recording_session_services.hpp"
#include "services/event_records.hpp"
#include "services/ui_events.hpp"
#include "settings/startup_settings.hpp"

#include <icontrol.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first two are set in the file options word and the third in the general functions word; open
// takes the words separately.
constexpr uint32_t attachBit = 1u << 27, nameBit = 1u << 22, function30 = 1u << 30;

class Attach : public DialogTest {
protected:
  // DETAILS and LIST are the answers of the two readings.
  ProcessAttachDialog *open(uint32_t fileOptions, uint32_t generalFunctions,
                            const std::string &details, const std::string &list) {
    // Only these two words are named here; the rest of the script's capabilities come from
    // capabilityWords.
    const std::map<std::string, uint32_t> words{{"cms_fct_file_options", fileOptions},
                                                {"cms_fct_general_functions", generalFunctions}};
    engine(capabilityWords(words) + "answer dbs_get_default_settings 0 0\n"
                                    "answer dbs_get_debug_engine_platform 0 6\n");
    // The details and the list are "once" answers, used up by the readings the dialog makes as it
    // opens. A test that reads again has to load a new script first.
    EXPECT_TRUE(tkfake::loadScript(capabilityWords(words) + "answer dbs_get_process_id 0 3\n" +
                                   "once dbs_process_details_sync 0 " + details + "\n" +
                                   "once dbs_process_list_sync 0 " + list + "\n"));
    // The opener returns with the dialog still up and on the manager's stack, so each test
    // inspects it afterwards and pops it itself.
    EXPECT_EQ(manager_->openProcessAttachDialog(nullptr), 1);
    return dynamic_cast<ProcessAttachDialog *>(manager_->topDialog());
  }
  static std::vector<std::string> rowTexts(ProcessAttachDialog &dialog) {
    std::vector<std::string> out;
    for (IContainerObject *object : dialog.processList().childObjects()) {
      auto *row = static_cast<ProcessListRow *>(object);
      std::string line = std::to_string(row->position()) + ":";
      // All text slots are joined, used or not. With ten slots, a row at position 1 with the texts
      // 12, a.exe and x gives "1:12|a.exe|x" and seven more bars.
      for (int i = 0; i < ProcessListRow::textCount; ++i)
        line += (i ? "|" : "") + row->fieldText(static_cast<unsigned long>(i));
      out.push_back(line);
    }
    return out;
  }
  // Slots without a column are expected to be hidden, so filtering by visibility leaves the
  // headings a user would see, in slot order.
  static std::vector<std::string> shownHeadings(ProcessAttachDialog &dialog) {
    std::vector<std::string> out;
    for (int i = 0; i < ProcessAttachDialog::columnSlots; ++i)
      if (dialog.column(i).isVisible())
        out.push_back(dialog.column(i).headingText());
    return out;
  }
  // The attach request posted to the control object, taken off the queue.
  std::unique_ptr<AttachRecord> postedAttach() {
    MSG m;
    // The equal bounds pick out this one message and leave others queued. PM_REMOVE takes it off,
    // so a second call finds only a further request.
    if (!PeekMessageA(&m, control_->handle(), UIEV_ATTACH_PROCESS, UIEV_ATTACH_PROCESS, PM_REMOVE))
      return nullptr;
    // The message carries the record as a raw pointer, and its receiver owns it. Taking it off the
    // queue here makes the test that receiver, so it must free the record.
    return std::unique_ptr<AttachRecord>(reinterpret_cast<AttachRecord *>(m.wParam));
  }
  bool postedCancel() {
    MSG m;
    // Each call consumes one cancel message, so asking twice about a single cancel answers true
    // and then false.
    return PeekMessageA(&m, control_->handle(), UIEV_DIALOG_CANCELLED, UIEV_DIALOG_CANCELLED,
                        PM_REMOVE) != FALSE;
  }
  StartupSettings &startup() { return control_->settingsManager->startupSettings(true); }
};

const char *const twoColumns = "2 1 \"Id\" 2 2 2 \"Program\" 0 0";
// Two processes with three texts each, one more than there are columns; the third text is still
// kept in its row.
const char *const twoProcesses = "2 3 \"12\" \"a.exe\" \"x\" \"7\" \"b.exe\" \"y\"";

TEST_F(Attach, ColumnsOfTheFirstReadingAndRowsNumberedInEngineOrder) {
  ProcessAttachDialog *dialog = open(attachBit, 0, twoColumns, twoProcesses);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->columnCount(), 2u);
  EXPECT_EQ(shownHeadings(*dialog), (std::vector<std::string>{"Id", "Program"}));
  // The two columns are described with different numbers behind their headings, and the alignment
  // has to follow them: right for Id, left for Program.
  EXPECT_EQ(dialog->column(0).dataAlignment(), IContainerColumn::alignRight);
  EXPECT_EQ(dialog->column(1).dataAlignment(), IContainerColumn::alignLeft);
  // Three texts per process given: the other seven stay empty.
  EXPECT_EQ(rowTexts(*dialog),
            (std::vector<std::string>{"1:12|a.exe|x|||||||", "2:7|b.exe|y|||||||"}));
  // A refresh reads the list again, not the columns.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_file_options", attachBit}}) +
                                 "answer dbs_process_details_sync 0 1 1 \"Other\" 0 0\n"
                                 "once dbs_process_list_sync 0 1 2 \"99\" \"c.exe\"\n"));
  // The new script would answer a details reading with a single column "Other", so a refresh that
  // read the columns again would show in the headings as well as in the count.
  modal::command(dialog->handle(), ProcessAttachDialog::refreshButtonId);
  EXPECT_EQ(callCount("dbd_process_details_get"), 1u) << "only the first reading";
  // The count runs on across the newly loaded script: one list reading on opening and one for the
  // refresh.
  EXPECT_EQ(callCount("dbd_process_list_get"), 2u);
  EXPECT_EQ(shownHeadings(*dialog), (std::vector<std::string>{"Id", "Program"}));
  EXPECT_EQ(rowTexts(*dialog), (std::vector<std::string>{"1:99|c.exe||||||||"}));
  EXPECT_TRUE(dialog->isClosable());
  EXPECT_TRUE(dialog->pushButton(0)->isEnabled()) << "the buttons come back after a refresh";
  manager_->popDialog();
}

TEST_F(Attach, AttachSendsThePositionAndTheProgramName) {
  ProcessAttachDialog *dialog = open(attachBit | nameBit, 0, twoColumns, twoProcesses);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->nameField(), nullptr);
  EXPECT_EQ(dialog->nameField()->limit(), 256u);
  EXPECT_EQ(modal::rowOf(dialog->client(), *dialog->nameField()), 10u);
  ASSERT_NE(dialog->startOptionBox(), nullptr);
  EXPECT_EQ(modal::rowOf(dialog->client(), *dialog->startOptionBox()), 12u);
  dialog->nameField()->setText("prog.exe");
  // The start option is 1 and the box is cleared, so the 0 found after attaching can only have
  // come from the dialog.
  startup().setRestoreProfile(1);
  dialog->startOptionBox()->select(false);
  // The second row is chosen because its place, 2, differs from its id text, 7.
  dialog->processList().setCursor(dialog->processList().childObjects()[1]);
  modal::command(dialog->handle(), ProcessAttachDialog::attachButtonId);
  std::unique_ptr<AttachRecord> record = postedAttach();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->processId, 2u) << "the place in the list, not an id from the texts";
  EXPECT_EQ(record->program, "prog.exe");
  EXPECT_EQ(startup().restoreProfile, 0) << "the check box is the start option";
  // Attaching leaves the dialog up but locked, with its buttons off and closing barred, until the
  // control object answers; this keeps a second request from being sent meanwhile.
  EXPECT_FALSE(dialog->isClosable());
  EXPECT_FALSE(dialog->pushButton(0)->isEnabled());
  // The control object answers a failed attach with 16013.
  modal::command(dialog->handle(), 16013);
  EXPECT_TRUE(dialog->isClosable());
  EXPECT_TRUE(dialog->pushButton(0)->isEnabled());
  manager_->popDialog();
}

TEST_F(Attach, WithoutTheNameCapabilityAnEmptyTextAndTheCheckBoxOnRowNine) {
  ProcessAttachDialog *dialog = open(attachBit, 0, twoColumns, twoProcesses);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameField(), nullptr);
  ASSERT_NE(dialog->startOptionBox(), nullptr);
  // Row 9 here against row 12 above: without the name field the check box moves up.
  EXPECT_EQ(modal::rowOf(dialog->client(), *dialog->startOptionBox()), 9u);
  dialog->processList().setCursor(dialog->processList().childObjects()[0]);
  modal::command(dialog->handle(), ProcessAttachDialog::attachButtonId);
  std::unique_ptr<AttachRecord> record = postedAttach();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->processId, 1u);
  // Without a name field the record still arrives complete, with an empty program name.
  EXPECT_EQ(record->program, "");
  manager_->popDialog();
}

TEST_F(Attach, WithGeneralFunctionThirtyNoCheckBoxAndTheStartOptionUnchanged) {
  ProcessAttachDialog *dialog = open(attachBit, function30, twoColumns, twoProcesses);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->startOptionBox(), nullptr);
  startup().setRestoreProfile(1);
  dialog->processList().setCursor(dialog->processList().childObjects()[0]);
  modal::command(dialog->handle(), ProcessAttachDialog::attachButtonId);
  // The returned record is a temporary and is freed at the end of this statement.
  EXPECT_NE(postedAttach(), nullptr);
  // With no box to read, attaching must leave the option at the 1 set above instead of writing a
  // default.
  EXPECT_EQ(startup().restoreProfile, 1);
  manager_->popDialog();
}

TEST_F(Attach, AnEmptyListThenAttachDismissesAsCancelled) {
  // No columns and no processes: the dialog still opens and is shown, but there is no row for
  // Attach to work on.
  ProcessAttachDialog *dialog = open(attachBit, 0, "0", "0 0");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->processList().childObjects().empty());
  EXPECT_TRUE(dialog->isVisible());
  modal::command(dialog->handle(), ProcessAttachDialog::attachButtonId);
  EXPECT_EQ(postedAttach(), nullptr);
  // Dismissing only hides the dialog and posts the cancel. It stays on the stack, which is why the
  // test still has to pop it.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(postedCancel()) << "the control object takes it off the stack";
  manager_->popDialog();
}

TEST_F(Attach, CancelWhileARequestIsOutstandingKeepsTheDialog) {
  ProcessAttachDialog *dialog = open(attachBit, 0, twoColumns, twoProcesses);
  ASSERT_NE(dialog, nullptr);
  // Puts the dialog into the state an outstanding attach leaves it in, without sending one.
  dialog->disableButtonsExceptHelp();
  control_->requestPending = 1;
  modal::command(dialog->handle(), 2);
  EXPECT_FALSE(postedCancel());
  // The first Cancel does not dismiss, but it unlocks the dialog, so a second one can be pressed
  // once the request is over.
  EXPECT_TRUE(dialog->pushButton(0)->isEnabled());
  EXPECT_TRUE(dialog->isClosable());
  control_->requestPending = 0;
  modal::command(dialog->handle(), 2);
  EXPECT_TRUE(postedCancel());
  manager_->popDialog();
}

TEST_F(Attach, MoreThanTenColumnsAreNotRead) {
  // Builds a count of 11 and then the columns C0 to C10. Ten are taken, numbered from 0, so the
  // last heading shown is C9 and C10 is dropped.
  std::string eleven = "11";
  for (int i = 0; i < 11; ++i)
    eleven += " " + std::to_string(i) + " \"C" + std::to_string(i) + "\" 0 0";
  ProcessAttachDialog *dialog = open(attachBit, 0, eleven, "0 0");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->columnCount(), 10u);
  EXPECT_EQ(shownHeadings(*dialog).back(), "C9");
  manager_->popDialog();
}

TEST_F(Attach, CancelAndItsRequestCheckGoToTheManagersServices) {
  ProcessAttachDialog *fixtureDialog = open(attachBit, 0, twoColumns, twoProcesses);
  ASSERT_NE(fixtureDialog, nullptr);
  // The fixture's own dialog is opened and popped first, so that control_ is set up and can lend
  // its settings and features below. It has used up the once answers, hence the new script.
  manager_->popDialog();
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_file_options", attachBit}}) +
                                 "once dbs_process_details_sync 0 " + twoColumns + "\n" +
                                 "once dbs_process_list_sync 0 " + twoProcesses + "\n"));
  RecordingSessionServices services;
  // Both pointers are borrowed from control_, which has to outlive SERVICES and the manager using
  // them.
  services.settings = control_->settingsManager.get();
  services.features = control_->engineFeatures_.get();
  // Declared after SERVICES, so it is destroyed first and never refers to services that are gone.
  DialogManager manager(services);
  // The dialog fetches the engine's process list through the services as it opens.
  ASSERT_EQ(manager.openProcessAttachDialog(nullptr), 1);
  auto *dialog = dynamic_cast<ProcessAttachDialog *>(manager.topDialog());
  ASSERT_NE(dialog, nullptr);
  // One wait for each reading: the column details and the process list.
  EXPECT_EQ(services.count("waitForEngineReply("), 2u);
  // Drops the waits of the opening, so that the comparisons below see nothing but what Cancel
  // causes.
  services.clearCalls();
  services.pending = true;
  modal::command(dialog->handle(), 2);
  EXPECT_TRUE(services.calls().empty()) << "kept while the services' request is pending";
  services.pending = false;
  modal::command(dialog->handle(), 2);
  // Comparing the whole list shows that exactly one event was sent and no other service was
  // called.
  EXPECT_EQ(services.calls(), std::vector<std::string>{
                                  "sendEvent(" + std::to_string(UIEV_DIALOG_CANCELLED) + ",0,0)"});
  EXPECT_FALSE(postedCancel()) << "nothing reaches the control object's own queue";
  manager.popDialog();
}

} // namespace
