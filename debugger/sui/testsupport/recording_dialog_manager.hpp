// RecordingDialogManager: a dialog manager for the window program's unit
// tests. Its stack and the openers the windows call are written to a list of
// calls and make no dialog; whether a modal dialog is open, and what the
// dialogs answer, is what the test set. The openers it leaves alone are the
// real ones: their dialogs register with it and go again at once.
#pragma once

#include "dialogs/dialog_manager.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// What a recording dialog manager answers.
struct DialogAnswers {
  // Whether a modal dialog is open.
  bool modalDialogOpen = false;
  // What the user does in a program view's find dialog (given the manager
  // and the view).
  std::function<void(DialogManager &, IWindow *)> findDialog;
  // The number the number entry dialog confirms (0: cancelled).
  int32_t numberEntryAnswer = 0;
  // What the stop dialogs answer, and what happens while one is up.
  unsigned long dialogAnswer = 0;
  std::function<void(SessionServices &services)> whileStopDialog;
  // The source file prompt's answers, taken in order, one a prompt; with
  // none left the prompt gives no answer.
  struct PromptAnswer {
    bool cancelled = false;
    std::string name;
  };
  std::deque<PromptAnswer> promptAnswers;
  // What the entry selection dialog answers (none: Cancel, nothing chosen).
  std::function<unsigned long(uint16_t viewNumber, int flags, uint16_t partId,
                              const std::string &name, uint32_t search, uint32_t &entry)>
      entryChooser;
};

class RecordingDialogManager : public DialogManager {
public:
  // The calls go to CALLS, as "name(arguments)"; RELEASES, when given,
  // counts the managers that went.
  RecordingDialogManager(SessionServices &services, std::vector<std::string> &calls,
                         DialogAnswers &answers, int *releases = nullptr);
  ~RecordingDialogManager() override;

  // "pushDialog()", "popDialog()", "raiseModalDialog()" (a busy check while
  // a modal dialog is open), "activateTopDialog()", "postCommandToTop(16)",
  // "dismissTop(16)"; nothing is stacked, so the top is null.
  void pushDialog(DebuggerDialog *dialog) override;
  DebuggerDialog *topDialog() const override;
  void popDialog() override;
  bool isModalDialogOpen() const override;
  bool isModalDialogBusy() override;
  void activateTopDialog() override;
  void postCommandToTop(unsigned long command) override;
  void dismissTop(unsigned long result) override;

  // Each answers 1 and writes its arguments: "openStartupDialog()",
  // "openLineBreakpointDialog(process,7,3,2,1,42,1)" ...
  int openStartupDialog(ControlObjectWindow &control) override;
  int openDataRepresentationDialog(IWindow *owner, LanguageEntry &language, int pop) override;
  int openProductInformation(IWindow *owner, int pop) override;
  int openProcessAttachDialog(IWindow *owner) override;
  int openProgramViewDialog16420(IWindow *parent, IWindow *owner, const std::string &text,
                                 int pop) override;
  int openLineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                               int pop) override;
  int openEntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                                int pop) override;
  int openAddressBreakpointDialog(IWindow *owner, const std::string &address, int pop) override;
  int openWatchBreakpointDialog(IWindow *owner, const std::string &expression, int pop) override;
  int openLoadBreakpointDialog(IWindow *owner, uint8_t breakpointType, const std::string &name,
                               int pop) override;
  int openModulesDialog(IWindow *owner, DebuggeeThread *thread, int pop) override;
  int openLocateEntryDialog(IWindow *owner, DebuggeeThread *thread, const std::string &name,
                            int pop) override;
  int openNumberEntryDialog(IWindow *owner, NumberEntryValue &value, const NumberRange &range,
                            int pop) override;

  unsigned long showExceptionOccurredDialog(int reason, const std::string &message,
                                            int attachFlag) override;
  unsigned long showStopReasonChoiceDialog() override;
  bool showStopReasonOptionDialog(const std::string &program) override;

  void openGoToLineDialog(IWindow *view, const std::string &initial) override;
  bool promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled) override;
  void openViewFileNameDialog(IWindow *view, SourceFileRenamer &renamer,
                              const std::string &name) override;
  void openViewColours(
      IWindow *owner, ProgramView &view,
      const std::array<ProgramViewColourPair, ProgramViewSettings::pairCount> &pairs) override;
  void openSourceInformation(IWindow *view, const std::array<std::string, 4> &texts) override;
  bool openViewCommandDialog(IWindow *view, unsigned long command,
                             const std::string &text) override;
  void openMonitorExpressionDialog(ProgramView &view, const std::string &expression,
                                   const std::string &partName, int32_t line,
                                   const std::string &viewText, int32_t threadNumber) override;
  unsigned long runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber, int flags,
                                        uint16_t partId, const std::string &name, uint32_t search,
                                        uint32_t &entry) override;

protected:
  // Nothing was stacked: a dialog a real opener made goes at once, as the
  // real manager lets one go that never registered.
  bool adopt(std::unique_ptr<DebuggerDialog> dialog) override;

private:
  void record(std::string call) { calls_.push_back(std::move(call)); }

  std::vector<std::string> &calls_;
  DialogAnswers &answers_;
  int *releases_;
};
