// The stack window: its close request, commands and submenus.
#include "stack/stack_window.hpp"

#include "profile/window_profile_records.hpp"

#include "bindings/neighbour_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_thread.hpp"
#include "monitors/monitor_window_base.hpp"
#include "services/engine_capabilities.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_dialog.hpp"
#include "windows/data_window_frame.hpp"

#include <iexcept.hpp>
#include <iframe_handler.hpp>
#include <imenu.hpp>
#include <orxdftk1.h>
#include <windows.h>

#include <algorithm>

namespace {

constexpr unsigned long fileMenuId = 4100, exitId = 4101;
constexpr unsigned long optionsMenuId = 4200, fontId = 4201, optionsDialogId = 4202,
                        restoreId = 4203, toolBarItemId = 4204, flyOverItemId = 4205,
                        infoAreaItemId = 4206;
constexpr unsigned long helpIndexId = 4401, generalHelpId = 4402, usingHelpId = 4403,
                        productInfoId = 4404, helpViewerId = 4405;
constexpr unsigned long runId = 4500, haltId = 4501, sessionId = 4502, reverseId = 4503;
constexpr unsigned long sourceId = 4601, breakpointId = 4602, storageId = 4603;
constexpr unsigned long flyOverTextId = 17820, infoAreaTextId = 17821;
constexpr int threadTextId = 17216;
constexpr DataWindowIds sharedIds{fileMenuId,    exitId,         optionsMenuId,
                                  fontId,        infoAreaItemId, StackWindow::helpMenuId,
                                  helpIndexId,   generalHelpId,  usingHelpId,
                                  productInfoId, helpViewerId,   haltId,
                                  sessionId,     toolBarItemId,  flyOverItemId,
                                  infoAreaItemId};

CascadeRecord &stackCascade() {
  static CascadeRecord record;
  return record;
}

unsigned long generalToolBarStyle(const SessionServices &services) {
  return MonitorWindowBase::generalToolBarStyle(services);
}

} // namespace

StackWindow::StackWindow(SessionServices &services, uint32_t threadId,
                         const StackWindowSettings &settings, IWindow *owner,
                         const IRectangle *rect)
    : DebuggerFrameWindow(services, resourceId, rect, IFrameWindow::defaultStyle, resourceId,
                          stackCascade(), windowsMenuId, noMenuId, owner),
      services_(services), threadId_(threadId), displayWord_(settings.visibleColumns()) {
  // Each thread has its own: the title says whose, as its views and local variables do.
  setTitleParts(services_.resourceText(static_cast<int>(resourceId)) + " - " +
                services_.resourceText(threadTextId) + ":" + std::to_string(threadId_));
  container_ = std::make_unique<StackContainer>(this, displayWord_, services_);
  container_->applyColumns(StackTK(services_).describedColumns());
  setClient(container_.get());
  try {
    menuBar_ = std::make_unique<IMenuBar>(resourceId, this, services_.resourceLibrary());
  } catch (IInvalidRequest &) {
    menuBar_.reset();
  }
  if (menuBar_)
    buildHelpMenu(*menuBar_, helpMenuId);
  handlers_ = std::make_unique<DataWindowHandlers<StackWindow>>(*this);
  static_cast<IFrameHandler &>(*handlers_).handleEventsFor(this);
  if ((displayWord_ & StackWindowSettings::toolBarBit) != 0) {
    displayWord_ &= ~StackWindowSettings::toolBarBit;
    showToolBar(generalToolBarStyle(services_));
  }
  if ((displayWord_ & StackWindowSettings::flyOverHelpBit) != 0)
    turnFlyOverHelpOn();
  if ((displayWord_ & StackWindowSettings::infoAreaBit) != 0)
    turnInfoAreaOn();
}

void StackWindow::widenToColumns() {
  const ISize client = container_->size();
  if (client.width() <= 0)
    return;
  long wanted = container_->fittedColumnsWidth();
  if (container_->isScrollable())
    wanted += GetSystemMetrics(SM_CXVSCROLL);
  const IRectangle now = rect();
  const long screen = IWindow::desktopWindow()->size().width();
  const long width =
      std::min(now.size().width() + wanted - client.width(), screen - now.minPoint().x());
  if (width <= now.size().width())
    return;
  moveSizeTo(IRectangle(now.minPoint(), IPoint(now.minPoint().x() + width, now.maxPoint().y())));
}

StackWindow::~StackWindow() {
  hide();
  // Taken away for the moment only: the check marks and settings stay.
  turnFlyOverHelpOff(0);
  turnInfoAreaOff(0);
  hideToolBar(generalToolBarStyle(services_), 0);
  container_->setRefreshOff(true);
  container_->deleteAllObjects();
  setClient(nullptr);
  container_.reset();
  static_cast<IFrameHandler &>(*handlers_).stopHandlingEventsFor(this);
  menuBar_.reset();
  handlers_.reset();
}

StackWindowSettings *StackWindow::settings() const {
  SettingsManager *manager = services_.settingsManager();
  return manager != nullptr ? &manager->stackSettings(true) : nullptr;
}

bool StackWindow::pending() const { return services_.isRequestPending(); }

bool StackWindow::isChecked(unsigned long item) const {
  return isMenuItemChecked(menuBar_.get(), item);
}

void StackWindow::check(unsigned long item, bool on) {
  setMenuItemChecked(menuBar_.get(), item, on);
}

void StackWindow::setDisplayBit(uint32_t bit, bool on) {
  displayWord_ = on ? displayWord_ | bit : displayWord_ & ~bit;
}

bool StackWindow::handleClose() {
  if (pending())
    services_.beep();
  else
    services_.sendEvent(closeStackEvent, threadId_, 0);
  return true;
}

bool StackWindow::handleCommand(unsigned long commandId) {
  const unsigned long id = commandId & 0xFFFF;
  if (handleDataWindowCommand(*this, sharedIds, id))
    return true;
  switch (id) {
  case fontId:
  case optionsDialogId:
  case restoreId:
  case toolBarItemId:
  case flyOverItemId:
  case infoAreaItemId:
  case runId:
  case reverseId:
  case sourceId:
  case breakpointId:
  case storageId:
    break;
  default:
    return handleSharedCommand(commandId) != 0;
  }
  if (pending()) {
    services_.beep();
    return true;
  }
  switch (id) {
  case fontId: {
    IFont font = container_->font();
    chooseFont(this, font, 0, 0);
    break;
  }
  case optionsDialogId:
    openOptionsDialog();
    break;
  case restoreId:
    restoreDefaultSettings();
    break;
  case toolBarItemId:
  case flyOverItemId:
  case infoAreaItemId:
    toggleDataWindowOption(*this, sharedIds, menuBar_.get(), id, generalToolBarStyle(services_));
    break;
  case runId:
    services_.runProgram();
    break;
  case reverseId:
    if (StackWindowSettings *stored = settings())
      stored->toggleSeparateDisplay();
    displayWord_ ^= StackContainer::reverseOrderBit;
    container_->applyRowOrder();
    break;
  case breakpointId:
    setBreakpointAtReturn();
    break;
  case storageId:
    openEntryStorage();
    break;
  case sourceId:
    showEntrySource();
    break;
  default:
    break;
  }
  return true;
}

bool StackWindow::handleMenuShow(IMenu &menu, unsigned long submenuId) {
  return showDataWindowSubmenu(*this, sharedIds, menu, submenuId);
}

bool StackWindow::handleMenuEnd(IMenu &menu, unsigned long submenuId) {
  return clearDynamicMenu(menu, submenuId) != 0;
}

void StackWindow::openOptionsDialog() {
  DialogManager *manager = services_.dialogManager();
  if (manager == nullptr || manager->openStackDialog(IWindow::desktopWindow(), *this) == 0)
    return;
  if (const auto *dialog = dynamic_cast<const StackDialog *>(manager->topDialog());
      dialog != nullptr && dialog->result() == DebuggerDialog::okId) {
    constexpr uint32_t chosen = 0x3FFu | StackContainer::reverseOrderBit;
    displayWord_ = (displayWord_ & ~chosen) | (dialog->displayWord() & chosen);
    container_->applyColumns(StackTK(services_).describedColumns());
    container_->applyRowOrder();
  }
  manager->popDialog();
}

void StackWindow::showEntrySource() {
  const StackEntryRow *row = container_->cursoredEntry();
  if (row == nullptr)
    return;
  tk_location where{};
  if (!StackTK(services_).buildView(threadId_, row->entry(), where) || thread_ == nullptr)
    return;
  // The line word holds the file index; the fourth word the line.
  thread_->showLocation(where.part, where.line, where.word, where.view);
}

void StackWindow::setBreakpointAtReturn() {
  if (const StackEntryRow *row = container_->cursoredEntry())
    StackTK(services_).setBreakpointAtReturn(threadId_, row->entry());
}

void StackWindow::openEntryStorage() {
  if (const StackEntryRow *row = container_->cursoredEntry())
    StackTK(services_).openEntryStorage(threadId_, row->entry());
}

void StackWindow::restoreDefaultSettings() {
  const StackWindowSettings defaults(true);
  if (StackWindowSettings *stored = settings())
    *stored = defaults;
  hide();
  const uint32_t wanted = defaults.visibleColumns();
  displayWord_ =
      (displayWord_ & (StackWindowSettings::toolBarBit | StackWindowSettings::flyOverHelpBit |
                       StackWindowSettings::infoAreaBit)) |
      (wanted & ~(StackWindowSettings::toolBarBit | StackWindowSettings::flyOverHelpBit |
                  StackWindowSettings::infoAreaBit));
  container_->setFont(defaults.font);
  container_->applyColumns(StackTK(services_).describedColumns());
  container_->applyRowOrder();
  if (isChecked(toolBarItemId))
    hideToolBar(generalToolBarStyle(services_), 1);
  if (!isChecked(infoAreaItemId))
    turnInfoAreaOn();
  if (isChecked(flyOverItemId))
    turnFlyOverHelpOff(1);
  show();
  container_->setFocus();
}

void StackWindow::showToolBar(unsigned long style) {
  if (isChecked(toolBarItemId))
    return;
  addToolBarButton(toolBarId, style, reverseId, 26021);
  addToolBarButton(toolBarId, style, sessionId, 26013);
  if (EngineCapabilities().canHalt() != 0)
    addToolBarButton(toolBarId, style, runId, runBitmap, haltId, haltBitmap);
  else
    addToolBarButton(toolBarId, style, runId, runBitmap);
  check(toolBarItemId, true);
  setDisplayBit(StackWindowSettings::toolBarBit, true);
  if (StackWindowSettings *stored = settings())
    stored->setToolBar(true);
}

void StackWindow::hideToolBar(unsigned long style, int update) {
  if (!isChecked(toolBarItemId))
    return;
  removeToolBar(style);
  if (update == 0)
    return;
  check(toolBarItemId, false);
  setDisplayBit(StackWindowSettings::toolBarBit, false);
  if (StackWindowSettings *stored = settings())
    stored->setToolBar(false);
}

void StackWindow::turnFlyOverHelpOn() {
  enableFlyOverHelp(flyOverTextId);
  check(flyOverItemId, true);
  setDisplayBit(StackWindowSettings::flyOverHelpBit, true);
  if (StackWindowSettings *stored = settings())
    stored->setFlyOverHelp(true);
}

void StackWindow::turnFlyOverHelpOff(int update) {
  disableFlyOverHelp(0);
  if (update == 0)
    return;
  check(flyOverItemId, false);
  setDisplayBit(StackWindowSettings::flyOverHelpBit, false);
  if (StackWindowSettings *stored = settings())
    stored->setFlyOverHelp(false);
}

void StackWindow::turnInfoAreaOn() {
  showInfoArea(infoAreaTextId);
  check(infoAreaItemId, true);
  setDisplayBit(StackWindowSettings::infoAreaBit, true);
  if (StackWindowSettings *stored = settings())
    stored->setInfoArea(true);
}

void StackWindow::turnInfoAreaOff(int update) {
  hideInfoArea();
  if (update == 0)
    return;
  check(infoAreaItemId, false);
  setDisplayBit(StackWindowSettings::infoAreaBit, false);
  if (StackWindowSettings *stored = settings())
    stored->setInfoArea(false);
}

void StackWindow::setWindowFont(const IFont &font) {
  fontChosen_ = true;
  container_->setFont(font);
}

std::unique_ptr<StackProfileRecord> StackWindow::profileRecord() {
  const StackWindowSettings *session = settings();
  StackWindowSettings part = session != nullptr ? *session : StackWindowSettings(true);
  part.setVisibleColumns(displayWord_);
  part.font = container_->font();
  part.setColors(container_->backgroundColor(), container_->foregroundColor());
  IRectangle rect;
  int maximized = 0, minimized = 0;
  restoreRect(rect, maximized, minimized);
  part.setWindowRect(rect);
  return std::make_unique<StackProfileRecord>(part, maximized, minimized,
                                              static_cast<int32_t>(threadId_));
}
