// The session control window's menu bar: the items the engine does not
// offer, the main submenus, each submenu's state as it opens, and the
// command table (the containers' pop-up menus reach it too).
#include "session/session_control_frame.hpp"

#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/session_settings_dialog.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "session/session_components_container.hpp"
#include "session/session_threads_container.hpp"
#include "session_window_handlers.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <imenu.hpp>
#include <windows.h>

namespace {

using Capability = int (EngineCapabilities::*)() const;

// Items left out of the menu bar when the engine lacks their capability.
struct Removal {
  unsigned long item;
  Capability capability;
};
const Removal removals[] = {
    {1101, &EngineCapabilities::hasFileOption29},
    {1102, &EngineCapabilities::hasFileOption28},
    {1106, &EngineCapabilities::canLoadProgram},
    {1107, &EngineCapabilities::canAttachProcess},
    {1201, &EngineCapabilities::canSetLineBreakpoint},
    {1202, &EngineCapabilities::canSetEntryBreakpoint},
    {1203, &EngineCapabilities::canSetAddressBreakpoint},
    {1204, &EngineCapabilities::canSetWatchBreakpoint},
    {1205, &EngineCapabilities::canSetLoadBreakpoint},
    {1304, &EngineCapabilities::hasLocalsMonitor},
    {1302, &EngineCapabilities::hasRegistersWindow},
    {1301, &EngineCapabilities::hasStackWindow},
    {1303, &EngineCapabilities::hasStorageWindow},
    {1307, &EngineCapabilities::hasStatusInfoMenuItem},
    {1402, &EngineCapabilities::canHalt},
    {1406, &EngineCapabilities::canFreezeThreads},
    {1405, &EngineCapabilities::canCheckHeap},
    {1523, &EngineCapabilities::canDebugMessageQueue},
    {1534, &EngineCapabilities::canSetEnvironment},
    {1535, &EngineCapabilities::canSetSourcePath},
    {1525, &EngineCapabilities::hasExceptionFiltering},
    {1403, &EngineCapabilities::canRestart},
    {1308, &EngineCapabilities::hasCommandLogWindow},
};

void enableIf(IMenu &menu, unsigned long item, bool enabled) {
  if (menu.hasItem(item))
    menu.enableItem(item, enabled);
}

void checkIf(IMenu &menu, unsigned long item, bool checked) {
  if (menu.hasItem(item))
    menu.checkItem(item, checked);
}

} // namespace

void SessionControlFrame::removeUnsupportedMenuItems() {
  const EngineCapabilities engine;
  for (const Removal &removal : removals)
    if ((engine.*removal.capability)() == 0 && menuBar_->hasItem(removal.item))
      menuBar_->deleteItem(removal.item);
  if (engine.hasGeneralFunction30() != 0)
    for (const unsigned long item : {1531ul, 1532ul, 1533ul, 1530ul})
      if (menuBar_->hasItem(item))
        menuBar_->deleteItem(item);
  for (const unsigned long item : {1852ul, 901ul})
    if (menuBar_->hasItem(item))
      menuBar_->deleteItem(item);
}

void SessionControlFrame::enableMainMenus() {
  const bool withApplication = application_ != nullptr;
  enableIf(*menuBar_, 1200, withApplication && EngineCapabilities().canShowStatusInfo() == 0);
  for (const unsigned long submenu : {1300ul, 1400ul, 1500ul})
    enableIf(*menuBar_, submenu, withApplication);
  // The bar shows its titles' new state only once it is drawn again.
  DrawMenuBar(handle());
}

void SessionControlFrame::prepareSubmenu(IMenu &menu, unsigned long id) {
  const EngineCapabilities engine;
  const bool free = !frameServices().isRequestPending();
  const bool withApplication = application_ != nullptr;
  switch (id) {
  case 1100:
    if (!withApplication) {
      for (const unsigned long item : {1109ul, 1103ul, 1105ul, 1101ul, 1102ul})
        enableIf(menu, item, false);
      return;
    }
    for (const unsigned long item : {1109ul, 1103ul, 1105ul, 1101ul})
      enableIf(menu, item, free);
    enableIf(menu, 1106, free && engine.canLoadProgram() != 0);
    enableIf(menu, 1107, free && engine.canAttachProcess() != 0);
    enableIf(menu, 1102, free && components_->rowKind() == ComponentsContainerRow::moduleKind);
    return;
  case 1200: {
    if (!withApplication)
      return;
    for (const unsigned long item : {1201ul, 1202ul, 1203ul, 1204ul, 1205ul, 1206ul})
      enableIf(menu, item, free);
    DebuggeeProcess *process = application_->hasProcess(0) ? application_->process(0) : nullptr;
    enableIf(menu, 1207,
             free && process != nullptr && process->hasBreakpointList() &&
                 process->breakpointList()->hasBreakpoints());
    return;
  }
  case 1300:
    if (!withApplication)
      return;
    for (const unsigned long item : {1301ul, 1302ul, 1303ul, 1304ul, 1308ul})
      enableIf(menu, item, free);
    enableIf(menu, 1307, free && engine.canShowStatusInfo() != 0);
    return;
  case 1400: {
    if (!withApplication)
      return;
    const bool canFreeze = engine.canFreezeThreads() != 0;
    enableIf(menu, 1402, frameServices().isProgramRunning() && engine.canHalt() != 0);
    enableIf(menu, 1405, free);
    enableIf(menu, 1403, free && engine.canRestart() != 0);
    enableIf(menu, 1406, free && canFreeze);
    enableIf(menu, 1401, free);
    enableIf(menu, 1404, free);
    if (!free)
      return;
    checkIf(menu, 1404, generalSettings()->option01() != 0);
    if (canFreeze) {
      if (threads_->selectedThreadId() == 0)
        enableIf(menu, 1406, false);
      else
        checkIf(menu, 1406, threads_->selectedThreadEnablement() == 0);
    }
    checkIf(menu, 1405, generalSettings()->heapCheck() != 0);
    return;
  }
  case 1500: {
    if (!withApplication)
      return;
    const GeneralSettings &settings = *generalSettings();
    checkIf(menu, 1536, settings.toolBarDefault() != 0);
    checkIf(menu, 1537, settings.flyOverHelpDefault() != 0);
    checkIf(menu, 1538, settings.infoAreaDefault() != 0);
    checkIf(menu, 1528, settings.option04() != 0);
    enableIf(menu, 1510, free);
    enableIf(menu, 1520, free);
    for (const unsigned long item : {1531ul, 1532ul, 1533ul})
      enableIf(menu, item, free && engine.hasGeneralFunction30() == 0);
    enableIf(menu, 1525, free && engine.hasExceptionFiltering() != 0);
    return;
  }
  case 1510:
    for (const unsigned long item : {1511ul, 1512ul, 1527ul})
      enableIf(menu, item, free);
    return;
  case 1530:
    for (const unsigned long item : {1531ul, 1532ul, 1533ul})
      enableIf(menu, item, free && engine.hasGeneralFunction30() == 0);
    return;
  case helpMenu:
    return;
  default:
    // The generated items go into the bar's submenu of that id: the submenu
    // that opens holds no submenu of its own id.
    fillDynamicMenu(*menuBar_, id);
    return;
  }
}

void SessionControlFrame::openSettingsDialog() {
  DialogManager *manager = frameServices().dialogManager();
  if (manager == nullptr || manager->openSessionControlDialog(this) == 0)
    return;
  if (auto *dialog = dynamic_cast<SessionSettingsDialog *>(manager->topDialog())) {
    if (dialog->resultCode() == DebuggerDialog::okId) {
      frameServices().showSessionBusyMessage(busyText, 0);
      applySessionOptions(dialog->resultWord());
    }
  }
  manager->popDialog();
}

void SessionControlFrame::toggleAllWindows(unsigned long item) {
  SessionServices &control = frameServices();
  SettingsManager &manager = *control.settingsManager();
  GeneralSettings &settings = *generalSettings();
  const bool on = !menuBar_->isItemChecked(item);
  menuBar_->checkItem(item, on);
  switch (item) {
  case 1536:
    if (on)
      control.showToolBarInAllWindows(settings.toolBarStyle());
    else
      control.hideToolBarInAllWindows(settings.toolBarStyle());
    settings.setToolBarDefault(on);
    manager.setToolBarForAllWindows(on);
    break;
  case 1537:
    if (on)
      control.enableFlyOverHelpInAllWindows();
    else
      control.disableFlyOverHelpInAllWindows();
    settings.setFlyOverHelpDefault(on);
    manager.setFlyOverHelpForAllWindows(on);
    break;
  default:
    if (on)
      control.showInfoAreaInAllWindows();
    else
      control.hideInfoAreaInAllWindows();
    settings.setInfoAreaDefault(on);
    manager.setInfoAreaForAllWindows(on);
    break;
  }
}

bool SessionControlFrame::runCommand(unsigned long id) {
  SessionServices &control = frameServices();
  const EngineCapabilities engine;
  // Commands that act whatever the engine is doing.
  switch (id) {
  case 1108:
    control.exitDebugger();
    return true;
  case 1402:
    control.haltProgram();
    return true;
  case 1403:
    control.restartProgram();
    return true;
  case 1701:
    showHelpIndex();
    return true;
  case 1702:
    showGeneralHelp();
    return true;
  case 1703:
    showUsingHelp();
    return true;
  case 1704:
    control.launchHelpViewer();
    return true;
  case 1705:
    if (DialogManager *manager = control.dialogManager())
      manager->openProductInformation(this);
    return true;
  default:
    break;
  }
  // The containers' menus beep themselves while a request is outstanding.
  if (threads_->runCommand(id) || components_->runCommand(id))
    return true;
  // Commands whose capability is missing are not handled.
  if ((id == 1301 && engine.hasStackWindow() == 0) ||
      (id == 1302 && engine.hasRegistersWindow() == 0) ||
      (id == 1303 && engine.hasStorageWindow() == 0) ||
      (id == 1304 && engine.hasLocalsMonitor() == 0) ||
      (id == 1308 && engine.hasCommandLogWindow() == 0))
    return false;
  if (frameServices().isRequestPending()) {
    beep();
    return true;
  }
  if (id == 1307 && engine.canShowStatusInfo() == 0)
    return false;
  DialogManager *manager = control.dialogManager();
  DebuggeeProcess *process =
      application_ != nullptr && application_->hasProcess(0) ? application_->process(0) : nullptr;
  const auto selectedThread = [&]() -> DebuggeeThread * {
    const uint32_t threadId = threads_->selectedOrFirstThreadId();
    return process != nullptr && threadId != 0 ? process->findThread(threadId) : nullptr;
  };
  switch (id) {
  case 1101:
    if (manager != nullptr)
      manager->openAddModuleDialog(IWindow::desktopWindow(), this);
    return true;
  case 1102:
    components_->removeSelectedModule();
    return true;
  case 1103:
  case 1109:
  case 1301:
  case 1302:
  case 1304:
    // The thread's windows and dialogs: never opened without a thread.
    if (DebuggeeThread *thread = selectedThread())
      openThreadWindow(id, *thread);
    else
      beep();
    return true;
  case 1105:
    if (DebuggeeThread *thread = selectedThread())
      thread->showCurrentLocation();
    else
      beep();
    return true;
  case 1106:
    control.openStartupDialog();
    return true;
  case 1107:
  case 1845:
    control.openProcessAttachDialog();
    return true;
  case 1201:
  case 1202:
  case 1203:
  case 1204:
  case 1205:
    if (manager != nullptr)
      openBreakpointDialog(*manager, id, process);
    return true;
  case 1206:
    if (process != nullptr)
      process->showBreakpointsWindow(this);
    return true;
  case 1207:
    if (process != nullptr)
      process->deleteAllBreakpoints(this);
    return true;
  case 1303:
    if (process != nullptr)
      process->openStorageWindow("");
    return true;
  case 1307:
    if (process != nullptr)
      process->showStatusInformation(0);
    return true;
  case 1308:
    if (process != nullptr)
      process->openCommandLog(0);
    return true;
  case 1401:
    control.runProgram();
    return true;
  case 1404:
    generalSettings()->setOption01(generalSettings()->option01() == 0);
    return true;
  case 1405:
    generalSettings()->toggleHeapCheck(control);
    return true;
  case 1406:
    threads_->toggleSelectedThread();
    return true;
  case 1511:
  case 1527: {
    IFont font = components_->font();
    chooseFont(this, font, id == 1527 ? 1 : 0, 0);
    return true;
  }
  case 1512:
    openSettingsDialog();
    return true;
  case 1513: {
    const GeneralSettings defaults(true);
    applySettings(defaults);
    return true;
  }
  case 1514:
    if (isMenuItemChecked(1514))
      hideToolBar(generalSettings()->toolBarStyle(), 1);
    else
      showToolBar(generalSettings()->toolBarStyle());
    return true;
  case 1515:
    if (isMenuItemChecked(1515))
      turnFlyOverHelpOff(1);
    else
      turnFlyOverHelpOn();
    return true;
  case 1516:
    if (isMenuItemChecked(1516))
      turnInfoAreaOff(1);
    else
      turnInfoAreaOn();
    return true;
  case 1521:
    if (manager != nullptr)
      manager->openProgramViewSettingsDialog(IWindow::desktopWindow(), this, nullptr);
    return true;
  case 1522:
    if (manager != nullptr)
      manager->openMonitorDialog(IWindow::desktopWindow(), this);
    return true;
  case 1523:
    if (manager != nullptr)
      manager->openVJDebuggingDialog(IWindow::desktopWindow(), this);
    return true;
  case 1525:
    if (manager != nullptr)
      manager->openExceptionDialog(IWindow::desktopWindow(), this);
    return true;
  case 1526:
    control.saveAllWindowPlacements(this);
    return true;
  case 1528: {
    const bool on = !isMenuItemChecked(1528);
    menuBar_->checkItem(1528, on);
    generalSettings()->setOption04(on);
    return true;
  }
  case 1531:
    if (manager != nullptr)
      manager->openProfileDialog(this);
    return true;
  case 1532:
    if (manager != nullptr)
      manager->openProfileDirectoryDialog(IWindow::desktopWindow(), this);
    return true;
  case 1533:
    if (manager != nullptr)
      manager->openProfileFilesDialog(IWindow::desktopWindow(), this);
    return true;
  case 1534:
    if (manager != nullptr)
      manager->openEnvironmentDialog(IWindow::desktopWindow(), this);
    return true;
  case 1535:
    if (manager != nullptr)
      manager->openSourceFilePathDialog(IWindow::desktopWindow(), this);
    return true;
  case 1536:
  case 1537:
  case 1538:
    toggleAllWindows(id);
    return true;
  default:
    return handleSharedCommand(id) != 0;
  }
}

void SessionControlFrame::openThreadWindow(unsigned long id, DebuggeeThread &thread) {
  DialogManager *manager = frameServices().dialogManager();
  switch (id) {
  case 1103:
    if (manager != nullptr)
      manager->openModulesDialog(this, &thread);
    return;
  case 1109:
    if (manager != nullptr)
      manager->openLocateEntryDialog(this, &thread, std::string());
    return;
  case 1301:
    thread.showStack();
    return;
  case 1302:
    thread.showRegistersWindow();
    return;
  default:
    thread.showLocalsMonitor();
    return;
  }
}

void SessionControlFrame::openBreakpointDialog(DialogManager &manager, unsigned long id,
                                               DebuggeeProcess *process) {
  switch (id) {
  case 1201: {
    LineBreakpointPreset preset;
    preset.process = process;
    manager.openLineBreakpointDialog(this, preset);
    return;
  }
  case 1202: {
    EntryBreakpointPreset preset;
    preset.process = process;
    manager.openEntryBreakpointDialog(this, preset);
    return;
  }
  case 1203:
    manager.openAddressBreakpointDialog(this, std::string());
    return;
  case 1204:
    manager.openWatchBreakpointDialog(this, std::string());
    return;
  default:
    manager.openLoadBreakpointDialog(this, loadBreakpointType, std::string());
    return;
  }
}

SessionControlFrame::Handlers::Handlers(SessionControlFrame &frame)
    : frame_(frame), commands_(frame), menus_(frame) {
  commands_.handleEventsFor(&frame);
  menus_.handleEventsFor(&frame);
  closing_.handleEventsFor(&frame);
}

SessionControlFrame::Handlers::~Handlers() {
  commands_.stopHandlingEventsFor(&frame_);
  menus_.stopHandlingEventsFor(&frame_);
  closing_.stopHandlingEventsFor(&frame_);
}

bool SessionControlFrame::Handlers::Commands::command(ICommandEvent &event) {
  return frame_.runCommand(event.commandId());
}

bool SessionControlFrame::Handlers::Menus::menuShowing(IMenuEvent &event, ISubmenu &submenu) {
  frame_.prepareSubmenu(submenu, event.menuItemId());
  return false;
}

bool SessionControlFrame::Handlers::Menus::menuEnded(IMenuEvent &event) {
  frame_.clearDynamicMenu(frame_.menuBar(), event.menuItemId());
  return false;
}

bool SessionControlFrame::Handlers::Closing::closed(IFrameEvent &) {
  // The control object decides whether and when the debugger ends.
  frame_.frameServices().exitDebugger();
  return true;
}
