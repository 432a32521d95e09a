// DialogManager: the stack of the session's open dialogs. At most one modal
// dialog is shown at a time: an opener called while one is up brings it
// forward with a beep and creates nothing. The stack's operations and the
// openers the windows call are virtual: a window's tests hand in a manager
// that records them.
#pragma once

#include "settings/program_view_settings.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AddressBreakpointRecord;
class BreakpointsWindow;
class ControlObjectWindow;
class DebuggeeProcess;
class DebuggeeThread;
class DebuggerDialog;
struct EntryBreakpointRecord;
class IWindow;
class LanguageEntry;
struct LineBreakpointRecord;
struct LoadBreakpointRecord;
class SessionServices;
class ProgramView;
class RegisterStyleSource;
class StackWindow;
class StorageWindow;
struct WatchBreakpointRecord;
struct EntryBreakpointPreset;
struct LineBreakpointPreset;
struct NumberEntryValue;
struct NumberRange;

using ProgramViewColourPair = ProgramViewSettings::ColorPair;

class SourceFileRenamer;
class DialogManager {
public:
  // The new-breakpoint dialogs it opens are made with SERVICES.
  explicit DialogManager(SessionServices &services);
  SessionServices &services() const { return services_; }
  // Deletes every dialog still on the stack, the startup dialog included.
  virtual ~DialogManager();
  DialogManager(const DialogManager &) = delete;
  DialogManager &operator=(const DialogManager &) = delete;

  // The text last confirmed in the program views' find dialog.
  std::string viewDialogText;
  // 1 while the entry dialog of a program view opens.
  int opening = 0;

  // A dialog registers itself from its constructor, before it runs.
  virtual void pushDialog(DebuggerDialog *dialog);
  virtual DebuggerDialog *topDialog() const;
  // How many entries the stack holds.
  std::size_t stackDepth() const { return stack_.size(); }
  // Removes the top dialog and deletes it when the manager owns it; the
  // startup dialog is hidden and stays on top.
  virtual void popDialog();
  virtual bool isModalDialogOpen() const;
  // When a modal dialog is open: focuses it, beeps and answers true.
  virtual bool isModalDialogBusy();
  // The top dialog, focused and shown.
  virtual void activateTopDialog();
  // The control object's name for isModalDialogBusy.
  void raiseModalDialog() { isModalDialogBusy(); }
  // Posts COMMAND to the top dialog's frame.
  virtual void postCommandToTop(unsigned long command);
  // Dismisses the top dialog's frame with RESULT.
  virtual void dismissTop(unsigned long result);
  DebuggerDialog *startupDialog() const { return startupDialog_; }

  // The openers' common steps: refused while a modal dialog is open;
  // otherwise makes the dialog (which registers with the manager and, when
  // modal, returns once closed) and pops it when POP is not 0. Answers 1 when
  // made.
  template <typename Dialog, typename... Args> int open(int pop, Args &&...args) {
    if (isModalDialogBusy())
      return 0;
    adopt(std::make_unique<Dialog>(std::forward<Args>(args)..., *this));
    if (pop != 0)
      popDialog();
    return 1;
  }
  // The program view's entry dialog, opened while another may be up: a
  // deferred event waiting in the queue is held back until it has closed,
  // then handed to the control object.
  template <typename Dialog, typename... Args>
  int openEntry(int pop, IWindow *parent, IWindow *owner, Args &&...args) {
    opening = 1;
    const Held held = holdDeferredEvent();
    adopt(std::make_unique<Dialog>(parent, entryOwner(owner), std::forward<Args>(args)..., *this));
    if (pop != 0)
      popDialog();
    if (held.taken)
      deliverDeferredEvent(held);
    opening = 0;
    return 1;
  }
  // The owner of an entry dialog: the top dialog's frame while it is shown.
  IWindow *entryOwner(IWindow *owner) const;

  // Where the engine can load programs: shows the startup dialog again
  // (command 16012) or makes it from CONTROL's program and options. Refused
  // while a modal dialog is open.
  virtual int openStartupDialog(ControlObjectWindow &control);
  // Where the engine can attach to running processes: the attach dialog,
  // which shows itself and stays on the stack until the control object's
  // attach events pop it. Refused while a modal dialog is open.
  virtual int openProcessAttachDialog(IWindow *owner);
  // The debuggee's environment texts.
  int openEnvironmentDialog(IWindow *parent, IWindow *owner, int pop = 1);
  // The default representations of LANGUAGE's data types.
  virtual int openDataRepresentationDialog(IWindow *owner, LanguageEntry &language, int pop = 1);
  // The product information over OWNER, tried in order: the HTML form, the
  // integration library's, the built-in dialog (popped when POP is not 0).
  virtual int openProductInformation(IWindow *owner, int pop = 1);
  int openSourceFilePathDialog(IWindow *parent, IWindow *owner, int pop = 1);
  int openCommandLogDialog(IWindow *parent, IWindow *owner, int pop = 0);
  // The display style of WINDOW's registers window; the window reads the
  // answer from the top and pops.
  int openRegisterDisplayStyleDialog(IWindow *parent, RegisterStyleSource &window, int pop = 0);
  int openAddModuleDialog(IWindow *parent, IWindow *owner, int pop = 1);
  int openMonitorDialog(IWindow *parent, IWindow *owner, int pop = 1);
  int openProfileDirectoryDialog(IWindow *parent, IWindow *owner, int pop = 1);
  int openProfileFilesDialog(IWindow *parent, IWindow *owner, int pop = 1);
  int openProfileDialog(IWindow *owner, int pop = 1);
  int openSessionControlDialog(IWindow *owner, int pop = 0);
  int openSourceInformationDialog(IWindow *parent, IWindow *owner,
                                  const std::array<std::string, 4> &texts, int pop = 1);
  // A program view's entry dialog (see openEntry): the source file prompt;
  // TEXT is the name asked about and, after OK, the name entered.
  int openProgramViewEntryDialog(IWindow *parent, IWindow *owner, std::string &text, int pop = 0);
  int openProgramViewTextDialog(IWindow *parent, IWindow *owner, const std::string &text,
                                int pop = 1);
  // The find dialog of a program view, starting with TEXT.
  virtual int openProgramViewDialog16420(IWindow *parent, IWindow *owner, const std::string &text,
                                         int pop = 1);
  int openProgramViewDialog16430(IWindow *parent, IWindow *owner, const std::string &text,
                                 int pop = 1);
  // The view file name dialog: renames VIEW's current source file.
  int openProgramViewDialog16360(IWindow *parent, IWindow *owner, SourceFileRenamer &view,
                                 const std::string &text, int pop = 1);
  // A program view's colours: the eight pairs it shows.
  int openProgramViewDialog16370(IWindow *parent, IWindow *owner, ProgramView &view,
                                 const std::array<ProgramViewColourPair, 8> &pairs, int pop = 1);
  // The settings every program view shares, asked for from VIEW.
  int openProgramViewSettingsDialog(IWindow *parent, IWindow *owner, ProgramView *view,
                                    int pop = 1);
  // The engine's message-queue debugging mode.
  int openVJDebuggingDialog(IWindow *parent, IWindow *owner, int pop = 1);
  // The list of the engine's exceptions and their statuses.
  int openExceptionDialog(IWindow *parent, IWindow *owner, int pop = 1);
  // The breakpoint dialogs: a breakpoint's change, or a new one from what
  // the caller shows.
  int openChangeLineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner,
                                     DebuggeeProcess *process, int pop = 1);
  int openChangeEntryBreakpointDialog(EntryBreakpointRecord &breakpoint, IWindow *owner,
                                      int pop = 1);
  int openChangeAddressBreakpointDialog(AddressBreakpointRecord &breakpoint, IWindow *owner,
                                        int pop = 1);
  int openChangeWatchBreakpointDialog(WatchBreakpointRecord &breakpoint, IWindow *owner,
                                      int pop = 1);
  int openChangeLoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner, int pop = 1);
  virtual int openLineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                                       int pop = 1);
  virtual int openEntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                                        int pop = 1);
  virtual int openAddressBreakpointDialog(IWindow *owner, const std::string &address, int pop = 1);
  virtual int openWatchBreakpointDialog(IWindow *owner, const std::string &expression, int pop = 1);
  virtual int openLoadBreakpointDialog(IWindow *owner, uint8_t breakpointType,
                                       const std::string &name, int pop = 1);
  // The breakpoints window's and the stack window's dialogs: the window
  // reads the answer from the top and pops.
  int openBreakpointsDialog16106(IWindow *parent, BreakpointsWindow &window, int pop = 0);
  int openBreakpointsDialog16097(IWindow *parent, BreakpointsWindow &window, int pop = 0);
  int openStackDialog(IWindow *parent, StackWindow &window, int pop = 0);
  // A storage window's expression and display dialogs (OWNER its frame).
  int openStorageDialog16460(IWindow *parent, IWindow *owner, StorageWindow &window,
                             uint16_t storageId, int pop = 0);
  int openStorageDialog16470(IWindow *parent, IWindow *owner, StorageWindow &window, int pop = 0);
  // An expression to monitor, in the evaluation context VIEW shows.
  int openMonitorDialog16200(ProgramView &view, const std::string &expression,
                             const std::string &partName, int32_t line, const std::string &viewText,
                             int32_t threadNumber, int pop = 1);
  virtual int openModulesDialog(IWindow *owner, DebuggeeThread *thread, int pop = 1);
  // NAME is copied: the caller's text may change while the dialog runs.
  virtual int openLocateEntryDialog(IWindow *owner, DebuggeeThread *thread, const std::string &name,
                                    int pop = 1);
  virtual int openNumberEntryDialog(IWindow *owner, NumberEntryValue &value,
                                    const NumberRange &range, int pop = 1);
  // The stop-reason dialogs (pop 0 leaves the answered dialog on top for
  // its caller to read and pop).
  int openStopReasonChoiceDialog(IWindow *owner, IWindow *parent, int pop = 0);
  int openStopReasonOptionDialog(IWindow *owner, IWindow *parent, const std::string &program,
                                 int pop = 0);
  // The stop dialogs, shown modally; each answers the button chosen (the
  // option dialog whether its second option was chosen).
  virtual unsigned long showExceptionOccurredDialog(int reason, const std::string &message,
                                                    int attachFlag);
  virtual unsigned long showStopReasonChoiceDialog();
  virtual bool showStopReasonOptionDialog(const std::string &program);

  // A program view's dialogs, over VIEW.
  // The go-to-line dialog, its field starting with INITIAL.
  virtual void openGoToLineDialog(IWindow *view, const std::string &initial);
  // Asks for the name under which the source file NAME is to be read: false
  // when no answer came back; otherwise CANCELLED, and on OK the entered name
  // in NAME.
  virtual bool promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled);
  // The view file name dialog, renaming through RENAMER.
  virtual void openViewFileNameDialog(IWindow *view, SourceFileRenamer &renamer,
                                      const std::string &name);
  // The colours dialog over OWNER, starting from VIEW's PAIRS.
  virtual void
  openViewColours(IWindow *owner, ProgramView &view,
                  const std::array<ProgramViewColourPair, ProgramViewSettings::pairCount> &pairs);
  // The source information window with its four texts.
  virtual void openSourceInformation(IWindow *view, const std::array<std::string, 4> &texts);
  // The dialog of a program view's command COMMAND (see program_view_dialogs.hpp);
  // false for a command without a dialog of its own.
  virtual bool openViewCommandDialog(IWindow *view, unsigned long command, const std::string &text);
  // An expression to monitor, popped when it ends.
  virtual void openMonitorExpressionDialog(ProgramView &view, const std::string &expression,
                                           const std::string &partName, int32_t line,
                                           const std::string &viewText, int32_t threadNumber);
  // The entry selection of the entry lookup (see entry_selection.hpp).
  virtual unsigned long runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber, int flags,
                                                uint16_t partId, const std::string &name,
                                                uint32_t search, uint32_t &entry);

protected:
  // Takes DIALOG when it registered; answers whether it did.
  virtual bool adopt(std::unique_ptr<DebuggerDialog> dialog);
  // Makes the startup dialog over CONTROL, which registers with the manager
  // and shows itself without a modal loop.
  virtual std::unique_ptr<DebuggerDialog> makeStartupDialog(ControlObjectWindow &control);

private:
  struct Held {
    bool taken = false;
    void *window = nullptr;
    unsigned long parameter1 = 0, parameter2 = 0;
  };
  Held holdDeferredEvent();
  void deliverDeferredEvent(const Held &held);

  std::vector<DebuggerDialog *> stack_;
  SessionServices &services_;
  std::vector<std::unique_ptr<DebuggerDialog>> owned_;
  DebuggerDialog *startupDialog_ = nullptr;
};

// The model's requests while a modal dialog is open: beeps, brings the
// dialog to the front and answers true (false without a manager).
bool refusedForModalDialog(const SessionServices &services);
