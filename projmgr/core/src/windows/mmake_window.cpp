// IPHMMakeWindow: the window, its states and commands, what the engine
// reports, the engine and worker threads and closing while a run goes on.
#include "mmake_window.hpp"

#include "dezoviru_global.hpp"
#include "iph_output.hpp"
#include "iph_project.hpp"
#include "iph_result_window.hpp"
#include "iph_solution.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>
#include <iphtrwreg.hpp>

#include <idll.hpp>
#include <imsgbox.hpp>
#include <isysmenu.hpp>
#include <ithread.hpp>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <exception>

namespace {
// Lies in the range from 0x8000 that Windows leaves to applications, so it does not collide with
// system messages.
constexpr unsigned long windowCallEvent = 0x8037; // a call handed to the window's thread
constexpr IPH_ULONG errorTitle = 10030;
constexpr IPH_ULONG windowQuestionTitle = 11050;
constexpr IPH_ULONG stoppingStatus = 11031;
constexpr IPH_ULONG windowFailedStatus = 11033;
constexpr IPH_ULONG helpTitle = 11039;
constexpr IPH_ULONG exitUnsaved = 11045;
constexpr IPH_ULONG exitSaved = 11046;
constexpr IPH_ULONG saveQuestion = 11047;
constexpr IPH_ULONG openUnsaved = 11048;
constexpr IPH_ULONG windowStopped = 17403;
constexpr unsigned long helpTable = 16000;
constexpr unsigned char yes = 6;
constexpr long defaultWidth = 500;
constexpr long defaultHeight = 487;

// displayMessage takes a char * but only copies from it, which is why the literal may be passed
// with its const cast away.
char *blankText() { return const_cast<char *>(" "); }
} // namespace

// Keeps the wait pointer up while the window is busy. Returning true ends the handling of the
// mouse move, so no later handler sets another pointer. When disabled, moves pass through
// untouched.
bool IPHMoveHandler::dispatchHandlerEvent(IEvent &event) {
  if (!enabled_ || event.eventId() != WM_MOUSEMOVE)
    return false;
  window_->setMousePointer(ISystemPointerHandle(window_->isBusy() ? ISystemPointerHandle::wait
                                                                  : ISystemPointerHandle::arrow));
  return true;
}

// Receives the calls that onWindowThread sends. Parameter 2 is the address of a function object on
// the sender's stack, which stays valid because SendMessage does not return before this handler
// has finished.
bool IPHMMakeWindow::WindowEvents::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == windowCallEvent) {
    (*reinterpret_cast<const std::function<void()> *>(event.parameter2()))();
    return true;
  }
  // Windows uses the low four bits of the WM_SYSCOMMAND parameter itself, so they are masked off:
  // 0xF063 compares as 0xF060.
  if (event.eventId() == WM_SYSCOMMAND && (event.parameter1() & 0xFFF0) == ISystemMenu::idClose) {
    ICommandEvent close(event);
    return window_->systemCommand(close);
  }
  return false;
}

IPHMMakeWindow::IPHMMakeWindow(IPH_ULONG id, const IString &project, const IPHMMakeOptions &options)
    : IFrameWindow(id, nullptr, nullptr, IRectangle(), IFrameWindow::defaultStyle),
      IPHMMake(project, options), resources_(resourceFileName()), client_(clientId, this, this),
      actionsLabel_(actionsLabelId, &client_, &client_),
      actionsList_(actionsListId, &client_, &client_, IRectangle(),
                   IControl::tabStop | IListBox::multipleSelect),
      filesLabel_(filesLabelId, &client_, &client_),
      filesList_(filesListId, &client_, &client_, IRectangle(),
                 IControl::tabStop | IListBox::multipleSelect),
      makeButton_(makeId, &client_, &client_), stopButton_(stopId, &client_, &client_),
      resultsButton_(resultsId, &client_, &client_), refreshButton_(refreshId, &client_, &client_),
      statusCanvas_(statusCanvasId, this, this),
      statusLine1_(statusLine1Id, &statusCanvas_, &statusCanvas_),
      statusLine2_(statusLine2Id, &statusCanvas_, &statusCanvas_),
      popupMenu_(popupMenuId, this, &resources_), placement_("IPHMMake", "Main", this),
      selectionLock_(std::make_unique<IPHUtilMutexSem>()), windowEvents_(this) {
  IPHTrace trace("IPHMMakeWindow::IPHMMakeWindow(unsigned long,const IString&,const "
                 "IPHMMakeOptions&)",
                 2, "");
  // Has to be recorded before the first setAs... call below, because onWindowThread compares
  // against it to choose between a direct call and a message.
  windowThread_ = IThread::currentId();
  setTitle(resources_.loadString(windowId).data());
  setClient(&client_);
  actionsLabel_.setText(resources_.loadString(actionsListId).data());
  filesLabel_.setText(resources_.loadString(filesListId).data());
  for (IPushButton *pushButton : {&makeButton_, &stopButton_, &resultsButton_, &refreshButton_})
    pushButton->setText(resources_.loadString(pushButton->id()).data());

  const ISize cell = IMultiCellCanvas::defaultCell();
  client_.setRowHeight(1, 10).setRowHeight(13, 10).setColumnWidth(1, 10).setColumnWidth(10, 10);
  client_.setRowHeight(5, cell.height(), true)
      .setRowHeight(10, cell.height(), true)
      .setColumnWidth(9, cell.width(), true);
  client_.addToCell(&actionsLabel_, 2, 2, 8, 1)
      .addToCell(&actionsList_, 2, 4, 8, 2)
      .addToCell(&filesLabel_, 2, 7, 8, 1)
      .addToCell(&filesList_, 2, 9, 8, 2)
      .addToCell(&makeButton_, 2, 12)
      .addToCell(&stopButton_, 4, 12)
      .addToCell(&resultsButton_, 6, 12)
      .addToCell(&refreshButton_, 8, 12);

  const long lineHeight = static_cast<long>(std::labs(statusLine1_.font().pixelHeight()) * 13 / 10);
  statusCanvas_.setRowHeight(1, lineHeight).setRowHeight(2, lineHeight);
  statusCanvas_.setColumnWidth(1, 10).setColumnWidth(4, 10).setColumnWidth(3, cell.width(), true);
  statusCanvas_.addToCell(&statusLine1_, 2, 1, 2, 1).addToCell(&statusLine2_, 2, 2, 2, 1);
  // Comes after the rows and cells are set up, since the height of the extension is taken from the
  // canvas's computed minimum size.
  addExtension(&statusCanvas_, belowClient, statusCanvas_.minimumSize().height());

  menuBar_ = std::make_unique<IMenuBar>(windowId, this, &resources_);
  accelerator_ = std::make_unique<IAccelerator>(windowId, this, &resources_);
  // A missing icon is only traced; the window works without it.
  try {
    setIcon(windowId, resources_);
  } catch (IException &exception) {
    trace.write(exception);
  }

  moveHandler_ = std::make_unique<IPHMoveHandler>(this);
  // Disabled until one of the setAs... methods marks the window busy.
  moveHandler_->disable();
  ICommandHandler::handleEventsFor(this);
  for (IListBox *list : {&actionsList_, &filesList_}) {
    selectHandler_.handleEventsFor(list);
    IMouseHandler::handleEventsFor(list);
  }
  // actionsList_ is left out on purpose: setAsOpening attaches it while a project opens and
  // detaches it again afterwards.
  for (IWindow *window : std::initializer_list<IWindow *>{
           this, &client_, &actionsLabel_, &filesLabel_, &filesList_, &makeButton_, &stopButton_,
           &resultsButton_, &refreshButton_, &statusCanvas_, &statusLine1_, &statusLine2_})
    moveHandler_->handleEventsFor(window);
  // Must be in place before a worker starts. Without this handler a call sent from another thread
  // would come back without having run.
  windowEvents_.handleEventsFor(this);

  try {
    IString helpFile = "ORXWPLH1.HLP";
    if (dezoviruGlobal.projectFile != nullptr) {
      const IPHProject::Ptr open = IPHProject::find(dezoviruGlobal.projectName);
      if (open && open->solution() != nullptr)
        helpFile = open->solution()->helpFile();
    }
    helpWindow_ =
        std::make_unique<IHelpWindow>(helpTable, this, resources_.loadString(helpTitle).data());
    helpWindow_->setHelpLibraries(helpFile.data());
    helpWindow_->setAssociatedWindow(this);
    helpHandler_.handleEventsFor(this);
  } catch (IException &exception) {
    // An empty helpWindow_ marks help as unavailable; the help commands and the destructor test
    // for it.
    helpWindow_.reset();
    trace.write("Create help window failed.");
    trace.write(exception);
  }

  // Sets the idle state of buttons and menus. It needs menuBar_ and moveHandler_, so it cannot
  // move above their creation.
  setAsRunning(0);
  pendingSelections_ = 0;
  loadSettings();
  if (project.length() != 0) {
    // Disables the controls before the worker exists, so no command can start a second opening in
    // between.
    setAsOpening(1);
    // The worker can outlive the constructor's argument, so it gets its own copy of the name. The
    // second copy inside the lambda provides the writable buffer that openProject takes.
    const std::string name = project.str();
    startWorker([this, name] {
      std::string copy = name;
      IPHMMake::openProject(copy.data());
    });
  }
  iphtrw::ProductInformation("", "", "", 1, handle());
  bool restored = false;
  try {
    // restore also returns true when nothing was stored; isRestored is asked as well so that the
    // default size below still applies then.
    restored = placement_.restore() && placement_.isRestored();
  } catch (IException &exception) {
    // The opening worker runs already: construction goes on.
    trace.write(exception);
  }
  if (!restored) {
    const IPoint at = rect().minPoint();
    // Keeps the corner the system chose and sets only the size: a window at (40,60) gets the
    // rectangle (40,60) to (540,547).
    moveSizeTo(IRectangle(at, IPoint(at.x() + defaultWidth, at.y() + defaultHeight)));
  }
}

IPHMMakeWindow::~IPHMMakeWindow() {
  IPHTrace trace("IPHMMakeWindow::~IPHMMakeWindow()", 2, "");
  // Comes first because workers may still call into this window: the handlers, controls and menus
  // must stay usable until the last one is done.
  waitForWorkers();
  {
    std::lock_guard lock(workersLock_);
    workers_.clear();
    // orlopThread_ points into workers_, so it is reset together with the clearing, under the same
    // lock.
    orlopThread_ = nullptr;
  }
  ICommandHandler::stopHandlingEventsFor(this);
  windowEvents_.stopHandlingEventsFor(this);
  for (IListBox *list : {&actionsList_, &filesList_}) {
    selectHandler_.stopHandlingEventsFor(list);
    IMouseHandler::stopHandlingEventsFor(list);
  }
  for (IWindow *window : std::initializer_list<IWindow *>{
           this, &client_, &actionsLabel_, &actionsList_, &filesLabel_, &filesList_, &makeButton_,
           &stopButton_, &resultsButton_, &refreshButton_, &statusCanvas_, &statusLine1_,
           &statusLine2_})
    moveHandler_->stopHandlingEventsFor(window);
  if (helpWindow_)
    helpHandler_.stopHandlingEventsFor(this);
}

// Runs the call on the thread that owns the window and returns only when it is done, so callers
// may capture locals by reference. The calling thread must not hold a lock that the window's
// thread may want meanwhile, or both wait for each other.
void IPHMMakeWindow::onWindowThread(const std::function<void()> &call) {
  if (IThread::currentId() == windowThread_) {
    call();
    return;
  }
  std::exception_ptr failure;
  // An exception must not travel through the window procedure, so it is caught on the window's
  // thread and thrown again on the calling one.
  const std::function<void()> guarded = [&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  SendMessageA(handle(), windowCallEvent, 0, reinterpret_cast<LPARAM>(&guarded));
  if (failure)
    std::rethrow_exception(failure);
}

void IPHMMakeWindow::startWorker(std::function<void()> call, bool orlop) {
  // Counted before the thread exists, so waitForWorkers cannot see zero between the start of the
  // thread and its first instruction.
  ++runningWorkers_;
  // Taken now because the worker posts to the frame after its count has dropped, when the
  // destructor may already be going on; from then on the body uses no member of the window.
  HWND frame = handle();
  auto body = [this, call = std::move(call), frame] {
    try {
      call();
    } catch (...) {
      // Ends the exception here: nothing above the thread body could handle it, and the count
      // below must be lowered in either case.
      dezoviruShowException();
    }
    --runningWorkers_;
    // Wakes a waitForWorkers.
    PostMessageA(frame, WM_NULL, 0, 0);
  };
  std::lock_guard lock(workersLock_);
  workers_.push_back(std::make_unique<IThread>(std::move(body)));
  if (orlop)
    orlopThread_ = workers_.back().get();
}

void IPHMMakeWindow::startSelection() {
  startWorker([this] { selectAction(0); });
}

// Dispatches messages while it waits. Workers reach the window through SendMessage, which blocks
// them until this thread takes messages, so a plain wait for the threads could deadlock. The count
// is read again after each message.
void IPHMMakeWindow::waitForWorkers() {
  while (runningWorkers_ > 0) {
    MSG message;
    // Zero means WM_QUIT and a negative value an error; both end the wait whatever the count is.
    if (GetMessageA(&message, nullptr, 0, 0) <= 0)
      break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Maps an id to its button; an id that matches none of the cases gives the make button.
IPushButton &IPHMMakeWindow::button(unsigned long id) {
  switch (id) {
  case stopId:
    return stopButton_;
  case resultsId:
    return resultsButton_;
  case refreshId:
    return refreshButton_;
  default:
    return makeButton_;
  }
}

int32_t IPHMMakeWindow::loadSettings() {
  IPHTrace trace("IPHMMakeWindow::loadSettings()", 2, "");
  const DezoViruPreferences &p = dezoviruGlobal.preferences;
  menuBar_->checkItem(autoSelectCommand, p.autoSelectFiles != 0)
      .checkItem(showResultsCommand, p.showResults != 0)
      .checkItem(dependCommand, p.dependOnMakefile != 0)
      .checkItem(confirmCommand, p.noConfirm == 0)
      .checkItem(listSettingCommand, p.listSetting != 0);
  applyListSetting();
  return 1;
}

void IPHMMakeWindow::applyListSetting() {
  const bool on = dezoviruGlobal.preferences.listSetting != 0;
  actionsList_.setExtendedSelection(on);
  filesList_.setExtendedSelection(on);
}

void IPHMMakeWindow::setPointer() {
  setMousePointer(
      ISystemPointerHandle(busy_ ? ISystemPointerHandle::wait : ISystemPointerHandle::arrow));
}

// Switches the window between opening a project and idle. On the way back to idle, each control is
// enabled only if its condition holds, such as a made makefile for saving, so those flags have to
// be set before this is called. Safe to call from a worker, since the body runs on the window's
// thread.
void IPHMMakeWindow::setAsOpening(IPH_BOOLEAN opening) {
  IPHTrace trace("IPHMMakeWindow::setAsOpening(int)", 2, "");
  onWindowThread([&] {
    const bool s = opening != 0;
    busy_ = s ? 1 : 0;
    moveHandler_->enable(s);
    setPointer();
    actionsList_.enable(!s);
    filesList_.enable(!s);
    makeButton_.enable(!s && filesSelected_ != 0);
    resultsButton_.enable(!s && makefileMade != 0);
    refreshButton_.enable(!s && projectOpen != 0);
    menuBar_->enableItem(openCommand, !s).enableItem(exitCommand, !s);
    menuBar_->enableItem(saveCommand, !s && makefileMade != 0)
        .enableItem(saveExitCommand, !s && makefileMade != 0);
    // The action list gets the wait pointer only during an opening; in the other busy states it
    // keeps its own mouse handling.
    if (s)
      moveHandler_->handleEventsFor(&actionsList_);
    else
      moveHandler_->stopHandlingEventsFor(&actionsList_);
  });
}

// Unlike its two siblings, leaves both lists as they are, so the user can go on selecting while a
// selection is worked on.
void IPHMMakeWindow::setAsSelecting(IPH_BOOLEAN selecting) {
  IPHTrace trace("IPHMMakeWindow::setAsSelecting(int)", 2, "");
  onWindowThread([&] {
    const bool s = selecting != 0;
    const bool r = resultsShowing != 0;
    busy_ = s ? 1 : 0;
    moveHandler_->enable(s);
    setPointer();
    makeButton_.enable(!s && filesSelected_ != 0 && !r);
    resultsButton_.enable(!s && makefileMade != 0 && !r);
    refreshButton_.enable(!s && projectOpen != 0 && !r);
    menuBar_->enableItem(openCommand, !s).enableItem(exitCommand, !s);
    menuBar_->enableItem(saveCommand, !s && makefileMade != 0)
        .enableItem(saveExitCommand, !s && makefileMade != 0);
  });
}

// Of the three state methods, only this one touches the stop button. While results show, r keeps
// the lists and all four buttons disabled whatever the running state: running with results open
// gives s && !r = false for Stop.
void IPHMMakeWindow::setAsRunning(int32_t running) {
  IPHTrace trace("IPHMMakeWindow::setAsRunning(int)", 2, "");
  onWindowThread([&] {
    const bool s = running != 0;
    const bool r = resultsShowing != 0;
    busy_ = s ? 1 : 0;
    moveHandler_->enable(s);
    setPointer();
    actionsList_.enable(!s && !r);
    filesList_.enable(!s && !r);
    makeButton_.enable(!s && filesSelected_ != 0 && !r);
    stopButton_.enable(s && !r);
    resultsButton_.enable(!s && makefileMade != 0 && !r);
    refreshButton_.enable(!s && projectOpen != 0 && !r);
    menuBar_->enableItem(openCommand, !s).enableItem(exitCommand, !s);
    menuBar_->enableItem(saveCommand, !s && makefileMade != 0)
        .enableItem(saveExitCommand, !s && makefileMade != 0);
  });
}

void IPHMMakeWindow::selectSource() {
  IPHTrace trace("IPHMMakeWindow::selectSource()", 2, "");
  // Refreshed before setAsRunning, which derives the state of the make button from it.
  onWindowThread([&] { filesSelected_ = filesList_.numberOfSelections() != 0 ? 1 : 0; });
  setAsRunning(0);
}

void IPHMMakeWindow::displayMessage(int line, char *text) {
  IPHTrace trace("IPHMMakeWindow::displayMessage(int,char*)", 2, "");
  // Null becomes an empty line. The copy also keeps the caller's buffer from being read on the
  // window's thread.
  const std::string shown = text != nullptr ? text : "";
  onWindowThread([&] { statusLine(line == 1 ? 1 : 2).setText(shown.c_str()); });
}

void IPHMMakeWindow::displayMessage(int line, IPH_ULONG number, char *insert,
                                    IPH_BOOLEAN insertFirst) {
  IPHTrace trace("IPHMMakeWindow::displayMessage(int,unsigned long,char*,int)", 2, "");
  IString text;
  try {
    text = resources_.loadString(number);
  } catch (IException &exception) {
    // A string that cannot be loaded leaves the text empty, and the insert is still shown.
    trace.write(exception);
  }
  if (insert != nullptr)
    text = insertFirst ? IString(insert) + text : text + insert;
  std::string shown = text.str();
  displayMessage(line, shown.data());
}

void IPHMMakeWindow::showFromOtherThread(IPH_ULONG commandId) {
  // SendMessage rather than PostMessage: the sender goes on only after the box is closed, which is
  // what lets queryUser read answer_ right after.
  SendMessageA(handle(), WM_COMMAND, commandId, 0);
}

// Can be called from the engine's thread. The text is left in messageText_, the command brings up
// the box on the window's thread through the overload without arguments, and that one leaves the
// button in answer_. Returns 1 for yes, 0 for anything else.
int IPHMMakeWindow::queryUser(IPH_ULONG number, char *insert1, char *insert2, char *insert3) {
  IPHTrace trace("IPHMMakeWindow::queryUser(unsigned long,char*,char*,char*)", 2, "");
  messageText_ = createMessage(static_cast<long>(number), insert1, insert2, insert3, nullptr);
  messageNumber_ = number;
  showFromOtherThread(askQuestionCommand);
  return answer_ == yes ? 1 : 0;
}

int IPHMMakeWindow::queryUser() {
  IPHTrace trace("IPHMMakeWindow::queryUser()", 2, "");
  IMessageBox box(this);
  box.setTitle((resources_.loadString(windowQuestionTitle) + " - " + projectName).data());
  answer_ = static_cast<unsigned char>(
      box.show(messageText_.data(), IMessageBox::yesNoButton | IMessageBox::warningIcon));
  return 1;
}

void IPHMMakeWindow::reportError(IPH_ULONG number, char *insert1, char *insert2, char *insert3) {
  IPHTrace trace("IPHMMakeWindow::reportError(unsigned long,char*,char*,char*)", 2, "");
  // Read once, so the choice of text and the reset below agree even if Stop is pressed while the
  // box is up. After a stop request the given error gives way to the message that the run was
  // stopped.
  const bool stopping = dezoviruGlobal.stopRequested == 1;
  if (stopping) {
    messageText_ = createMessage(windowStopped, nullptr, nullptr, nullptr, nullptr);
    messageNumber_ = windowStopped;
  } else {
    messageText_ = createMessage(static_cast<long>(number), insert1, insert2, insert3, nullptr);
    messageNumber_ = number;
  }
  showFromOtherThread(showErrorCommand);
  // Consumes the stop request, so that it does not end the next run.
  if (stopping)
    dezoviruGlobal.stopRequested = 0;
  MU_RegisteredFreeAll();
}

// Takes over the record: it and its insert memory are released with free, so both must come from
// malloc and the caller must not touch them afterwards. A null record is ignored.
void IPHMMakeWindow::reportError(_ORLOP_ARG_RC *record, char *text1, char *, char *) {
  IPHTrace trace("IPHMMakeWindow::reportError(_ORLOP_ARG_RC*,char*,char*,char*)", 2, "");
  if (record == nullptr)
    return;
  const bool stopping = dezoviruGlobal.stopRequested == 1;
  // Without a stop request, a record is shown only if it has a nonzero code and a first insert;
  // other records are just released.
  if (stopping || (record->ulRC != 0 && record->pszInsert1 != nullptr)) {
    if (stopping) {
      messageText_ = createMessage(windowStopped, nullptr, nullptr, nullptr, nullptr);
      messageNumber_ = windowStopped;
    } else {
      messageText_ = createMessage(static_cast<long>(record->ulRC), record->pszInsert1,
                                   record->pszInsert2, record->pszInsert3, text1);
      messageNumber_ = record->ulRC;
    }
    showFromOtherThread(showErrorCommand);
    if (stopping)
      dezoviruGlobal.stopRequested = 0;
  }
  // The releases start only here because createMessage above reads the inserts.
  MU_RegisteredFreeAll();
  // The record and its inserts were handed over.
  std::free(record->pvInsertMem);
  record->pvInsertMem = nullptr;
  std::free(record);
}

// Shows the text the other overloads stored, so it must run on the window's thread and after them.
// showErrorCommand leads here.
void IPHMMakeWindow::reportError() {
  IPHTrace trace("IPHMMakeWindow::reportError()", 2, "");
  IMessageBox box(this);
  box.setTitle(resources_.loadString(errorTitle).data());
  answer_ = static_cast<unsigned char>(
      box.show(messageText_.data(), IMessageBox::okButton | IMessageBox::errorIcon));
  IPHMMakeWindow::displayMessage(1, windowFailedStatus, nullptr, 0);
  IPHMMakeWindow::displayMessage(2, blankText());
}

void IPHMMakeWindow::displayResult() {
  IPHTrace trace("IPHMMakeWindow::displayResult()", 2, "");
  // Set before setAsRunning, which reads it to disable the stop button too.
  resultsShowing = 1;
  setAsRunning(1);
  onWindowThread([&] {
    IPHResultWindow results(resultWindowId, this, &dezoviruGlobal, projectFileName.data(),
                            dezoviruGlobal.output != nullptr ? dezoviruGlobal.output->pTargets
                                                             : nullptr);
    // Returns when the result window is closed, so resultsShowing stays set exactly as long as the
    // window is open. The caller still has to call setAsRunning(0) afterwards.
    results.showModally();
  });
  resultsShowing = 0;
}

// Returns 0 as soon as the worker is started, not when the run is over. The engine is passed as a
// bare pointer and has to live until the worker is done with it.
int32_t IPHMMakeWindow::startOrlopThread(IPHOrlop *engine) {
  IPHTrace trace("IPHMMakeWindow::startOrlopThread(IPHOrlop*)", 2, "");
  // The platform's default stack size serves the engine thread.
  startWorker([this, engine] { startOrlop(engine); }, true);
  return 0;
}

void IPHMMakeWindow::showHowDoI() {
  IPHTrace trace("IPHMMakeWindow::showHowDoI()", 2, "");
  IString file = "ORXWHDI1";
  if (dezoviruGlobal.projectFile != nullptr) {
    const IPHProject::Ptr project = IPHProject::find(dezoviruGlobal.projectName);
    if (project && project->solution() != nullptr)
      file = project->solution()->howDoIHelp();
  }
  // The viewer is started without a command processor: the file name from
  // the solution stays one argument whatever it holds.
  IphStartProgram("", "nuview", "\"" + file + "\"", 3, "", 0, 0, nullptr, 0, 0, 0);
}

bool IPHMMakeWindow::confirm(IPH_ULONG message) {
  IMessageBox box(this);
  box.setTitle(resources_.loadString(windowQuestionTitle).data());
  return box.show(
             createMessage(static_cast<long>(message), nullptr, nullptr, nullptr, nullptr).data(),
             IMessageBox::yesNoButton | IMessageBox::warningIcon) == IMessageBox::yes;
}

// With the flag set first, systemCommand lets a close through without asking a second time.
void IPHMMakeWindow::closeFrame() {
  closeConfirmed_ = true;
  SendMessageA(handle(), WM_CLOSE, 0, 0);
}

void IPHMMakeWindow::withoutSelectHandler(IListBox &list, const std::function<void()> &change) {
  onWindowThread([&] {
    // Detached during the change, so that selection events it raises do not start a worker for
    // every item.
    selectHandler_.stopHandlingEventsFor(&list);
    try {
      change();
    } catch (...) {
      // Attached again on the failing path too; otherwise the list would stop reacting to the
      // user.
      selectHandler_.handleEventsFor(&list);
      throw;
    }
    selectHandler_.handleEventsFor(&list);
  });
}

bool IPHMMakeWindow::command(ICommandEvent &event) {
  IPHTrace trace("IPHMMakeWindow::command(ICommandEvent&)", 2, "");
  DezoViruPreferences &p = dezoviruGlobal.preferences;
  // Without any output the result counts as not saved, and the question asked on exit is chosen
  // accordingly.
  const bool saved = dezoviruGlobal.output != nullptr && dezoviruGlobal.output->saved != 0;
  switch (event.commandId()) {
  case openCommand:
    // Asks only when a made makefile would be lost and confirmations are on.
    if (makefileMade == 1 && !saved && p.noConfirm == 0 && !confirm(openUnsaved))
      return false;
    makefileMade = 0;
    setAsOpening(1);
    startWorker([this] { openProject(); });
    return false;
  case exitCommand:
    if (p.noConfirm != 0 || confirm(saved ? exitSaved : exitUnsaved))
      closeFrame();
    return true;
  case saveCommand:
    if (p.noConfirm == 0 && !confirm(saveQuestion))
      return false;
    // Nonzero means the files were not saved; the settings are then left alone, and Save and Exit
    // below keeps the window open.
    if (saveFiles() != 0)
      return true;
    saveSettings();
    return false;
  case saveExitCommand:
    if (p.noConfirm == 0 && !confirm(saveQuestion))
      return true;
    if (saveFiles() == 0) {
      saveSettings();
      closeFrame();
    }
    return true;
  case listSettingCommand:
    p.listSetting = p.listSetting != 0 ? 0 : 1;
    menuBar_->checkItem(listSettingCommand, p.listSetting != 0);
    applyListSetting();
    return false;
  case autoSelectCommand:
    p.autoSelectFiles = p.autoSelectFiles != 0 ? 0 : 1;
    menuBar_->checkItem(autoSelectCommand, p.autoSelectFiles != 0);
    return false;
  case showResultsCommand:
    p.showResults = p.showResults != 0 ? 0 : 1;
    menuBar_->checkItem(showResultsCommand, p.showResults != 0);
    return false;
  case dependCommand:
    p.dependOnMakefile = p.dependOnMakefile != 0 ? 0 : 1;
    menuBar_->checkItem(dependCommand, p.dependOnMakefile != 0);
    return false;
  case confirmCommand:
    p.noConfirm = p.noConfirm != 0 ? 0 : 1;
    menuBar_->checkItem(confirmCommand, p.noConfirm == 0);
    return false;
  case howDoICommand:
    startWorker([] { showHowDoI(); });
    return false;
  case productInfoCommand:
    iphtrw::ProductInformation("", "", "", 0, handle());
    return false;
  case generalHelpCommand:
  case helpIndexCommand:
  case usingHelpCommand:
    if (helpWindow_) {
      const unsigned long id = event.commandId();
      helpWindow_->show(id == generalHelpCommand ? IHelpWindow::index
                        : id == helpIndexCommand ? IHelpWindow::keys
                                                 : IHelpWindow::general);
    }
    return false;
  case selectAllCommand:
  case deselectAllCommand: {
    // Set by the right click that opens the popup menu; null if that has not happened yet.
    if (clickedList_ == nullptr)
      return true;
    const bool select = event.commandId() == selectAllCommand;
    IListBox &list = *clickedList_;
    withoutSelectHandler(list, [&] {
      for (unsigned long i = 0; i < list.count(); ++i)
        list.selectItem(i, select);
    });
    // With the select handler detached, its work is done once here: recount for the files, a
    // worker for the actions.
    if (&list == &filesList_)
      selectSource();
    else
      startWorker([this] { selectAction(0); });
    return true;
  }
  case makeId:
    if (resultsShowing != 0)
      return false;
    setAsRunning(1);
    // On success the window stays in the running state while the worker goes on; a nonzero result
    // means no run was started, so the state is taken back at once.
    if (startOrlop() != 0)
      setAsRunning(0);
    return false;
  case stopId:
    if (resultsShowing != 0)
      return false;
    // Only leaves a request. The run ends when the engine notices it, and reportError then clears
    // the flag.
    dezoviruGlobal.stopRequested = 1;
    makefileMade = 0;
    return false;
  case resultsId:
    if (resultsShowing != 0)
      return false;
    displayResult();
    // Has to follow displayResult, which resets resultsShowing at its end; before that the lists
    // and buttons would stay disabled.
    setAsRunning(0);
    return false;
  case refreshId:
    if (resultsShowing != 0)
      return false;
    makefileMade = 0;
    setAsOpening(1);
    startWorker([this] { refreshProject(); });
    return false;
  case showErrorCommand:
    reportError();
    return false;
  case askQuestionCommand:
    queryUser();
    return false;
  default:
    return false;
  }
}

// Returning false lets the system close go on, true swallows it. A close that was confirmed
// already, or one asked for while idle, goes on.
bool IPHMMakeWindow::systemCommand(ICommandEvent &) {
  IPHTrace trace("IPHMMakeWindow::systemCommand(ICommandEvent&)", 2, "");
  if (closeConfirmed_)
    return false;
  const bool saved = dezoviruGlobal.output != nullptr && dezoviruGlobal.output->saved != 0;
  if (dezoviruGlobal.preferences.noConfirm == 0 && !confirm(saved ? exitSaved : exitUnsaved))
    return true;
  try {
    if (dezoviruGlobal.idleEvent == nullptr)
      return false;
    // Tests without waiting whether the engine is idle; an event that is not set comes back as an
    // exception and leads to the catch below.
    dezoviruGlobal.idleEvent->wait(IPHUtilEventSem::noWait, 0);
    return false;
  } catch (...) {
    // A run or an opening goes on: stop it first.
    startWorker([this] { stopGracefully(); });
    return true;
  }
}

void IPHMMakeWindow::stopGracefully() {
  IPHTrace trace("IPHMMakeWindow::stopGracefully()", 2, "");
  dezoviruGlobal.stopRequested = 1;
  displayMessage(1, stoppingStatus, nullptr, 0);
  displayMessage(2, blankText());
  try {
    dezoviruGlobal.idleEvent->wait(IPHUtilEventSem::waitForever, 0);
  } catch (...) {
    dezoviruShowException();
  }
  // The user has agreed to the exit in systemCommand, so the exit command sent below must not ask
  // again.
  dezoviruGlobal.preferences.noConfirm = 1;
  onWindowThread([this] {
    // The state methods disable this item while the window is busy.
    menuBar_->enableItem(exitCommand);
    SendMessageA(handle(), WM_COMMAND, exitCommand, 0);
  });
}

bool IPHMMakeWindow::mouseClicked(IMouseEvent &event) {
  if (event.mouseButton() != IMouseEvent::button2 || event.mouseAction() != IMouseEvent::down)
    return false;
  auto *list = dynamic_cast<IListBox *>(event.window());
  if (list == nullptr)
    return false;
  // Remembered for the select-all and deselect-all commands, which do not carry the list they were
  // chosen for.
  clickedList_ = list;
  const unsigned long selected = list->numberOfSelections();
  popupMenu_.enableItem(deselectAllCommand, selected != 0);
  // An empty list has 0 selected of 0, so both menu items are disabled.
  popupMenu_.enableItem(selectAllCommand, selected < list->count());
  const IPoint inList = event.windowPosition();
  const IPoint inClient = list->rect().minPoint();
  const IPoint client = client_.rect().minPoint();
  // Adds the offsets of list and client area to get frame coordinates: a click at (5,8) in a list
  // at (10,40) in a client area at (0,20) opens the menu at (15,68).
  popupMenu_.show(
      IPoint(inList.x() + inClient.x() + client.x(), inList.y() + inClient.y() + client.y()));
  setPointer();
  return true;
}

bool IPHSelectHandler::selected(ISelectEvent &event) {
  IWindow *window = event.window();
  IPHMMakeWindow *owner = nullptr;
  // Climbs from the list through its canvas to the frame; a window outside such a frame ends at
  // null and is ignored.
  for (IWindow *at = window; at != nullptr && owner == nullptr; at = at->parent())
    owner = dynamic_cast<IPHMMakeWindow *>(at);
  if (owner == nullptr || window == nullptr)
    return false;
  // A change in the action list is worked on by a worker, a change in the file list is only
  // recounted, directly on this thread.
  if (window->id() == IPHMMakeWindow::actionsListId)
    owner->startSelection();
  else
    owner->selectSource();
  return false;
}
