// The recording dialog manager: calls written down, answers set by the test.
#include "recording_dialog_manager.hpp"

#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "dialogs/number_entry_dialog.hpp"
#include "model/data_representations.hpp"

namespace {

// Takes a signed long, so narrower values widen and a negative line or pop keeps its sign: -1 is
// written as "-1".
std::string decimal(long value) { return std::to_string(value); }
// Writes only whether the pointer was given, not its address, so the recorded text is the same on
// each run and a test can compare it with a fixed string. The object is never read.
std::string present(const void *object, const char *name) {
  return object != nullptr ? name : "none";
}

} // namespace

// The call list and the answers are held by reference: both must outlive this manager, and an
// answer the test changes later counts from the next call on.
RecordingDialogManager::RecordingDialogManager(SessionServices &services,
                                               std::vector<std::string> &calls,
                                               DialogAnswers &answers, int *releases)
    : DialogManager(services), calls_(calls), answers_(answers), releases_(releases) {}

// Adds one to the counter without writing a call; the counter, when given, must still exist when
// the manager is destroyed.
RecordingDialogManager::~RecordingDialogManager() {
  if (releases_ != nullptr)
    ++*releases_;
}

// The dialog pointer is neither kept nor owned, so a push changes nothing that topDialog() or
// isModalDialogOpen() answers later.
void RecordingDialogManager::pushDialog(DebuggerDialog *) { record("pushDialog()"); }

// Null even while modalDialogOpen is set, so a caller under test has to cope with an open modal
// dialog that has no top.
DebuggerDialog *RecordingDialogManager::topDialog() const { return nullptr; }

void RecordingDialogManager::popDialog() { record("popDialog()"); }

bool RecordingDialogManager::isModalDialogOpen() const { return answers_.modalDialogOpen; }

// Leaves a trace only when it answers true. With no modal dialog open the list stays as it was, so
// a missing "raiseModalDialog()" does not prove that nobody asked.
bool RecordingDialogManager::isModalDialogBusy() {
  if (!answers_.modalDialogOpen)
    return false;
  record("raiseModalDialog()");
  return true;
}

void RecordingDialogManager::activateTopDialog() { record("activateTopDialog()"); }

void RecordingDialogManager::postCommandToTop(unsigned long command) {
  record("postCommandToTop(" + std::to_string(command) + ")");
}

void RecordingDialogManager::dismissTop(unsigned long result) {
  record("dismissTop(" + std::to_string(result) + ")");
}

// Taken by value, the dialog is destroyed along with the parameter once the call is over. False
// tells the opener that it was not kept; a raw pointer to it must not be used afterwards.
bool RecordingDialogManager::adopt(std::unique_ptr<DebuggerDialog>) { return false; }

int RecordingDialogManager::openStartupDialog(ControlObjectWindow &) {
  record("openStartupDialog()");
  return 1;
}

// Reads the entry's index only; the language entry goes back to the caller unchanged.
int RecordingDialogManager::openDataRepresentationDialog(IWindow *, LanguageEntry &language,
                                                         int pop) {
  record("openDataRepresentationDialog(" + decimal(language.index) + "," + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openProductInformation(IWindow *, int pop) {
  record("openProductInformation(" + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openProcessAttachDialog(IWindow *) {
  record("openProcessAttachDialog()");
  return 1;
}

// The call is written before the test's handler runs, so whatever the handler causes stands after
// it in the list. The handler gets the owner, the second window, and finishes before the 1 is
// returned.
int RecordingDialogManager::openProgramViewDialog16420(IWindow *, IWindow *owner,
                                                       const std::string &text, int pop) {
  record("openProgramViewDialog16420(" + text + "," + decimal(pop) + ")");
  // An empty std::function throws when called, hence the test; without a handler the dialog is
  // only written down.
  if (answers_.findDialog)
    answers_.findDialog(*this, owner);
  return 1;
}

int RecordingDialogManager::openLineBreakpointDialog(IWindow *, const LineBreakpointPreset &preset,
                                                     int pop) {
  record("openLineBreakpointDialog(" + present(preset.process, "process") + "," +
         decimal(preset.moduleId) + "," + decimal(preset.partId) + "," + decimal(preset.fileIndex) +
         "," + decimal(preset.viewNumber) + "," + decimal(preset.line) + "," + decimal(pop) + ")");
  return 1;
}

// The entry name stands between the part and the file index and is written without quoting: a name
// such as "f(int,int)" puts its own comma into the record, so compare the whole string instead of
// splitting it at commas.
int RecordingDialogManager::openEntryBreakpointDialog(IWindow *,
                                                      const EntryBreakpointPreset &preset,
                                                      int pop) {
  record("openEntryBreakpointDialog(" + present(preset.process, "process") + "," +
         decimal(preset.moduleId) + "," + decimal(preset.partId) + "," + preset.entryName + "," +
         decimal(preset.fileIndex) + "," + decimal(preset.viewNumber) + "," + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openAddressBreakpointDialog(IWindow *, const std::string &address,
                                                        int pop) {
  record("openAddressBreakpointDialog(" + address + "," + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openWatchBreakpointDialog(IWindow *, const std::string &expression,
                                                      int pop) {
  record("openWatchBreakpointDialog(" + expression + "," + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openLoadBreakpointDialog(IWindow *, uint8_t breakpointType,
                                                     const std::string &name, int pop) {
  record("openLoadBreakpointDialog(" + decimal(breakpointType) + "," + name + "," + decimal(pop) +
         ")");
  return 1;
}

int RecordingDialogManager::openModulesDialog(IWindow *, DebuggeeThread *thread, int pop) {
  record("openModulesDialog(" + present(thread, "thread") + "," + decimal(pop) + ")");
  return 1;
}

int RecordingDialogManager::openLocateEntryDialog(IWindow *, DebuggeeThread *thread,
                                                  const std::string &name, int pop) {
  record("openLocateEntryDialog(" + present(thread, "thread") + "," + name + "," + decimal(pop) +
         ")");
  return 1;
}

// Returns 1 whether the number was confirmed or not; the caller learns the outcome from
// value.accepted alone.
int RecordingDialogManager::openNumberEntryDialog(IWindow *, NumberEntryValue &value,
                                                  const NumberRange &range, int pop) {
  record("openNumberEntryDialog(" + decimal(value.current) + "," + decimal(range.minimum) + "," +
         decimal(range.maximum) + "," + decimal(pop) + ")");
  // Zero means cancelled and leaves accepted as the caller set it, so a confirmed 0 cannot be
  // played. The answer is not checked against the range: 50 is stored even when the maximum is 10.
  if (answers_.numberEntryAnswer != 0)
    value.accepted = answers_.numberEntryAnswer;
  return 1;
}

// Runs in three steps: write the call, run the test's hook on the session services, then read the
// answer. As dialogAnswer is read last, the hook can still change what this very dialog returns.
unsigned long RecordingDialogManager::showExceptionOccurredDialog(int reason,
                                                                  const std::string &message,
                                                                  int attachFlag) {
  record("showExceptionOccurredDialog(" + decimal(reason) + "," + message + "," +
         decimal(attachFlag) + ")");
  if (answers_.whileStopDialog)
    answers_.whileStopDialog(services());
  return answers_.dialogAnswer;
}

// Shares the hook and dialogAnswer with the exception dialog, so a test that brings up both has to
// change the answer in between if they are to differ.
unsigned long RecordingDialogManager::showStopReasonChoiceDialog() {
  record("showStopReasonChoiceDialog()");
  if (answers_.whileStopDialog)
    answers_.whileStopDialog(services());
  return answers_.dialogAnswer;
}

// Reduces the shared dialogAnswer to yes or no: any nonzero value is true. The whileStopDialog
// hook is not run here.
bool RecordingDialogManager::showStopReasonOptionDialog(const std::string &program) {
  record("showStopReasonOptionDialog(" + program + ")");
  return answers_.dialogAnswer != 0;
}

void RecordingDialogManager::openGoToLineDialog(IWindow *, const std::string &initial) {
  record("openGoToLineDialog(" + initial + ")");
}

// The record holds the name as it came in, before an answer replaces it. The result says whether
// an answer was there at all, and a cancelled prompt still returns true. With answers {cancelled}
// and {"/src/a.c"} queued, the first call sets cancelled and keeps the name, the second sets the
// name, and the third returns false with both arguments untouched.
bool RecordingDialogManager::promptForSourceFileName(IWindow *, std::string &name,
                                                     bool &cancelled) {
  record("promptForSourceFileName(" + name + ")");
  if (answers_.promptAnswers.empty())
    return false;
  // A copy, not a reference: pop_front() destroys the element, and its fields are read after that.
  const DialogAnswers::PromptAnswer answer = answers_.promptAnswers.front();
  answers_.promptAnswers.pop_front();
  cancelled = answer.cancelled;
  if (!cancelled)
    name = answer.name;
  return true;
}

void RecordingDialogManager::openViewFileNameDialog(IWindow *, SourceFileRenamer &,
                                                    const std::string &name) {
  record("openViewFileNameDialog(" + name + ")");
}

// Only the foreground of pair 7 reaches the record, so a change to another pair, or to a
// background, does not show in it. The array must have at least eight pairs.
void RecordingDialogManager::openViewColours(
    IWindow *, ProgramView &,
    const std::array<ProgramViewColourPair, ProgramViewSettings::pairCount> &pairs) {
  record("openViewColours(" + std::to_string(pairs[7].foreground.asRGBLong()) + ")");
}

void RecordingDialogManager::openSourceInformation(IWindow *,
                                                   const std::array<std::string, 4> &texts) {
  record("openSourceInformation(" + texts[0] + "," + texts[1] + "," + texts[2] + "," + texts[3] +
         ")");
}

bool RecordingDialogManager::openViewCommandDialog(IWindow *, unsigned long command,
                                                   const std::string &text) {
  record("openViewCommandDialog(" + std::to_string(command) + "," + text + ")");
  return true;
}

void RecordingDialogManager::openMonitorExpressionDialog(ProgramView &,
                                                         const std::string &expression,
                                                         const std::string &partName, int32_t line,
                                                         const std::string &viewText,
                                                         int32_t threadNumber) {
  record("openMonitorExpressionDialog(" + expression + "," + partName + "," + decimal(line) + "," +
         viewText + "," + decimal(threadNumber) + ")");
}

// Of the arguments only the name is written down; a test that cares about the others checks them
// in its chooser. The chooser's return value is passed on as it is, and it sets entry through the
// reference. Without a chooser the answer is 2 and entry keeps its value.
unsigned long RecordingDialogManager::runEntrySelectionDialog(IWindow *, uint16_t viewNumber,
                                                              int flags, uint16_t partId,
                                                              const std::string &name,
                                                              uint32_t search, uint32_t &entry) {
  record("runEntrySelectionDialog(" + name + ")");
  if (!answers_.entryChooser)
    return 2;
  return answers_.entryChooser(viewNumber, flags, partId, name, search, entry);
}
