// The debug session control window: its construction over the split
// canvas, the status line, the titles, the process list, and the settings
// and session options that shape it.
#include "session/session_control_frame.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/info_tk.hpp"
#include "bindings/process_tk.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "model/application.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "session/session_components_container.hpp"
#include "session/session_threads_container.hpp"
#include "session_window_handlers.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icolor.hpp>
#include <ihandler.hpp>
#include <imenu.hpp>

#include <functional>
#include <utility>

namespace {

// Set by the constructor and cleared by the destructor, so currentSessionFrame() returns null
// while no session window exists. The pointer owns nothing; madeFrame() owns a window built
// through create().
SessionControlFrame *theFrame = nullptr;
// The window the session start made; it lives until closed.
std::unique_ptr<SessionControlFrame> &madeFrame() {
  static std::unique_ptr<SessionControlFrame> frame;
  return frame;
}

// The containers' titles, shared by every instance; the threads title is
// fixed by the first construction.
std::string threadsTitle, componentsTitle;
// False until the first construction has read the texts, and set back to false by the destructor,
// so a window opened after an earlier one closed reads them again.
bool titlesMade = false;

// Calls back when a font is set on the window it handles.
class FontChangeHandler : public IHandler {
public:
  explicit FontChangeHandler(std::function<void()> changed) : changed_(std::move(changed)) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() == IControl::presentationChangedEvent &&
        (event.parameter1() & IControl::fontFlag) != 0)
      changed_();
    return false;
  }

private:
  std::function<void()> changed_;
};

} // namespace

SessionControlFrame *currentSessionFrame() { return theFrame; }

// Null when the services have no settings manager. Callers test for that and then either use a
// default or skip the store.
GeneralSettings *SessionControlFrame::generalSettings() const {
  SettingsManager *manager = frameServices().settingsManager();
  return manager != nullptr ? &manager->generalSettings(true) : nullptr;
}

uint32_t SessionControlFrame::sessionOptions() const {
  const GeneralSettings *general = generalSettings();
  return general != nullptr ? general->sessionOptions() : 0;
}

unsigned long SessionControlFrame::toolBarStyle() const {
  const GeneralSettings *general = generalSettings();
  return general != nullptr ? general->toolBarStyle() : 0;
}

SessionControlFrame &SessionControlFrame::create(SessionServices &services,
                                                 Application *application) {
  // The new window is complete before the assignment destroys an earlier one. At that moment
  // theFrame and the services already name the new window, which is why the destructor clears them
  // only when they still name itself.
  madeFrame() = std::make_unique<SessionControlFrame>(services, application);
  return *madeFrame();
}

SessionStatusLine::SessionStatusLine(IWindow *frame) : IStaticText(windowId, frame, frame) {}

// Busy messages nest: the first call sets colours and text, later ones only raise the count. Busy
// A, busy B, ready, ready shows A until the last call, because nesting_ runs 1, 2, 1, 0 and only
// the final ready passes the test in showReady(). Each showBusy() therefore needs its own
// showReady().
void SessionStatusLine::showBusy(unsigned long messageId, int running) {
  if (nesting_ == 0) {
    state_ = running != 0 ? 2 : 1;
    setBackgroundColor(running != 0 ? IColor(IColor::yellow) : IColor(IColor::darkBlue));
    setForegroundColor(running != 0 ? IColor(IColor::black) : IColor(IColor::white));
    setText(resourceText(static_cast<int>(messageId)).c_str());
  }
  ++nesting_;
}

void SessionStatusLine::showReady() {
  // Runs for the outermost level, and also at nesting 0, where it simply sets the ready text
  // again; resetStatus() and createStatusLine() use it that way.
  if (nesting_ <= 1) {
    state_ = 0;
    setBackgroundColor(IColor(IColor::paleGray));
    setForegroundColor(IColor(IColor::black));
    setText(resourceText(readyText).c_str());
  }
  if (nesting_ > 0)
    --nesting_;
}

// Replaces the text at any nesting and leaves nesting_ as it is, so the showReady() calls still
// owed by earlier showBusy() calls keep their pairing.
void SessionStatusLine::showStopped(unsigned long messageId) {
  state_ = 0;
  setBackgroundColor(IColor(IColor::paleGray));
  setForegroundColor(IColor(IColor::red));
  setText(resourceText(static_cast<int>(messageId)).c_str());
}

// Builds the window from the outside in: menu bar, canvas, the two containers, the optional
// strips, and then the event handlers. The containers need the canvas as parent, and the tool bar,
// info area and fly-over help put check marks in the menu bar, so none of these may come earlier.
SessionControlFrame::SessionControlFrame(SessionServices &services, Application *application)
    : DebuggerFrameWindow(services, frameId, IRectangle(), IFrameWindow::defaultStyle, titleId,
                          windowsMenu, languageMenu),
      application_(application) {
  const IDynamicLinkLibrary *library = services.resourceLibrary();
  firstTitle_ = title();
  menuBar_ = std::make_unique<IMenuBar>(menuBarId, this, library);
  buildHelpMenu(*menuBar_, helpMenu);
  menuBar_->deleteItem(1539);
  theFrame = this;
  frameServices().setSessionWindow(this);
  canvas_ = std::make_unique<ISplitCanvas>(splitId, this, this, ISplitCanvas::verticalSplit);
  setClient(canvas_.get());
  if (!titlesMade) {
    threadsTitle = resourceText(EngineCapabilities().hasGeneralFunction30() != 0 ? 17112 : 17100);
    // components_ is still null here, so this call only fills the shared componentsTitle, which
    // the container then takes in its constructor below.
    updateComponentsTitle();
    titlesMade = true;
  }
  const uint32_t options = sessionOptions();
  threads_ = std::make_unique<SessionThreadsContainer>(
      this, canvas_.get(), threadsTitle, (options & sortThreadsOption) != 0, services);
  components_ = std::make_unique<SessionComponentsContainer>(
      this, canvas_.get(), std::string(componentsTitle), options, services);
  components_->setThreadsContainer(threads_.get());
  const GeneralSettings *general = generalSettings();
  // The stored share belongs to the threads side and the components get the rest: 30 gives 30 and
  // 70. Without settings the canvas is split evenly.
  const int32_t share = general != nullptr ? general->splitPercent() : 50;
  canvas_->setSplitWindowPercentage(threads_.get(), static_cast<unsigned long>(share));
  canvas_->setSplitWindowPercentage(components_.get(), static_cast<unsigned long>(100 - share));
  if (options & toolBarOption) {
    showToolBar(toolBarStyle());
    enableAllToolBarButtons();
  }
  if (options & infoAreaOption)
    turnInfoAreaOn();
  if (options & flyOverOption)
    turnFlyOverHelpOn();
  if (options & statusLineOption)
    createStatusLine();
  removeUnsupportedMenuItems();
  enableMainMenus();
  // Built after the containers, canvas and menu bar, so an event that arrives through the handlers
  // finds them in place.
  handlers_ = std::make_unique<Handlers>(*this);
  // The source here is the live settings object itself, so applySessionOptions() compares the
  // options with themselves and switches nothing. What takes effect is the list look, the stored
  // rectangle and the status font.
  if (general != nullptr)
    applySettings(*general);
  frameServices().setSessionWindow(this);
}

SessionControlFrame::~SessionControlFrame() {
  handlers_.reset();
  DebuggerFrameWindow::disableFlyOverHelp(0);
  DebuggerFrameWindow::hideInfoArea();
  // Called directly and not through hideToolBar(), so closing the window does not record the tool
  // bar as switched off.
  removeToolBar(toolBarStyle());
  clearContainers(true, true);
  if (frameServices().sessionWindow() == this)
    frameServices().setSessionWindow(nullptr);
  if (theFrame == this)
    theFrame = nullptr;
  titlesMade = false;
  // The split has to be read while the canvas and the threads container still exist. It goes into
  // the settings, where the next construction finds it.
  if (GeneralSettings *general = generalSettings())
    general->setSplitPercent(static_cast<int32_t>(canvas_->splitWindowPercentage(threads_.get())));
  removeStatusLine();
  // The frame lets go of the canvas before the canvas is destroyed, and the containers, which are
  // its child windows, go ahead of it.
  setClient(nullptr);
  threads_.reset();
  components_.reset();
  canvas_.reset();
  menuBar_.reset();
}

void SessionControlFrame::relayout() {
  // Setting the rectangle again lays the client and its strips out anew.
  if (!isMinimized() && !isMaximized())
    IFrameWindow::moveSizeTo(IFrameWindow::rect());
}

void SessionControlFrame::setApplication(Application *application) {
  application_ = application;
  updateComponentsTitle();
  enableMainMenus();
  relayout();
}

void SessionControlFrame::takeApplication(Application *application) {
  // The threads of a session that has gone (the program ended, or another
  // took its place) are no longer listed; the new session's come with its
  // thread changes.
  if (application == nullptr && application_ != nullptr)
    threads_->removeThreadRows();
  application_ = application;
  enableMainMenus();
}

// Brings the process rows in line with the engine's active list: rows with a nonzero state are
// dropped, those with state 0 stay, and ensureProcessRow() adds each listed id that has no row.
// Returns the count the engine gave.
uint32_t SessionControlFrame::refreshProcessList() {
  threads_->setRefreshOff(true);
  // Each removal ends the walk and starts a new one on a freshly read child list, until a pass
  // finds nothing to remove. Three rows to drop take four passes.
  for (bool removed = true; removed;) {
    removed = false;
    for (IContainerObject *object : threads_->childObjects()) {
      auto *row = static_cast<ThreadsContainerRow *>(object);
      if (row->kind() != ThreadsContainerRow::processKind ||
          static_cast<ProcessRow *>(row)->state() == 0)
        continue;
      threads_->removeObject(row);
      removed = true;
      break;
    }
  }
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ProcessTK(currentSessionServices()).refreshActiveList(count, ids);
  for (uint32_t i = 0; i < count && ids != nullptr; ++i)
    threads_->ensureProcessRow(ids[i]);
  if (threads_->order().sorting())
    threads_->sort(threads_->order());
  threads_->setRefreshOff(false);
  threads_->refresh();
  return count;
}

void SessionControlFrame::clearContainers(bool threads, bool components) {
  threads_->setRefreshOff(true);
  components_->setRefreshOff(true);
  if (components)
    components_->deleteAllObjects();
  if (threads)
    threads_->deleteAllObjects();
  threads_->setRefreshOff(false);
  components_->setRefreshOff(false);
  relayout();
}

void SessionControlFrame::updateComponentsTitle() {
  std::string title = " ";
  if (application_ != nullptr) {
    InfoTK info(application_->services());
    title = info.programName() + " " + info.machineName();
  }
  if (EngineCapabilities().hasGeneralFunction30() != 0)
    title += resourceText(17101) + std::to_string(EngineTK(currentSessionServices()).processId());
  componentsTitle = title;
  if (components_) {
    components_->setTitle(title);
    components_->refresh();
  }
}

std::string SessionControlFrame::updateTitleAndGetProgramName() {
  updateComponentsTitle();
  return application_ != nullptr ? InfoTK(application_->services()).programName() : std::string();
}

// A null part keeps its present text, so each half can be changed alone. With first "Debugger" and
// second "prog" the title reads "Debugger - prog"; an empty second part drops the dash as well.
void SessionControlFrame::setTitleTexts(const std::string *first, const std::string *second) {
  if (first != nullptr)
    firstTitle_ = *first;
  if (second != nullptr)
    secondTitle_ = *second;
  const std::string text = secondTitle_.empty() ? firstTitle_ : firstTitle_ + " - " + secondTitle_;
  setTitle(text.c_str());
}

// The session start's title text is the title's second part.
void SessionControlFrame::setTitleText(const std::string &title) { setTitleTexts(nullptr, &title); }

void SessionControlFrame::createStatusLine() {
  if (statusLine_)
    return;
  statusLine_ = std::make_unique<SessionStatusLine>(this);
  // Runs when the font of the line changes. A font set from outside is stored as the list font and
  // the line is refitted; one set through setStatusFont() is ignored, because it came from the
  // settings or from a caller that refits the line itself.
  statusFontHandler_ = std::make_unique<FontChangeHandler>([this] {
    if (settingStatusFont_)
      return;
    if (GeneralSettings *general = generalSettings())
      general->setListFont(statusLine_->font());
    fitStatusLine();
  });
  statusFontHandler_->handleEventsFor(statusLine_.get());
  showReadyMessage();
  if (const GeneralSettings *general = generalSettings()) {
    IFont font("", 0);
    general->copyListFont(font);
    if (!font.name().empty())
      setStatusFont(font);
  }
  fitStatusLine();
}

// The flag is up only while setFont() runs, so it covers a change event delivered during that
// call. Callers must follow with fitStatusLine(), since the handler skips it.
void SessionControlFrame::setStatusFont(const IFont &font) {
  settingStatusFont_ = true;
  statusLine_->setFont(font);
  settingStatusFont_ = false;
}

void SessionControlFrame::fitStatusLine() {
  if (!statusLine_)
    return;
  // As tall as its text in its font needs.
  fitToText(*statusLine_);
  addExtension(statusLine_.get(), IFrameWindow::belowClient, statusLine_->minimumSize().height());
  relayout();
}

// The order matters: the strip leaves the frame first, then the handler is detached while the line
// still exists, and the line is destroyed last. The handler's callback uses statusLine_, so it
// must not outlive it.
void SessionControlFrame::removeStatusLine() {
  if (!statusLine_)
    return;
  removeExtension(statusLine_.get());
  statusFontHandler_->stopHandlingEventsFor(statusLine_.get());
  statusFontHandler_.reset();
  statusLine_.reset();
  relayout();
}

void SessionControlFrame::showBusyMessage(unsigned long messageId, int running) {
  if (statusLine_)
    statusLine_->showBusy(messageId, running);
}

void SessionControlFrame::showReadyMessage() {
  if (statusLine_)
    statusLine_->showReady();
}

void SessionControlFrame::showStatusText(int textNumber, int emphasis) {
  // A busy status line keeps its message.
  if (!statusLine_ || statusLine_->nesting() != 0)
    return;
  statusLine_->setForegroundColor(emphasis != 0 ? IColor(IColor::red) : IColor(IColor::black));
  statusLine_->setText(resourceText(textNumber).c_str());
}

void SessionControlFrame::showStoppedStatus(int textNumber) {
  if (statusLine_)
    statusLine_->showStopped(static_cast<unsigned long>(textNumber));
}

void SessionControlFrame::resetStatus() {
  if (statusLine_ && statusLine_->nesting() == 0) {
    statusLine_->showReady();
  }
}

// Stores the new options and then acts on each bit that differs. With old 0101 and new 0110 in
// binary, the exclusive or is 0011, so the lowest bit is switched off, the next one on, and the
// third is left alone. Without settings the old value counts as 0, and only bits now set are acted
// on.
void SessionControlFrame::applySessionOptions(uint32_t options) {
  GeneralSettings *general = generalSettings();
  const uint32_t old = general != nullptr ? general->sessionOptions() : 0;
  if (general != nullptr)
    general->setSessionOptions(options);
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if (((old ^ options) & bit) == 0)
      continue;
    const bool set = (options & bit) != 0;
    switch (bit) {
    case showAllOption:
    case locationOption:
      // The list is emptied, given the new options and filled again, with refresh off meanwhile.
      // The options must be set before fillModules(). When both bits change this runs twice, with
      // the same options each time.
      components_->setRefreshOff(true);
      components_->deleteAllObjects();
      components_->setOptions(options);
      components_->fillModules();
      components_->setRefreshOff(false);
      break;
    case sortThreadsOption:
      threads_->setSorting(set);
      break;
    case sortComponentsOption:
      components_->setSorting(set);
      break;
    case toolBarOption:
      if (set)
        showToolBar(toolBarStyle());
      else
        hideToolBar(toolBarStyle(), 1);
      break;
    case statusLineOption:
      if (set)
        createStatusLine();
      else
        removeStatusLine();
      break;
    case flyOverOption:
      if (set)
        turnFlyOverHelpOn();
      else
        turnFlyOverHelpOff(1);
      break;
    case infoAreaOption:
      if (set)
        turnInfoAreaOn();
      else
        turnInfoAreaOff(1);
      break;
    default:
      break;
    }
  }
  frameServices().showSessionReadyMessage();
}

void SessionControlFrame::applySettings(const GeneralSettings &source) {
  // The rest reads from a copy, because source may be the live settings that applySessionOptions()
  // and the strip methods write to.
  GeneralSettings record(false);
  record.assign(source);
  threads_->applyListSettings(record);
  components_->applyListSettings(record);
  applySessionOptions(record.sessionOptions());
  // A minimised or maximised frame keeps its place until it is restored.
  if (!isMinimized() && !isMaximized() && record.sessionRect.size().width() > 0 &&
      record.sessionRect.size().height() > 0)
    moveSizeTo(record.sessionRect);
  if (statusLine_) {
    IFont font("", 0);
    record.copyListFont(font);
    if (!font.name().empty()) {
      setStatusFont(font);
      fitStatusLine();
    }
  }
}

void SessionControlFrame::saveWindowPlacement() {
  if (GeneralSettings *general = generalSettings())
    general->setSessionRect(IFrameWindow::restoreRect());
}

void SessionControlFrame::showToolBar(unsigned long style) {
  // The check mark of menu item 1514 doubles as the record of whether the tool bar is shown; this
  // guard keeps the buttons from being added twice.
  if (menuBar_->hasItem(1514) && menuBar_->isItemChecked(1514))
    return;
  const EngineCapabilities engine;
  addToolBarButton(toolBarId, style, 1206, 26020);
  if (engine.hasStorageWindow() != 0)
    addToolBarButton(toolBarId, style, 1303, 26012);
  if (engine.hasRegistersWindow() != 0)
    addToolBarButton(toolBarId, style, 1302, 26011);
  if (engine.hasStackWindow() != 0)
    addToolBarButton(toolBarId, style, 1301, 26010);
  if (engine.canHalt() != 0)
    addToolBarButton(toolBarId, style, 1401, 26000, 1402, 26014);
  else
    addToolBarButton(toolBarId, style, 1401, 26000);
  menuBar_->checkItem(1514);
  if (GeneralSettings *general = generalSettings())
    general->setSessionToolBar(true);
  relayout();
}

void SessionControlFrame::hideToolBar(unsigned long style, int store) {
  if (!menuBar_->isItemChecked(1514))
    return;
  removeToolBar(style);
  if (store != 0) {
    menuBar_->uncheckItem(1514);
    if (GeneralSettings *general = generalSettings())
      general->setSessionToolBar(false);
  }
  relayout();
}

void SessionControlFrame::changeToolBarStyle(unsigned long style) {
  if (!menuBar_->isItemChecked(1514))
    return;
  // The two styles are 0 and 1, and the one to remove is worked out as the other one: a new style
  // of 1 removes 0, and 0 removes 1. The style passed must therefore be the one not on show.
  // Storing here unchecks item 1514, without which showToolBar() would return at once.
  hideToolBar(style != 0 ? 0 : 1, 1);
  showToolBar(style);
}

void SessionControlFrame::turnInfoAreaOn() {
  showInfoArea(infoAreaText);
  menuBar_->checkItem(1516);
  if (GeneralSettings *general = generalSettings())
    general->setSessionInfoArea(true);
  relayout();
}

void SessionControlFrame::turnInfoAreaOff(int store) {
  hideInfoArea();
  if (store != 0) {
    menuBar_->uncheckItem(1516);
    if (GeneralSettings *general = generalSettings())
      general->setSessionInfoArea(false);
  }
  relayout();
}

void SessionControlFrame::turnFlyOverHelpOn() {
  enableFlyOverHelp(flyOverText);
  menuBar_->checkItem(1515);
  if (GeneralSettings *general = generalSettings())
    general->setSessionFlyOverHelp(true);
}

void SessionControlFrame::turnFlyOverHelpOff(int store) {
  disableFlyOverHelp(store);
  if (store != 0) {
    menuBar_->uncheckItem(1515);
    if (GeneralSettings *general = generalSettings())
      general->setSessionFlyOverHelp(false);
  }
}

void SessionControlFrame::setWindowFont(const IFont &font) {
  threads_->setFont(font);
  components_->setFont(font);
  if (statusLine_) {
    setStatusFont(font);
    fitStatusLine();
  }
  relayout();
}

bool SessionControlFrame::isMenuItemChecked(unsigned long id) const {
  return menuBar_->hasItem(id) && menuBar_->isItemChecked(id);
}

void SessionControlFrame::refreshContainers(int resort, int) {
  if (resort != 0) {
    if (threads_->order().sorting())
      threads_->sort(threads_->order());
    components_->setSorting((sessionOptions() & sortComponentsOption) != 0);
  }
  threads_->refresh();
  components_->refresh();
}

void SessionControlFrame::restoreFromMinimized() {
  if (isMinimized())
    restore();
}

void SessionControlFrame::minimize() { IFrameWindow::minimize(); }

void SessionControlFrame::focusWithProgramView() { setFocus(); }

// Destroys this object when it is the one create() made, so a caller must not touch the frame
// afterwards. A frame owned elsewhere is left alone.
void SessionControlFrame::close() {
  // Only the window the session start made is destroyed here.
  if (madeFrame().get() == this)
    madeFrame().reset();
}

void SessionControlFrame::updateThreadsContainer() { threads_->updateThreads(); }
void SessionControlFrame::updateModulesInComponents() { components_->updateModules(); }
void SessionControlFrame::updatePartsInComponents() { components_->updateParts(); }

// A program has been prepared or attached: the window takes the session's
// Application, its title and its menus.
void SessionControlFrame::takeProgramName(const std::string &) {
  setApplication(frameServices().application());
}
