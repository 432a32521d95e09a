// The storage window: its frame, menus, tool bar and window options, the
// display style it sends, the dialogs' answers and the view's changes.
#include "storage/storage_window.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "monitors/monitor_window_base.hpp"
#include "profile/window_profile_records.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "storage/storage_expression_dialog.hpp"
#include "storage/storage_settings_dialog.hpp"
#include "windows/data_window_frame.hpp"

#include <iaccel.hpp>
#include <iexcept.hpp>
#include <iframe_handler.hpp>
#include <imenu.hpp>

namespace {

constexpr unsigned long fileMenuId = 7100, exitId = 7101;
// handleCommand tests fontId to infoAreaItemId as one range, so an id added between them counts as
// a command of this window and is held back while a request is pending.
constexpr unsigned long optionsMenuId = 7200, fontId = 7201, settingsDialogId = 7202,
                        expressionDialogId = 7203, restoreId = 7204, toolBarItemId = 7205,
                        flyOverItemId = 7206, infoAreaItemId = 7207;
constexpr unsigned long helpIndexId = 7401, generalHelpId = 7402, usingHelpId = 7403,
                        productInfoId = 7404, helpViewerId = 7405;
// The style commands must stay consecutive: the command minus firstStyleId is the index into
// styleOfCommand, which needs one entry for each id from 7503 to 7509.
constexpr unsigned long runId = 7500, haltId = 7501, sessionId = 7502, firstStyleId = 7503,
                        lastStyleId = 7509;
constexpr unsigned long editCellId = 7601, editFollowCellId = 7611, showAddressId = 7612;
constexpr unsigned long removedItemId = 7701;
constexpr unsigned long flyOverTextId = 17835, infoAreaTextId = 17836;
constexpr DataWindowIds sharedIds{fileMenuId,    exitId,         optionsMenuId,
                                  fontId,        infoAreaItemId, StorageWindow::helpMenuId,
                                  helpIndexId,   generalHelpId,  usingHelpId,
                                  productInfoId, helpViewerId,   haltId,
                                  sessionId,     toolBarItemId,  flyOverItemId,
                                  infoAreaItemId};
// The styles of commands 7503-7509, in command order.
constexpr uint8_t styleOfCommand[] = {1, 2, 6, 7, 9, 10, 11};

// A tool bar button that sends a style command, shown only if the engine offers that style. The
// query must be the one the settings dialog uses for the same style: 7505 is index 2 in
// styleOfCommand, so style 6, which the dialog also ties to hasStorageOption23.
struct StyleButton {
  unsigned long command, bitmap;
  int (EngineCapabilities::*offered)() const;
};
// The order here is the order on the tool bar, which is why 7508 stands before 7507. Command 7509,
// style 11, has no button.
constexpr StyleButton styleButtons[] = {{7503, 26025, &EngineCapabilities::hasStorageOption28},
                                        {7504, 26026, &EngineCapabilities::hasStorageOption27},
                                        {7505, 26028, &EngineCapabilities::hasStorageOption23},
                                        {7506, 26027, &EngineCapabilities::hasStorageOption22},
                                        {7508, 26030, &EngineCapabilities::hasStorageOption19},
                                        {7507, 26031, &EngineCapabilities::hasStorageOption20}};

// The record is static because it is handed out by reference and its remaining fields carry over
// from one window to the next. Only the rectangle is renewed on each call, from the last
// remembered one.
CascadeRecord &storagePlacement() {
  static CascadeRecord record = MonitorWindowBase::captionCascade();
  const IRectangle rect = rememberedWindowRect(WindowKind::storage);
  record.x1 = rect.minPoint().x();
  record.y1 = rect.minPoint().y();
  record.x2 = rect.maxPoint().x();
  record.y2 = rect.maxPoint().y();
  return record;
}

unsigned long generalToolBarStyle(const SessionServices &services) {
  return MonitorWindowBase::generalToolBarStyle(services);
}

} // namespace

// ---- Construction ----

void StorageWindow::rememberWindowRect(const IRectangle &rect) {
  ::rememberWindowRect(WindowKind::storage, rect);
}

// Registers how managers are made, and through the inner function how a manager makes its windows,
// so StorageManager never names StorageWindow itself. It has to run before the first manager is
// asked for.
void StorageWindow::install() {
  setStorageWindowManagerFactory([](DebuggeeProcess &process) {
    return std::make_unique<StorageManager>(
        process, [](DebuggeeProcess &owner, uint16_t id, const StorageProfileRecord *record) {
          return std::make_unique<StorageWindow>(owner, id, record);
        });
  });
}

// Null without a settings manager. The methods here call it afresh when they need it, and again
// after a request, because a reply may replace the settings.
StorageWindowSettings *StorageWindow::settings() const {
  SettingsManager *manager = process_.services().settingsManager();
  return manager != nullptr ? &manager->storageSettings(true) : nullptr;
}

bool StorageWindow::pending() const { return process_.services().isRequestPending(); }

DialogManager *StorageWindow::dialogManager() const { return process_.services().dialogManager(); }

StorageWindow::StorageWindow(DebuggeeProcess &process, uint16_t storageId,
                             const StorageProfileRecord *record)
    : DebuggerFrameWindow(process.services(), resourceId,
                          record != nullptr ? &record->windowSettings().windowRect() : nullptr,
                          IFrameWindow::defaultStyle, resourceId, storagePlacement(), windowsMenuId,
                          noMenuId, nullptr),
      process_(process) {
  const IDynamicLinkLibrary *resources = process_.services().resourceLibrary();
  // If the menu resource cannot be loaded, the window opens without a menu bar; that is why
  // menuBar_ is tested before it is used directly.
  try {
    menuBar_ = std::make_unique<IMenuBar>(resourceId, this, resources);
  } catch (IInvalidRequest &) {
    menuBar_.reset();
  }
  if (menuBar_)
    buildHelpMenu(*menuBar_, helpMenuId);
  // Handled like the menu bar: without the resource the window simply has no accelerator keys.
  try {
    accelerator_ = std::make_unique<IAccelerator>(resourceId, this, resources);
  } catch (IInvalidRequest &) {
    accelerator_.reset();
  }
  const StorageWindowSettings *stored = settings();
  // A restored window starts from its record's settings.
  const StorageWindowSettings start = record != nullptr   ? record->windowSettings()
                                      : stored != nullptr ? *stored
                                                          : StorageWindowSettings(true);
  // Comes before the options and applyLook, which sets its colours and font.
  container_ = std::make_unique<StorageContainer>(this, process_.services(), storageId,
                                                  start.optionFlag() != 0);
  container_->fill("");

  // Turning an option on marks its menu item and also writes it to the stored settings; the other
  // branch clears only the mark. The same holds for the two options below.
  if ((start.frameFlags & StorageWindowSettings::toolBarBit) != 0)
    showToolBar(generalToolBarStyle(process_.services()));
  else
    check(toolBarItemId, false);
  if ((start.frameFlags & StorageWindowSettings::infoAreaBit) != 0)
    turnInfoAreaOn();
  else
    check(infoAreaItemId, false);
  if ((start.frameFlags & StorageWindowSettings::flyOverHelpBit) != 0)
    turnFlyOverHelpOn();
  else
    check(flyOverItemId, false);

  if (menuBar_ && menuBar_->hasItem(removedItemId))
    menuBar_->deleteItem(removedItemId);
  setClient(container_.get());
  handlers_ = std::make_unique<DataWindowHandlers<StorageWindow>>(*this);
  // The cast picks the frame handler part of the combined handlers object, as the destructor does
  // when it detaches it.
  static_cast<IFrameHandler &>(*handlers_).handleEventsFor(this);
  applyLook(start);
  // Maximized is tested first, so a record with both flags set opens maximized. A window without a
  // record is just shown.
  if (record != nullptr && record->wasMaximized() != 0)
    maximize();
  else if (record != nullptr && record->wasMinimized() != 0)
    minimize();
  else
    show();
  constructing_ = false;
}

// The order matters: the profile record is built from the container and the menu's check marks, so
// both must outlive doProfile. The handlers are detached before the container goes, and the frame
// lets go of its client before that client is destroyed.
StorageWindow::~StorageWindow() {
  hide();
  // Taken away for the moment only: the check marks and settings stay.
  turnFlyOverHelpOff(0);
  turnInfoAreaOff(0);
  hideToolBar(generalToolBarStyle(process_.services()), 0);
  // Still sees the options as the user left them: with the tool bar on, hideToolBar with update 0
  // removes the bar but not the mark, so the record is written with the tool bar on.
  doProfile();
  static_cast<IFrameHandler &>(*handlers_).stopHandlingEventsFor(this);
  container_->setRefreshOff(true);
  setClient(nullptr);
  container_.reset();
  accelerator_.reset();
  menuBar_.reset();
  handlers_.reset();
}

// Refresh is off while the colours and font change, so the view is redrawn once at the end and not
// after each step.
void StorageWindow::applyLook(const StorageWindowSettings &look) {
  container_->setRefreshOff(true);
  container_->setForegroundColor(look.colorA);
  container_->setBackgroundColor(look.colorB);
  container_->setFont(look.font);
  container_->setRefreshOff(false);
  container_->refresh();
}

bool StorageWindow::isChecked(unsigned long item) const {
  return isMenuItemChecked(menuBar_.get(), item);
}

void StorageWindow::check(unsigned long item, bool on) {
  setMenuItemChecked(menuBar_.get(), item, on);
}

// ---- Close, commands and menus ----

bool StorageWindow::handleClose() {
  // Closing does not destroy the window here; it sends an event carrying the storage id, or beeps
  // if a request is pending. Returning true in both cases keeps the frame from closing by itself.
  if (pending())
    beep();
  else
    process_.services().sendEvent(closeStorageEvent, storageId(), 0);
  return true;
}

bool StorageWindow::handleCommand(unsigned long commandId) {
  // Only the low 16 bits hold the command id; handleSharedCommand below still gets the full value.
  const unsigned long id = commandId & 0xFFFF;
  if (handleDataWindowCommand(*this, sharedIds, id))
    return true;
  // Commands common to all data windows have been tried by now. The ids listed here belong to this
  // window, and any other goes to the frame's shared commands, which come before the pending check
  // below.
  const bool own = (id >= fontId && id <= infoAreaItemId) || id == runId ||
                   (id >= firstStyleId && id <= lastStyleId) || id == editCellId ||
                   id == editFollowCellId || id == showAddressId;
  if (!own)
    return handleSharedCommand(commandId) != 0;
  if (pending()) {
    beep();
    return true;
  }
  if (id >= firstStyleId && id <= lastStyleId) {
    // For example, 7505 - 7503 = 2 gives style 6.
    setDisplayStyle(styleOfCommand[id - firstStyleId]);
    return true;
  }
  switch (id) {
  case fontId: {
    // The top row is noted before the font dialog, because a new font lays the rows out again. The
    // event further down passes it as an IContainerObject pointer; converting to that base before
    // the reinterpret_cast matters, as the two addresses may differ.
    StorageLineRecord *top = container_->topRow();
    IFont font = container_->font();
    chooseFont(this, font, 0, 0);
    // The same row stays at the top once the rows are laid out again.
    container_->sendEvent(StorageContainer::topRowEvent,
                          reinterpret_cast<unsigned long>(static_cast<IContainerObject *>(top)), 0);
    break;
  }
  case settingsDialogId:
    openSettingsDialog();
    // The dialog has taken the focus, so the frame and then the container get it back.
    setFocus();
    focusContainer();
    break;
  case expressionDialogId:
    openExpressionDialog();
    break;
  case restoreId:
    restoreDefaultSettings();
    break;
  case toolBarItemId:
  case flyOverItemId:
  case infoAreaItemId:
    toggleDataWindowOption(*this, sharedIds, menuBar_.get(), id,
                           generalToolBarStyle(process_.services()));
    break;
  case runId:
    process_.services().runProgram();
    break;
  case editCellId:
  case editFollowCellId:
    container_->editCell();
    break;
  case showAddressId:
    container_->showCellAddress();
    break;
  default:
    break;
  }
  return true;
}

bool StorageWindow::handleMenuShow(IMenu &menu, unsigned long submenuId) {
  return showDataWindowSubmenu(*this, sharedIds, menu, submenuId);
}

bool StorageWindow::handleMenuEnd(IMenu &menu, unsigned long submenuId) {
  return clearDynamicMenu(menu, submenuId) != 0;
}

// ---- Title, focus and the dialogs ----

void StorageWindow::setTitleText(const std::string &text) { setTitleParts(text); }

void StorageWindow::updateTitle(bool marker) { setTitleText(container_->titleText(marker)); }

void StorageWindow::focusContainer() { container_->setFocus(); }

// A minimized window is restored first, since showing it alone would leave it an icon. The focus
// ends on the container, so keys go to the storage view.
void StorageWindow::showAndFocus() {
  if (isMinimized())
    restore();
  show();
  setFocus();
  focusContainer();
}

void StorageWindow::showFrame(bool on) {
  if (on)
    show();
  else
    hide();
}

void StorageWindow::openSettingsDialog() {
  if (DialogManager *manager = dialogManager())
    manager->openStorageDialog16470(IWindow::desktopWindow(), this, *this, 1);
}

void StorageWindow::openExpressionDialog() {
  if (DialogManager *manager = dialogManager())
    manager->openStorageDialog16460(IWindow::desktopWindow(), this, *this, storageId(), 1);
}

// True means the engine refused the change, and the dialog then stays open. The request is sent
// only while a storage settings dialog is on top with okId as its result, which is why the dialog
// sets resultId before it calls this.
bool StorageWindow::applySettings(const StorageWindowSettings &chosen) {
  DialogManager *manager = dialogManager();
  const auto *dialog =
      manager != nullptr ? dynamic_cast<StorageSettingsDialog *>(manager->topDialog()) : nullptr;
  if (dialog == nullptr || dialog->resultId != static_cast<int32_t>(DebuggerDialog::okId))
    return false;
  return changeDisplayStyle(chosen);
}

// Uses the same check as applySettings, on the expression dialog, and hands its text and box to
// the container.
bool StorageWindow::applyExpression() {
  DialogManager *manager = dialogManager();
  const auto *dialog =
      manager != nullptr ? dynamic_cast<StorageExpressionDialog *>(manager->topDialog()) : nullptr;
  if (dialog == nullptr || dialog->resultId != static_cast<int32_t>(DebuggerDialog::okId))
    return false;
  // A set box follows the expression; a clear one keeps the address it gives.
  const uint8_t fixedAddress = dialog->boxSet != 0 ? 0 : 1;
  return container_->setExpressionFromDialog(dialog->expressionText, fixedAddress);
}

// ---- Display style ----

void StorageWindow::setDisplayStyle(uint8_t style) {
  StorageWindowSettings *stored = settings();
  if (stored == nullptr)
    return;
  // Stored even when the window already shows this style, so that later windows start with it.
  stored->setFirstStyle(style);
  if (style == container_->displayStyle())
    return;
  // A new style brings its own usual number of units per line; the old count is not kept.
  stored->setCountValue(storageStyleInfo(style).defaultUnitsPerLine);
  // Passes the stored settings themselves, so changeDisplayStyle finds no difference in the option
  // flag and has nothing to undo.
  changeDisplayStyle(*stored);
}

// Returns true if the engine refused. On success the reply may arrive as a change with
// STGCHG_RECREATE, which replaces container_ through makeContainer, so no row or container pointer
// may be kept across the request.
bool StorageWindow::changeDisplayStyle(const StorageWindowSettings &chosen) {
  StorageWindowSettings *stored = settings();
  process_.services().showSessionBusyMessage(busyText, 0);
  StoragePosition position;
  // The text in the top row's first column tells the engine where the view stands; with no rows
  // the position stays empty.
  if (const StorageLineRecord *top = container_->topRow())
    position.text = top->text(0);
  // A container made for the new style reads the option flag from the
  // stored settings: it goes there before the request.
  const int32_t oldOption = stored != nullptr ? stored->optionFlag() : chosen.optionFlag();
  // If the flag goes from 0 to 1, the stored value becomes 1 before the request and returns to 0
  // if the engine refuses. If chosen is the stored object itself, both sides are equal and nothing
  // is touched.
  const bool optionChanged = stored != nullptr && oldOption != chosen.optionFlag();
  if (optionChanged)
    stored->setOptionFlag(chosen.optionFlag());
  // Copies first: the reply may replace the container and the settings.
  const uint8_t unit = chosen.secondStyle(), style = chosen.firstStyle();
  const auto perLine = static_cast<uint32_t>(chosen.countValue());
  const bool refused =
      StorageTK(process_.services()).setStyle(position, storageId(), unit, style, perLine);
  if (refused && optionChanged)
    if (StorageWindowSettings *now = settings())
      now->setOptionFlag(oldOption);
  // Ends the busy message set at the top, whether or not the request was refused.
  process_.services().showSessionReadyMessage();
  return refused;
}

// Puts the window and the stored settings back to the defaults. The window is hidden meanwhile, so
// the single steps are not seen.
void StorageWindow::restoreDefaultSettings() {
  const StorageWindowSettings defaults(true);
  StorageWindowSettings *stored = settings();
  hide();
  // A maximized or minimized frame goes back to its normal state first, so the default rectangle
  // is applied to a normal window.
  if (isMaximized() || isMinimized()) {
    restore();
  }
  moveSizeTo(defaults.windowRect());
  applyLook(defaults);
  // A request is made only if style, count, option or unit differs from what is stored; colours,
  // font and rectangle need no engine and have been applied already.
  if (stored != nullptr && (defaults.firstStyle() != stored->firstStyle() ||
                            defaults.countValue() != stored->countValue() ||
                            defaults.optionFlag() != stored->optionFlag() ||
                            defaults.secondStyle() != stored->secondStyle()))
    changeDisplayStyle(defaults);
  // The defaults are tool bar off, information area on and fly-over help off. Each call updates
  // its menu mark, so the menu matches the window.
  if (isChecked(toolBarItemId))
    hideToolBar(generalToolBarStyle(process_.services()), 1);
  if (!isChecked(infoAreaItemId))
    turnInfoAreaOn();
  if (isChecked(flyOverItemId))
    turnFlyOverHelpOff(1);
  // Stored last: had the defaults been assigned earlier, the comparison above would find no
  // difference and the style request would not be sent.
  if (StorageWindowSettings *now = settings())
    now->assign(defaults);
  show();
}

// ---- The view's changes ----

void StorageWindow::applyChange(uint16_t, uint16_t flags) {
  // A change needing new columns outranks the other flags, because the new container is filled
  // from scratch. Rebuild and contents changes go to the existing container, and other bits are
  // ignored.
  if (flags == 0)
    return;
  if ((flags & STGCHG_RECREATE) != 0) {
    // New columns: a new container, the cursor staying on its address.
    const StorageLineRecord *row = StorageLineRecord::ofRow(container_->cursoredObject());
    makeContainer(row != nullptr ? row->text(0) : std::string());
    return;
  }
  if ((flags & (STGCHG_REBUILD | STGCHG_CONTENTS)) != 0)
    container_->applyChange(flags);
}

// Replaces the container but keeps the storage id, so the manager's entry for this window stays
// right. The line range is read before the old container is destroyed and set on the new one
// before it is filled, so the same lines are shown.
void StorageWindow::makeContainer(const std::string &selectText) {
  const StorageLineRange range = container_->requestedRange();
  const uint16_t id = storageId();
  const StorageWindowSettings *stored = settings();
  // Without stored settings the option counts as on.
  const bool option = stored == nullptr || stored->optionFlag() != 0;
  // The frame must drop its client before the container is destroyed.
  setClient(nullptr);
  container_.reset();
  container_ = std::make_unique<StorageContainer>(this, process_.services(), id, option);
  container_->setRequestedRange(range);
  container_->fill(selectText);
  setClient(container_.get());
}

// ---- Frame base ----

void StorageWindow::showToolBar(unsigned long style) {
  // The check mark doubles as the record of whether the bar is shown; returning here keeps the
  // buttons from being added twice.
  if (isChecked(toolBarItemId))
    return;
  const EngineCapabilities engine;
  for (const StyleButton &button : styleButtons)
    if ((engine.*button.offered)() != 0)
      addToolBarButton(toolBarId, style, button.command, button.bitmap);
  addToolBarButton(toolBarId, style, sessionId, 26013);
  // If the engine can halt, the run button carries the halt command and bitmap as its second pair;
  // otherwise it only runs.
  if (engine.canHalt() != 0)
    addToolBarButton(toolBarId, style, runId, runBitmap, haltId, haltBitmap);
  else
    addToolBarButton(toolBarId, style, runId, runBitmap);
  check(toolBarItemId, true);
  if (StorageWindowSettings *stored = settings())
    stored->setToolBar(true);
}

// With update 0 the bar goes but the menu mark and the stored setting stay, as the destructor
// needs; any other value makes the change lasting. The two Off methods below use update in the
// same way.
void StorageWindow::hideToolBar(unsigned long style, int update) {
  if (!isChecked(toolBarItemId))
    return;
  removeToolBar(style);
  if (update == 0)
    return;
  check(toolBarItemId, false);
  if (StorageWindowSettings *stored = settings())
    stored->setToolBar(false);
}

void StorageWindow::changeToolBarStyle(unsigned long style) {
  // Without a tool bar there is nothing to restyle.
  if (isChecked(toolBarItemId))
    DebuggerFrameWindow::changeToolBarStyle(style);
}

void StorageWindow::turnFlyOverHelpOn() {
  enableFlyOverHelp(flyOverTextId);
  check(flyOverItemId, true);
  if (StorageWindowSettings *stored = settings())
    stored->setFlyOverHelp(true);
}

void StorageWindow::turnFlyOverHelpOff(int update) {
  disableFlyOverHelp(0);
  if (update == 0)
    return;
  check(flyOverItemId, false);
  if (StorageWindowSettings *stored = settings())
    stored->setFlyOverHelp(false);
}

void StorageWindow::turnInfoAreaOn() {
  showInfoArea(infoAreaTextId);
  check(infoAreaItemId, true);
  if (StorageWindowSettings *stored = settings())
    stored->setInfoArea(true);
}

void StorageWindow::turnInfoAreaOff(int update) {
  hideInfoArea();
  if (update == 0)
    return;
  check(infoAreaItemId, false);
  if (StorageWindowSettings *stored = settings())
    stored->setInfoArea(false);
}

// Changes this window's view and notes that a font was chosen; the stored settings are not written
// here.
void StorageWindow::setWindowFont(const IFont &font) {
  fontChosen_ = true;
  container_->setFont(font);
}

// Only the rectangle is stored for later windows; the maximized and minimized states that
// restoreRect also gives are dropped.
void StorageWindow::saveWindowPlacement() {
  StorageWindowSettings *stored = settings();
  if (stored == nullptr)
    return;
  IRectangle rect;
  int maximized = 0, minimized = 0;
  restoreRect(rect, maximized, minimized);
  stored->setWindowRect(rect);
}

// Describes this window as it is now, reading the container and not the stored settings, so
// several open windows can each save their own style, unit, colours and font. The caller owns the
// record and adds the three frame options.
std::unique_ptr<StorageProfileRecord> StorageWindow::profileRecord() {
  auto record = std::make_unique<StorageProfileRecord>();
  IRectangle rect;
  int maximized = 0, minimized = 0;
  restoreRect(rect, maximized, minimized);
  StorageWindowSettings &part = record->windowSettings();
  part.colorA = container_->foregroundColor();
  part.colorB = container_->backgroundColor();
  part.font = container_->font();
  part.setSecondStyle(container_->unit());
  part.setFirstStyle(container_->displayStyle());
  part.setCountValue(container_->unitsPerLine());
  part.setWindowRect(rect);
  record->setMaximized(maximized);
  record->setMinimized(minimized);
  record->setDisplayWord(container_->option() ? 1 : 0);
  // Goes into the record's display word, not into the option flag of the window settings.
  record->setStorageKind(container_->fixedAddress());
  // Runs before the expression and the saved context are read below. It is skipped for a minimized
  // window, which then also gets no location in its record.
  if (minimized == 0)
    container_->rememberView();
  record->setExpressionText(container_->typedExpression());
  // Only a view that follows an expression keeps where it is evaluated.
  if (minimized == 0 && container_->fixedAddress() == 0 && !container_->typedExpression().empty())
    if (const std::optional<StorageContext> &context = container_->savedContext()) {
      // The engine's context: the line word holds the source file index,
      // the column word the line.
      record->setLocation(ProgramLocation(
          process_.services(), static_cast<int32_t>(context->thread), context->partId,
          context->view, static_cast<int32_t>(context->line), static_cast<int32_t>(context->column),
          static_cast<int32_t>(context->entry)));
    }
  return record;
}

// Does nothing unless the process saves its storage windows. It is reached from the manager's
// saveToProfile and from the destructor, and the finished record becomes the process's property.
void StorageWindow::doProfile() {
  if (!process_.savesStorageWindows())
    return;
  std::unique_ptr<StorageProfileRecord> record = profileRecord();
  // The menu's check marks are the source for the three frame options, as profileRecord leaves
  // them out.
  record->setToolBar(isChecked(toolBarItemId));
  record->setFlyOverHelp(isChecked(flyOverItemId));
  record->setInfoArea(isChecked(infoAreaItemId));
  process_.addProfileRecord(std::move(record));
}
