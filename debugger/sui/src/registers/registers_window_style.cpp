// The registers window's display style, fonts and colours, commands, menus,
// tool bar and the state it keeps in the registers settings.
#include "registers/registers_window.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "monitors/monitor_window_base.hpp"
#include "profile/window_profile_records.hpp"
#include "registers/reg_cnr.hpp"
#include "registers/register_style_dialog.hpp"
#include "services/engine_capabilities.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <imenu.hpp>

namespace {

// Carries out the commands of the registers window and keeps its look in step with the session
// settings. Menu check marks record whether the tool bar, fly-over help and info area are on, and
// the settings' frame flags follow them. A new display style is not applied to the containers in
// place: the shown groups are closed, a new split table goes into the settings, and
// openSplitGroups asks the toolkit for each group in it. On saving, the window's state is gathered
// either into the session settings or into a separate record for the profile.
constexpr unsigned long fileMenuId = 6100, optionsMenuId = 6200;
constexpr unsigned long exitId = 6101, fontId = 6201, styleId = 6202, resetId = 6203,
                        toolBarItemId = 6204, flyOverItemId = 6205, infoAreaItemId = 6206;
constexpr unsigned long helpIndexId = 6401, generalHelpId = 6402, usingHelpId = 6403,
                        productInfoId = 6404, helpViewerId = 6405;
constexpr unsigned long runId = 6500, haltId = 6501, sessionId = 6502;
constexpr unsigned long flyOverTextId = 17832, infoAreaTextId = 17833;
// Only this dialog result applies the chosen style; with another the style stays as it was.
constexpr unsigned long acceptedResult = 16010;

unsigned long generalToolBarStyle(const SessionServices &services) {
  return MonitorWindowBase::generalToolBarStyle(services);
}

// Whole percentages, rounded down: three groups get 33 each. A count of 0 is answered first, as it
// would divide by zero.
uint32_t equalShare(uint32_t count) { return count == 0 ? 100 : 100 / count; }

} // namespace

// A missing menu bar or item reads as not checked, so callers need no test of their own.
bool RegistersWindow::isChecked(unsigned long item) const {
  return menuBar_ && menuBar_->hasItem(item) && menuBar_->isItemChecked(item);
}

void RegistersWindow::check(unsigned long item, bool on) {
  if (menuBar_ && menuBar_->hasItem(item))
    menuBar_->checkItem(item, on);
}

// ---- Display style ----

RegisterDisplayStyle &RegistersWindow::displaySettings() {
  // Fills the shared style object and returns a reference to it, so the next call overwrites what
  // a caller sees. The selection is indexed by ordinal: with groups 4, 7 and 9 and only 7 shown,
  // it starts 0, 1, 0.
  RegisterDisplayStyle &style = registerDisplayStyle();
  style.selected.fill(0);
  for (uint32_t i = 0; i < groups_.size() && i < maximumGroups; ++i)
    style.selected[i] = groups_[i]->active != 0 && groups_[i]->container ? 1 : 0;
  style.groupCount = groupCount_;
  style.selectedCount = activeGroupCount_;
  style.splitDirection = client_->orientation() == ISplitCanvas::verticalSplit ? 1 : 0;
  style.showColumnTitles = showColumnTitles_;
  style.keepSplit = keepSplit_;
  return style;
}

// Works on a copy, so asking for the defaults leaves the shared style alone.
RegisterDisplayStyle RegistersWindow::getDefaultDisplaySettings() {
  RegisterDisplayStyle style = registerDisplayStyle();
  {
    const RegistersWindowSettings defaults(true);
    style.splitDirection = defaults.containerFlag();
  }
  style.selected.fill(0);
  for (uint32_t i = 0; i < defaultGroupCount_; ++i) {
    // The defaults are kept as group ids, while the selection is indexed by position in the group
    // list.
    const RegisterGroupOrdinal ordinal = getOrdinalFromGroupId(defaultGroupIds_[i]);
    if (ordinal.value < maximumGroups)
      style.selected[ordinal.value] = 1;
  }
  style.groupCount = groupCount_;
  style.showColumnTitles = 1;
  style.keepSplit = 1;
  return style;
}

void RegistersWindow::UpdateDisplayStyle() {
  DialogManager *manager = services_.dialogManager();
  if (manager == nullptr ||
      manager->openRegisterDisplayStyleDialog(IWindow::desktopWindow(), *this) == 0)
    return;
  RegistersWindowSettings *settings = sessionSettings();
  // The dialog is still on the manager's stack after it ends, so its result can be read here.
  // popDialog must come after the last use of this pointer.
  if (const auto *dialog = dynamic_cast<const RegisterStyleDialog *>(manager->topDialog());
      dialog != nullptr && dialog->result() == acceptedResult) {
    // Taken by value, since displaySettings and getGroupName write into the shared object.
    const RegisterDisplayStyle style = registerDisplayStyle();
    // Closing and reopening the groups is done only for a real change; keep-split and the column
    // titles are applied either way.
    if (dialog->changed() != 0)
      setDisplayStyle(style);
    keepSplit_ = style.keepSplit;
    if (settings != nullptr) {
      settings->displayOption = style.keepSplit;
      settings->setShowColumnTitles(style.showColumnTitles);
    }
    if (style.showColumnTitles == 1 && showColumnTitles_ == 0)
      showColumnTitles();
    else if (style.showColumnTitles == 0 && showColumnTitles_ != 0)
      removeColumnTitles();
  }
  manager->popDialog();
  // setDisplayStyle hides the client, so it is shown again here whatever the result was.
  client_->show();
  show();
  if (RegCnr *first = firstCnr())
    first->setFocus();
}

void RegistersWindow::openSplitGroups() {
  RegistersWindowSettings *settings = sessionSettings();
  if (settings == nullptr)
    return;
  // The hook is used without a test, so the thread must have one.
  ThreadRegHook &hook = *thread_.registerHook();
  const uint32_t count = std::min(settings->groupCount, RegistersWindowSettings::maximumGroups);
  // The opens' replies may change the table: the ids are taken first.
  const std::vector<uint32_t> ids(settings->groupId.begin(), settings->groupId.begin() + count);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Both callers clear the flag first, so only the last open runs with it set: for ids 4, 7 and
    // 9 it is 0 for the first two and 1 for 9. The containers can then be drawn once, at the end.
    if (i + 1 == ids.size())
      hook.requestFinished = 1;
    if (regTK_.openReg(thread_.threadId(), ids[i], nullptr) == 0)
      break;
  }
}

void RegistersWindow::setDisplayStyle(const RegisterDisplayStyle &style) {
  ThreadRegHook &hook = *thread_.registerHook();
  // Replies to the closes below count as partial; openSplitGroups sets the flag again for its last
  // group.
  hook.requestFinished = 0;
  client_->setOrientation(style.splitDirection == 1 ? ISplitCanvas::verticalSplit
                                                    : ISplitCanvas::horizontalSplit);
  RegistersWindowSettings *settings = sessionSettings();
  if (settings != nullptr)
    settings->setContainerFlag(style.splitDirection);
  client_->hide();
  // Collected before the first close, because a reply may drop a container and change what the
  // test sees. The pointers stay good, as updates do not remove groups from the list.
  std::vector<const RegPara *> shown;
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      shown.push_back(group.get());
  for (const RegPara *group : shown)
    removeGroup(*group);
  const uint32_t selected = std::min(style.selectedCount, maximumGroups);
  activeGroupCount_ = selected;
  if (settings == nullptr)
    return;
  settings->groupCount = selected;
  const uint32_t share = equalShare(selected);
  uint32_t slot = 0;
  // Turns ordinals into a packed table of ids: the selection 1, 0, 1 over groups 4, 7 and 9 puts 4
  // into slot 0 and 9 into slot 1, with 50 percent each.
  for (uint32_t ordinal = 0; ordinal < groupCount_ && ordinal < maximumGroups; ++ordinal) {
    if (style.selected[ordinal] == 0 || slot >= selected)
      continue;
    settings->groupShare[slot] = share;
    settings->groupId[slot] = getGroupFromOrdinal({ordinal});
    ++slot;
  }
  // The slots really filled replace the style's own count, which may be larger than the number of
  // selected groups.
  settings->groupCount = slot;
  openSplitGroups();
}

void RegistersWindow::resetDisplayToDefault() {
  const RegistersWindowSettings defaults(true);
  ThreadRegHook &hook = *thread_.registerHook();
  client_->hide();
  client_->setOrientation(defaults.containerFlag() == 1 ? ISplitCanvas::verticalSplit
                                                        : ISplitCanvas::horizontalSplit);
  IColor value, name;
  defaults.copyValueColor(value);
  defaults.copyNameColor(name);
  // Must run before the defaults are assigned to the settings. setContainersColors compares with
  // the stored colours and would otherwise find them equal and leave the containers unchanged.
  setContainersColors(value, name);
  IFont font;
  defaults.copyFont(font);
  setContainersFont(font);
  RegistersWindowSettings *settings = sessionSettings();
  // The menu mark tells what is on now, so each extra is switched only if it differs; its setting
  // is written in either case.
  if (isChecked(toolBarItemId))
    hideToolBar(generalToolBarStyle(services_), 1);
  if (settings != nullptr)
    settings->setToolBar(false);
  if (!isChecked(infoAreaItemId))
    turnInfoAreaOn();
  if (settings != nullptr)
    settings->setInfoArea(true);
  if (isChecked(flyOverItemId))
    turnFlyOverHelpOff(1);
  if (settings != nullptr)
    settings->setFlyOverHelp(false);
  if (showColumnTitles_ == 0)
    showColumnTitles();
  keepSplit_ = defaults.displayOption;
  if (settings != nullptr) {
    settings->setShowColumnTitles(defaults.showColumnTitles());
    settings->displayOption = defaults.displayOption;
  }
  hook.requestFinished = 0;
  std::vector<const RegPara *> shown;
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      shown.push_back(group.get());
  for (const RegPara *group : shown)
    removeGroup(*group);
  // Comes before the reopening, because openSplitGroups takes its groups from the settings.
  if (settings != nullptr)
    settings->assign(defaults);
  openSplitGroups();
  if (settings != nullptr) {
    if (isMaximized()) {
      // Leaves the maximized state first, so that the default rectangle is applied to a normal
      // window.
      restore();
      moveSizeTo(settings->windowRect());
    } else {
      moveSizeTo(settings->windowRect());
    }
  }
  client_->show();
  show();
  if (RegCnr *first = firstCnr())
    first->setFocus();
}

// ---- Fonts and colours ----

void RegistersWindow::setGroupColors(uint32_t groupId, const IColor &valueColor,
                                     const IColor &nameColor) {
  // Only notes the colours in the group and does not touch the container. setContainersColors
  // later compares against them and skips a container that already has the colour.
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->groupId == groupId) {
      group->valueColor = valueColor;
      group->nameColor = nameColor;
      return;
    }
}

void RegistersWindow::setContainersColors(const IColor &valueColor, const IColor &nameColor) {
  // Stays 1 while the window itself changes its containers, and returns to 0 at the end.
  styleChangeInProgress_ = 1;
  if (RegistersWindowSettings *settings = sessionSettings()) {
    IColor stored;
    settings->copyValueColor(stored);
    // Value and name colours are compared apart, so changing one does not touch the containers for
    // the other.
    if (!(stored == valueColor)) {
      settings->setValueColor(valueColor);
      for (const std::unique_ptr<RegPara> &group : groups_)
        if (group->active != 0 && group->container && !(group->valueColor == valueColor)) {
          group->valueColor = valueColor;
          group->container->setValueColor(valueColor);
        }
    }
    settings->copyNameColor(stored);
    if (!(stored == nameColor)) {
      settings->setNameColor(nameColor);
      for (const std::unique_ptr<RegPara> &group : groups_)
        if (group->active != 0 && group->container && !(group->nameColor == nameColor)) {
          group->nameColor = nameColor;
          group->container->setNameColor(nameColor);
        }
    }
  }
  styleChangeInProgress_ = 0;
}

void RegistersWindow::setContainersFont(const IFont &font) {
  styleChangeInProgress_ = 1;
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setFont(font);
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      group->container->setFont(font);
  styleChangeInProgress_ = 0;
}

// Unlike setContainersFont, this neither writes the settings itself nor raises
// styleChangeInProgress_.
void RegistersWindow::setWindowFont(const IFont &font) {
  // Each container keeps the font in the settings through its own change.
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      group->container->setFont(font);
}

// ---- Commands and menus ----

bool RegistersWindow::handleCommand(unsigned long commandId) {
  // The low 16 bits select the command: 0x000117D5 gives 0x17D5, which is 6101, the exit item.
  // handleSharedCommand still gets the full value.
  const unsigned long id = commandId & 0xFFFF;
  // Has no pending test, so a halt goes through while a request is outstanding; run and the font
  // choice beep instead.
  if (id == haltId) {
    services_.haltProgram();
    return true;
  }
  switch (id) {
  case exitId:
    services_.exitDebugger();
    return true;
  case fontId:
    if (pending()) {
      services_.beep();
    } else {
      // The dialog starts from the first shown container's font, or a default font when no group
      // is shown.
      IFont font = firstCnr() != nullptr ? firstCnr()->font() : IFont();
      chooseFont(this, font, 0, 0);
    }
    return true;
  case styleId:
    UpdateDisplayStyle();
    return true;
  case resetId:
    resetDisplayToDefault();
    return true;
  case toolBarItemId:
    if (isChecked(toolBarItemId))
      hideToolBar(generalToolBarStyle(services_), 1);
    else
      showToolBar(generalToolBarStyle(services_));
    return true;
  case flyOverItemId:
    if (isChecked(flyOverItemId))
      turnFlyOverHelpOff(1);
    else
      turnFlyOverHelpOn();
    return true;
  case infoAreaItemId:
    if (isChecked(infoAreaItemId))
      turnInfoAreaOff(1);
    else
      turnInfoAreaOn();
    return true;
  case helpIndexId:
    showHelpIndex();
    return true;
  case generalHelpId:
    showGeneralHelp();
    return true;
  case usingHelpId:
    showUsingHelp();
    return true;
  case productInfoId:
    if (DialogManager *manager = services_.dialogManager())
      manager->openProductInformation(this, 1);
    return true;
  case helpViewerId:
    services_.launchHelpViewer();
    return true;
  case runId:
    if (pending())
      services_.beep();
    else
      services_.runProgram();
    return true;
  case sessionId:
    services_.activateSessionWindow();
    return true;
  case editValueId:
    // Null once the container has lost its last entry, as removeEmptyContainers clears it; the
    // command is then taken without effect.
    if (popupContainer_ != nullptr)
      popupContainer_->editValue();
    return true;
  default:
    return handleSharedCommand(commandId) != 0;
  }
}

bool RegistersWindow::handleMenuShow(IMenu &menu, unsigned long submenuId) {
  switch (submenuId) {
  case fileMenuId:
  case optionsMenuId:
  case helpMenuId: {
    // Worked out anew each time a menu opens. The style and reset commands do not test for a
    // pending request themselves, so the disabled items are what holds them back.
    const bool enable = !pending();
    // Relies on the ids 6201 to 6206 being consecutive; an item that this menu lacks is skipped.
    for (unsigned long item = fontId; item <= infoAreaItemId; ++item)
      if (menu.hasItem(item))
        menu.enableItem(item, enable);
    return true;
  }
  case windowsMenuId:
    // The entries added here are taken out again by clearDynamicMenu when the menu ends.
    return fillDynamicMenu(menu, submenuId) != 0;
  default:
    return false;
  }
}

// ---- Tool bar, fly-over help and info area ----

void RegistersWindow::showToolBar(unsigned long style) {
  // The menu mark stands for the bar being there; without this return a second call would add the
  // buttons again.
  if (isChecked(toolBarItemId))
    return;
  addToolBarButton(toolBarId, style, sessionId, 26013);
  // The halt button is offered only when the engine reports that it can halt.
  if (EngineCapabilities().canHalt() != 0)
    addToolBarButton(toolBarId, style, runId, runBitmap, haltId, haltBitmap);
  else
    addToolBarButton(toolBarId, style, runId, runBitmap);
  check(toolBarItemId, true);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setToolBar(true);
}

void RegistersWindow::hideToolBar(unsigned long style, int update) {
  if (isChecked(toolBarItemId))
    removeToolBar(style);
  // With 0 only the buttons go, as on closing, and the user's choice survives; with 1 the mark and
  // the setting are cleared too.
  if (update == 0)
    return;
  check(toolBarItemId, false);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setToolBar(false);
}

void RegistersWindow::rebuildToolBar(unsigned long style) {
  if (!isChecked(toolBarItemId))
    return;
  hideToolBar(style == 0 ? 1 : 0, 1);
  showToolBar(style);
}

void RegistersWindow::turnInfoAreaOn() {
  showInfoArea(infoAreaTextId);
  check(infoAreaItemId, true);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setInfoArea(true);
}

// The destructor passes 0 to hide the area without changing the mark or the setting.
// turnFlyOverHelpOff follows the same rule.
void RegistersWindow::turnInfoAreaOff(int update) {
  hideInfoArea();
  if (update == 0)
    return;
  check(infoAreaItemId, false);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setInfoArea(false);
}

void RegistersWindow::turnFlyOverHelpOn() {
  enableFlyOverHelp(flyOverTextId);
  check(flyOverItemId, true);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setFlyOverHelp(true);
}

void RegistersWindow::turnFlyOverHelpOff(int update) {
  disableFlyOverHelp(0);
  if (update == 0)
    return;
  check(flyOverItemId, false);
  if (RegistersWindowSettings *settings = sessionSettings())
    settings->setFlyOverHelp(false);
}

// ---- What the window keeps ----

void RegistersWindow::storeDisplayState(RegistersWindowSettings &settings) {
  IRectangle rect;
  int maximized = 0, minimized = 0;
  restoreRect(rect, maximized, minimized);
  settings.setWindowPlacement(rect, maximized, minimized);
  settings.setContainerFlag(client_->orientation() == ISplitCanvas::verticalSplit ? 1 : 0);
  // The first container speaks for all of them. With none shown, the font and colours already in
  // the settings stay.
  if (const RegCnr *first = firstCnr()) {
    settings.setFont(first->font());
    settings.setValueColor(first->valueColor());
    settings.setNameColor(first->nameColor());
  }
  settings.setShowColumnTitles(showColumnTitles_);
  settings.displayOption = keepSplit_;
}

void RegistersWindow::saveWindowPlacement() {
  RegistersWindowSettings *settings = sessionSettings();
  if (settings == nullptr)
    return;
  storeDisplayState(*settings);
  // The same rule as on closing: dragged percentages reach the session settings only under
  // keep-split.
  if (keepSplit_ == 1)
    saveSplitPercent(*settings);
}

RegistersWindowSettings RegistersWindow::profileSettings() {
  // A separate object, so the session's settings are only read here. The frame flags are copied
  // from them, and the rest comes from the window itself.
  RegistersWindowSettings settings(false);
  if (const RegistersWindowSettings *session = sessionSettings())
    settings.frameFlags = session->frameFlags;
  storeDisplayState(settings);
  // Saved whatever keepSplit_ says, because this record describes one window and does not feed the
  // session's table.
  saveSplitPercent(settings);
  return settings;
}

// The session's split table is not written here: without keep-split the
// user's dragged percentages must not reach the settings, and with it
// closing has written them already.
void RegistersWindow::saveToProfile() {
  // Reads the client and the containers through profileSettings, so it must run before the
  // destructor deletes them.
  DebuggeeProcess &process = thread_.process();
  if (!process.savesRegistersWindows())
    return;
  // The process takes ownership of the record, which is filed under the thread's id.
  process.addProfileRecord(std::make_unique<RegistersProfileRecord>(
      profileSettings(), static_cast<int32_t>(thread_.threadId())));
}
