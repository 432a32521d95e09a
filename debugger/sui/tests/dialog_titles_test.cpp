// Every dialog of the window program has its title in the resource library,
// and so has every label that takes its text from there by its own number:
// also the dialogs no menu opens at a stop (the source file prompt, the
// representation, ambiguous location, exception and stop-reason dialogs).
#include "breakpoints/address_breakpoint_dialog.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "control/startup_dialog.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/ambiguous_context_dialog.hpp"
#include "dialogs/entry_selection_dialog.hpp"
#include "dialogs/environment_dialog.hpp"
#include "dialogs/exception_dialogs.hpp"
#include "dialogs/help_notice_dialog.hpp"
#include "dialogs/job_list_dialog.hpp"
#include "dialogs/locate_entry_dialog.hpp"
#include "dialogs/message_queue_dialog.hpp"
#include "dialogs/modules_dialog.hpp"
#include "dialogs/number_entry_dialog.hpp"
#include "dialogs/parent_owner_dialogs.hpp"
#include "dialogs/process_attach_dialog.hpp"
#include "dialogs/product_information_dialog.hpp"
#include "dialogs/profile_dialog.hpp"
#include "dialogs/profile_directory_dialogs.hpp"
#include "dialogs/representation_dialog.hpp"
#include "dialogs/session_settings_dialog.hpp"
#include "dialogs/source_file_dialogs.hpp"
#include "dialogs/source_file_path_dialog.hpp"
#include "dialogs/stop_reason_dialogs.hpp"
#include "monitors/monitor_expression_dialog.hpp"
#include "monitors/monitor_options_dialog.hpp"
#include "registers/register_style_dialog.hpp"
#include "services/error_reporting.hpp"
#include "stack/stack_dialog.hpp"
#include "storage/storage_expression_dialog.hpp"
#include "storage/storage_settings_dialog.hpp"
#include "views/find_text_dialog.hpp"
#include "views/go_to_line_dialog.hpp"
#include "views/program_view_settings_dialog.hpp"
#include "views/source_info_dialog.hpp"
#include "views/view_colours_dialog.hpp"
#include "views/view_file_list_dialog.hpp"

#include <string>
#include <vector>

namespace {

// One row of the table below: a dialog's class name and the text numbers looked up for it. A
// dialog joins the test only by a row added by hand; nothing collects the classes, so one without
// a row goes unchecked and the test still passes.
struct DialogTexts {
  // Used only in the failure message. No lookup goes by it, so it has to be kept in step with the
  // class named in the same row by hand, or a failure will point at the wrong dialog.
  const char *dialog;
  // The numbers are taken from the dialog classes' own constants, so renumbering a dialog needs no
  // change here. Length varies by row: StackDialog has one, SourceFilePromptDialog has three (its
  // title and two labels), ProcessAttachDialog has four. A label belongs here only if it takes its
  // text by its own number. The loop treats all entries alike, so putting the title first helps
  // the reader and does not affect the check. A row with no numbers would pass without checking
  // anything.
  std::vector<unsigned long> ids; // the title's first
};

// The breakpoints window's two dialogs are left out: that window kind has
// no body yet, so nothing opens them.
const std::vector<DialogTexts> kDialogs = {
    {"LineBreakpointDialog", {LineBreakpointDialog::dialogId}},
    {"EntryBreakpointDialog", {EntryBreakpointDialog::dialogId}},
    {"AddressBreakpointDialog", {AddressBreakpointDialog::dialogId}},
    {"WatchBreakpointDialog", {WatchBreakpointDialog::dialogId}},
    {"LoadBreakpointDialog", {LoadBreakpointDialog::dialogId}},
    {"AddModuleDialog", {AddModuleDialog::dialogId}},
    {"CommandLogDialog", {CommandLogDialog::dialogId}},
    {"AmbiguousContextDialog", {AmbiguousContextDialog::dialogId}},
    {"EntrySelectionDialog", {EntrySelectionDialog::dialogId}},
    {"EnvironmentDialog", {EnvironmentDialog::dialogId}},
    {"ExceptionHandlingDialog",
     {ExceptionHandlingDialog::dialogId, ExceptionHandlingDialog::groupId}},
    {"ExceptionOccurredDialog", {ExceptionOccurredDialog::dialogId}},
    {"HelpNoticeDialog", {HelpNoticeDialog::dialogId}},
    {"JobListDialog", {JobListDialog::dialogId}},
    {"LocateEntryDialog", {LocateEntryDialog::dialogId}},
    {"VJDebuggingDialog", {VJDebuggingDialog::dialogId}},
    {"ModulesDialog", {ModulesDialog::dialogId}},
    {"NumberEntryDialog", {NumberEntryDialog::dialogId}},
    {"ProcessAttachDialog",
     {ProcessAttachDialog::dialogId, ProcessAttachDialog::groupId, ProcessAttachDialog::nameLabelId,
      ProcessAttachDialog::startOptionBoxId}},
    {"ProductInformationDialog", {ProductInformationDialog::dialogId}},
    {"ProfileDialog", {ProfileDialog::dialogId}},
    {"ProfileDirectoryDialog", {ProfileDirectoryDialog::dialogId}},
    {"ProfileFilesDialog", {ProfileFilesDialog::dialogId}},
    {"RepresentationDialog", {RepresentationDialog::dialogId}},
    {"SessionSettingsDialog", {SessionSettingsDialog::dialogId}},
    {"ViewFileNameDialog", {ViewFileNameDialog::dialogId, ViewFileNameDialog::labelId}},
    {"SourceFilePromptDialog",
     {SourceFilePromptDialog::dialogId, SourceFilePromptDialog::firstLabelId,
      SourceFilePromptDialog::secondLabelId}},
    {"SourceFilePathDialog", {SourceFilePathDialog::dialogId}},
    {"StartupDialog", {StartupDialog::dialogId}},
    {"StopReasonChoiceDialog", {StopReasonChoiceDialog::dialogId}},
    {"StopReasonOptionDialog", {StopReasonOptionDialog::dialogId}},
    {"MonitorExpressionDialog", {MonitorExpressionDialog::dialogId}},
    {"MonitorOptionsDialog", {MonitorOptionsDialog::dialogId}},
    {"RegisterStyleDialog", {RegisterStyleDialog::dialogId}},
    {"StackDialog", {StackDialog::dialogId}},
    {"StorageExpressionDialog", {StorageExpressionDialog::dialogId}},
    {"StorageSettingsDialog", {StorageSettingsDialog::dialogId}},
    {"FindTextDialog", {FindTextDialog::dialogId}},
    {"GoToLineDialog", {GoToLineDialog::dialogId}},
    {"ProgramViewSettingsDialog", {ProgramViewSettingsDialog::dialogId}},
    {"SourceInfoDialog", {SourceInfoDialog::dialogId}},
    {"ViewColoursDialog", {ViewColoursDialog::dialogId}},
    {"ViewFileListDialog", {ViewFileListDialog::dialogId}},
};

// Adds nothing to DialogTest; it exists because TEST_F takes the suite name from a fixture class,
// and this keeps these results under a name of their own.
class DialogTitles : public DialogTest {};

// Looks the texts up directly and opens no dialog, which is how dialogs that are hard to reach by
// a menu are covered as well. It therefore proves that a text exists under each listed number,
// while what a dialog really shows in its title bar is left to that dialog's own tests.
TEST_F(DialogTitles, EveryDialogHasItsTitleAndItsNumberedLabelsInTheResourceLibrary) {
  // EXPECT_NE lets the loop go on after a failure, so a single run lists each missing text. The
  // message gives both parts of the row: a missing group label of ExceptionHandlingDialog is
  // reported as "ExceptionHandlingDialog: text" followed by the value of groupId. The cast is
  // there because resourceText is called with an int while the table holds unsigned long, so the
  // numbers must stay within the range of int.
  for (const DialogTexts &dialog : kDialogs)
    for (const unsigned long id : dialog.ids)
      EXPECT_NE(resourceText(static_cast<int>(id)), "") << dialog.dialog << ": text " << id;
}

} // namespace
