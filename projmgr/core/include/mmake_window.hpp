// IPHMMakeWindow: the makefile generator's window front end. It lists a
// project's actions and, for the chosen actions, the files they take; it runs
// the engine on a thread of its own and shows what the engine reports in two
// status lines, in message boxes and in the results window. Opening,
// refreshing and refilling the files list run on worker threads too; their
// changes of the window are made on the window's own thread.
#pragma once

#include <iph_window_save.hpp>
#include <mmake_batch.hpp>

#include <iaccel.hpp>
#include <icanvas.hpp>
#include <icontrol.hpp>
#include <idll.hpp>
#include <ihelp.hpp>
#include <ilistctl.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>
#include <imouse.hpp>
#include <iselhdr.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IPHMMakeWindow;
class IPHUtilMutexSem;
class IThread;

// Keeps the wait pointer over the window's controls while the window is busy.
class IPHMoveHandler : public IHandler {
public:
  explicit IPHMoveHandler(IPHMMakeWindow *window) : window_(window) {}
  void enable(bool on = true) { enabled_ = on; }
  void disable() { enable(false); }
  bool isEnabled() const { return enabled_; }
  bool dispatchHandlerEvent(IEvent &event) override;

private:
  IPHMMakeWindow *window_;
  std::atomic<bool> enabled_{true};
};

// The selection of the window's lists changed: the actions list refills the
// files list on a worker, the files list re-evaluates the window's enabling.
class IPHSelectHandler : public ISelectHandler {
protected:
  bool selected(ISelectEvent &event) override;
};

class IPHMMakeWindow : public IFrameWindow,
                       public ICommandHandler,
                       public IMouseHandler,
                       public IPHMMake {
public:
  enum Ids : unsigned long {
    windowId = 4050,
    popupMenuId = 4040,
    clientId = 4055,
    statusCanvasId = 4058,
    statusLine1Id = 4059,
    statusLine2Id = 4060,
    actionsLabelId = 4061,
    filesLabelId = 4062,
    filesListId = 4063,
    actionsListId = 4064,
    makeId = 4051,
    stopId = 4052,
    resultsId = 4053,
    refreshId = 4054,
    resultWindowId = 4070
  };
  enum Commands : unsigned long {
    openCommand = 4011,
    exitCommand = 4012,
    saveCommand = 4013,
    saveExitCommand = 4014,
    listSettingCommand = 4021,
    autoSelectCommand = 4022,
    showResultsCommand = 4023,
    dependCommand = 4024,
    confirmCommand = 4025,
    howDoICommand = 4031,
    productInfoCommand = 4032,
    generalHelpCommand = 4033,
    helpIndexCommand = 4034,
    usingHelpCommand = 4035,
    selectAllCommand = 4041,
    deselectAllCommand = 4042,
    showErrorCommand = 4090,
    askQuestionCommand = 4091
  };

  IPHMMakeWindow(IPH_ULONG id, const IString &project, const IPHMMakeOptions &options);
  ~IPHMMakeWindow() override;

  // Front-end operations shown in the window.
  void displayMessage(int line, char *text) override;
  void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN insertFirst) override;
  void displayResult() override;
  int queryUser(IPH_ULONG number, char *insert1, char *insert2, char *insert3) override;
  void reportError(IPH_ULONG number, char *insert1, char *insert2, char *insert3) override;
  void reportError(_ORLOP_ARG_RC *record, char *text1, char *text2, char *text3) override;
  void setAsRunning(int32_t running) override;
  int32_t buildLists(_ORLOP_ACTIONS_LIST **actions, _ORLOP_FILENAMES_LIST **files,
                     IString *actionSet, IString *fileSet) override;
  int32_t loadSettings() override;
  int32_t refreshProject() override;
  int32_t startOrlopThread(IPHOrlop *orlop) override;

  // The question or error handed over by another thread, on the window's
  // thread.
  int queryUser();
  void reportError();

  void setAsOpening(IPH_BOOLEAN opening);
  void setAsSelecting(IPH_BOOLEAN selecting);
  // The files list's selection decides the enabling.
  void selectSource();
  // The help viewer on the solution's "How do I" help, or the general one
  // while no project is open.
  static void showHowDoI();
  // Stops a run or an opening, waits for it and closes the window.
  void stopGracefully();

  using IPHMMake::openProject;
  // Asks for a project file and opens it.
  int32_t openProject();
  int32_t initActions(IPH_BOOLEAN);
  int32_t initFiles(IPH_BOOLEAN initial);
  void selectAction(IPH_BOOLEAN initial);
  int32_t markLastActionsAndFiles();
  int32_t markNewActions();
  int32_t AddActionToList(_ORLOP_ACTIONS_LIST *node, short item, IString *actionSet);
  int32_t AddFileToList(_ORLOP_FILENAMES_LIST *node, short item, IString *fileSet);

  // Refills the files list for the actions list's selection on a worker.
  void startSelection();
  // Runs CALL on the window's thread and waits for it.
  void onWindowThread(const std::function<void()> &call);
  // Dispatches the window thread's messages until every worker started so
  // far has ended.
  void waitForWorkers();

  IListBox &actionsList() { return actionsList_; }
  IListBox &filesList() { return filesList_; }
  IStaticText &statusLine(int line) { return line == 1 ? statusLine1_ : statusLine2_; }
  IPushButton &button(unsigned long id);
  IMenuBar *menuBar() { return menuBar_.get(); }
  IPopUpMenu &popupMenu() { return popupMenu_; }
  IHelpWindow *helpWindow() { return helpWindow_.get(); }
  IPHMoveHandler *moveHandler() { return moveHandler_.get(); }
  bool isBusy() const { return busy_ != 0; }
  int32_t areFilesSelected() const { return filesSelected_; }

protected:
  bool command(ICommandEvent &event) override;
  // The close request: true when it is refused or put off.
  bool systemCommand(ICommandEvent &event);
  bool mouseClicked(IMouseEvent &event) override;

private:
  // System commands and calls handed to the window's thread.
  class WindowEvents : public IHandler {
  public:
    explicit WindowEvents(IPHMMakeWindow *window) : window_(window) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    IPHMMakeWindow *window_;
  };

  // Starts CALL on a worker thread (shown by the usual convention when it
  // throws); the thread is joined when the window goes.
  void startWorker(std::function<void()> call, bool orlop = false);
  void setPointer();
  // Both lists take the list setting of the preferences.
  void applyListSetting();
  void closeFrame();
  bool confirm(IPH_ULONG message);
  void showFromOtherThread(IPH_ULONG command);
  // Detaches the select handler from LIST while CHANGE runs.
  void withoutSelectHandler(IListBox &list, const std::function<void()> &change);
  // The index of the files list's item PATH (case ignored), or -1.
  long findFile(const char *path);
  void releaseLock();

  IDynamicLinkLibrary resources_;
  std::unique_ptr<IHelpWindow> helpWindow_;
  IMultiCellCanvas client_;
  IStaticText actionsLabel_;
  IListBox actionsList_;
  IStaticText filesLabel_;
  IListBox filesList_;
  IPushButton makeButton_;
  IPushButton stopButton_;
  IPushButton resultsButton_;
  IPushButton refreshButton_;
  IMultiCellCanvas statusCanvas_;
  IStaticText statusLine1_;
  IStaticText statusLine2_;
  IPopUpMenu popupMenu_;
  std::atomic<int32_t> filesSelected_{0};
  IHelpHandler helpHandler_;
  IPHWindowSave placement_;
  std::unique_ptr<IAccelerator> accelerator_;
  std::unique_ptr<IPHUtilMutexSem> selectionLock_;
  std::atomic<int32_t> busy_{0};
  std::unique_ptr<IMenuBar> menuBar_;
  IString messageText_;
  IPH_ULONG messageNumber_ = 0;
  std::unique_ptr<IPHMoveHandler> moveHandler_;
  IListBox *clickedList_ = nullptr;
  std::atomic<int32_t> pendingSelections_{0};
  unsigned char answer_ = 0;
  IPHSelectHandler selectHandler_;
  WindowEvents windowEvents_;

  unsigned long windowThread_ = 0;
  bool closeConfirmed_ = false;
  std::mutex workersLock_;
  std::vector<std::unique_ptr<IThread>> workers_;
  std::atomic<int> runningWorkers_{0};
  IThread *orlopThread_ = nullptr;
};
