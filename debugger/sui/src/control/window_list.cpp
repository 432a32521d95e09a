// The control object's list of the debugger's primary windows, the
// operations it applies to all of them, and the commands every window's
// menu carries in the same form.
#include "control/control_object.hpp"

#include "control/session_parts.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/application.hpp"
#include "model/data_representations.hpp"
#include "profile/profile_manager.hpp"
#include "profile/session_profile_record.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "windows/debugger_frame_window.hpp"

#include <imenu.hpp>
#include <windows.h>

#include <algorithm>

namespace {

// Keeps a plain list of the registered frame windows and walks it to apply tool bar, help and info
// area changes, to fill the window menu and to bring a window forward. The position in the list
// ties a menu item to its window, so order matters. The window commands here also reach the
// session window, the application and the settings, any of which may be absent and is tested
// first. Commands that would clash with a pending request beep instead.
constexpr unsigned long kFirstWindowItem = 926;
// Item ids therefore run from 926 to 945.
constexpr std::size_t kWindowItems = 20;
constexpr int kPositionsSavedText = 15107;
constexpr unsigned long kFirstLanguageItem = 901;

// The registered frame of the session control window, if it has one.
DebuggerFrameWindow *sessionFrame(const std::vector<DebuggerFrameWindow *> &windows,
                                  SessionControlWindow *session) {
  // Looks the frame up in the list to get it as a DebuggerFrameWindow; a frame not registered, or
  // already unregistered, gives null and callers skip it.
  if (session == nullptr || session->frameWindow() == nullptr)
    return nullptr;
  for (DebuggerFrameWindow *window : windows)
    if (window == session->frameWindow())
      return window;
  return nullptr;
}

} // namespace

// The list does not own its windows, so a window must unregister before it is destroyed or the
// loops below would call into a dead one.
void ControlObjectWindow::registerWindow(DebuggerFrameWindow *window) {
  windowList.push_back(window);
}

void ControlObjectWindow::unregisterWindow(DebuggerFrameWindow *window) {
  // The startup dialog shown for this window goes back to the control
  // object first: owned windows are destroyed with their owner.
  if (DebuggerDialog *startup = dialogManager_ ? dialogManager_->startupDialog() : nullptr)
    if (window != nullptr && GetWindow(startup->handle(), GW_OWNER) == window->handle())
      SetWindowLongPtrA(startup->handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(handle()));
  // A window not in the list is ignored. Erasing moves later windows down one place, so a menu
  // filled earlier no longer matches the list.
  auto found = std::find(windowList.begin(), windowList.end(), window);
  if (found != windowList.end())
    windowList.erase(found);
}

void ControlObjectWindow::showToolBarInAllWindows(unsigned long style) {
  for (DebuggerFrameWindow *window : windowList)
    window->showToolBar(style);
}

void ControlObjectWindow::hideToolBarInAllWindows(unsigned long style) {
  for (DebuggerFrameWindow *window : windowList)
    window->hideToolBar(style, 1);
}

void ControlObjectWindow::enableFlyOverHelpInAllWindows() {
  for (DebuggerFrameWindow *window : windowList)
    window->turnFlyOverHelpOn();
}

void ControlObjectWindow::disableFlyOverHelpInAllWindows() {
  for (DebuggerFrameWindow *window : windowList)
    window->turnFlyOverHelpOff(1);
}

void ControlObjectWindow::showInfoAreaInAllWindows() {
  for (DebuggerFrameWindow *window : windowList)
    window->turnInfoAreaOn();
}

void ControlObjectWindow::hideInfoAreaInAllWindows() {
  for (DebuggerFrameWindow *window : windowList)
    window->turnInfoAreaOff(1);
}

void ControlObjectWindow::disableToolBarsInAllWindows() {
  for (DebuggerFrameWindow *window : windowList)
    if (window->toolBar() != nullptr)
      window->disableAllToolBarButtons();
}

void ControlObjectWindow::haltProgram() {
  // The tool bars go even when the engine cannot halt.
  disableToolBarsInAllWindows();
  if (application_ != nullptr)
    application_->halt();
}

void ControlObjectWindow::runProgram() { runAtStartOrBeep(); }

// A pending request is refused with a beep; an open modal dialog is brought forward instead, so
// the user can finish it first. Past both tests, the restart takes the same event as the startup
// dialog's OK.
void ControlObjectWindow::restartProgram() {
  if (requestPending != 0) {
    beep();
    return;
  }
  if (dialogManager_ && dialogManager_->isModalDialogOpen()) {
    dialogManager_->raiseModalDialog();
    return;
  }
  sendEvent(UIEV_PREPARE_AND_START);
}

void ControlObjectWindow::exitDebugger() { sendEvent(UIEV_EXIT); }

void ControlObjectWindow::activateSessionWindow() {
  if (sessionWindow == nullptr)
    return;
  // Restored first, so that the focus goes to an open window and not to a minimized one.
  sessionWindow->restoreFromMinimized();
  if (IWindow *frame = sessionWindow->frameWindow()) {
    frame->setFocus();
    frame->show();
  }
}

// The session frame, the application's windows and the settings are served separately, so the font
// is still stored when no program is loaded.
void ControlObjectWindow::setFontForAllWindows(const IFont &font) {
  if (DebuggerFrameWindow *session = sessionFrame(windowList, sessionWindow))
    session->setWindowFont(font);
  if (application_ != nullptr)
    application_->setFontForAllWindows(font);
  if (settingsManager)
    settingsManager->setFontForAllWindows(font);
}

void ControlObjectWindow::setApplication(Application *application) {
  application_ = application;
  if (sessionWindow != nullptr)
    sessionWindow->takeApplication(application);
}

void ControlObjectWindow::saveAllWindowPlacements(IWindow *owner) {
  if (DebuggerFrameWindow *session = sessionFrame(windowList, sessionWindow))
    session->saveWindowPlacement();
  if (application_ != nullptr)
    application_->saveAllPositions();
  showInformationMessage(kPositionsSavedText, owner, true);
}

void ControlObjectWindow::saveSessionWindowProfile(ProfileManager &profile) {
  if (sessionWindow == nullptr || !settingsManager)
    return;
  GeneralSettings &general = settingsManager->generalSettings(true);
  if (IWindow *frame = sessionWindow->frameWindow()) {
    auto *window = dynamic_cast<IFrameWindow *>(frame);
    // A minimized window's own rectangle is not its working size, so the one it would be restored
    // to is kept. A frame that is not an IFrameWindow uses its plain rectangle.
    general.setSessionRect(window != nullptr && window->isMinimized() ? window->restoreRect()
                                                                      : frame->rect());
  }
  // The record is made from the general settings, so the rectangle has to be set in them before
  // this.
  profile.addProfileRecord(std::make_unique<SessionProfileRecord>(general));
}

void ControlObjectWindow::addWindowMenuItems(IMenu &menu, unsigned long submenuId) {
  // The items are still listed but disabled while the program runs with this option on.
  const bool outOfTheWay = programRunning != 0 && settingsManager &&
                           settingsManager->generalSettings(true).option01() != 0;
  // With 23 windows the first 20 get items and the other three none.
  const std::size_t count = std::min(windowList.size(), kWindowItems);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long item = kFirstWindowItem + i;
    menu.addText(item, windowList[i]->windowMenuText().c_str(), submenuId);
    if (outOfTheWay)
      menu.disableItem(item);
  }
}

void ControlObjectWindow::removeWindowMenuItems(IMenu &menu, unsigned long submenuId) {
  // Counted once, since deleting shrinks the submenu. The submenu's size is used and not the
  // window list's, which may have changed since the items were added. With three window items and
  // two others, ids 926 to 930 are tried and hasItem skips the last two.
  const std::size_t count = menu.itemIds(submenuId).size();
  for (std::size_t i = 0; i < count; ++i)
    if (menu.hasItem(kFirstWindowItem + i))
      menu.deleteItem(kFirstWindowItem + i);
}

// The index is the list position, that is, the item id less 926. One past the end, from a menu
// older than the list, does nothing.
void ControlObjectWindow::activateWindowByIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= windowList.size())
    return;
  DebuggerFrameWindow *window = windowList[static_cast<std::size_t>(index)];
  if (window->isMinimized())
    window->restore();
  window->setFocus();
}

void ControlObjectWindow::addLanguageMenuItems(IMenu &menu, unsigned long submenuId) {
  if (!engineFeatures_)
    return;
  const DataRepresentations *model = engineFeatures_->dataRepresentations(services());
  for (std::size_t i = 0; i < model->languageList.size(); ++i)
    menu.addText(kFirstLanguageItem + i, (model->languageList[i].name + "...").c_str(), submenuId);
}

void ControlObjectWindow::removeLanguageMenuItems(IMenu &menu) {
  if (!engineFeatures_)
    return;
  const DataRepresentations *model = engineFeatures_->dataRepresentations(services());
  // hasItem passes over languages that never got an item in this menu.
  for (std::size_t i = 0; i < model->languageList.size(); ++i)
    if (menu.hasItem(kFirstLanguageItem + i))
      menu.deleteItem(kFirstLanguageItem + i);
}

void ControlObjectWindow::chooseLanguage(int index, IWindow *owner) {
  if (requestPending != 0) {
    beep();
    return;
  }
  // A negative index is turned away here, before the cast below could make it a huge unsigned
  // number.
  if (!dialogManager_ || !engineFeatures_ || index < 0)
    return;
  // A menu item beyond the languages (stale menu) opens nothing.
  std::vector<LanguageEntry> &languages =
      engineFeatures_->dataRepresentations(services())->languageList;
  if (static_cast<std::size_t>(index) < languages.size())
    dialogManager_->openDataRepresentationDialog(owner, languages[static_cast<std::size_t>(index)]);
}

void ControlObjectWindow::openProductInformation(IWindow *owner, int flag) {
  if (dialogManager_)
    dialogManager_->openProductInformation(owner, flag);
}
