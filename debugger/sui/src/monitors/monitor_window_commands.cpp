// The commands, submenus and Delete key of every monitor window. No
// decision tests the window's kind: each compares with the kind's ids, and
// a kind without an item gives 0 for it.
#include "monitors/monitor_window_base.hpp"

#include "monitor_window_handlers.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"

#include <iexcept.hpp>
#include <ikeyboard.hpp>
#include <imenu.hpp>

#include <algorithm>

// Turns menu commands, submenu events and the Delete key into actions on the window's container,
// items and services. Attaching builds the menu bar and registers one handler object on the window
// and its container; detaching undoes this. Menu display and command handling share
// selectedItems_, selectedMonitors_ and commonRepresentations_: showing the monitors menu works
// out which representations the selected items have in common, showing its submenu turns them into
// numbered items, and a later command maps the item's number back to the list. Pop-up commands
// read the container's selection directly instead.
void MonitorWindowBase::attachCommandHandlers(unsigned long resourceId) {
  selectedItems_.reserve(100);
  selectedMonitors_.reserve(100);
  try {
    menuBar_ = std::make_unique<IMenuBar>(resourceId, this, services_.resourceLibrary());
  } catch (IInvalidRequest &) {
    // A kind whose menu the resources do not hold has no menu bar.
    menuBar_.reset();
  }
  commandHandlers_ = std::make_unique<CommandHandlers>(*this);
  ICommandHandler &handlers = *commandHandlers_;
  handlers.handleEventsFor(this);
  // The Delete key reaches the control that has the focus.
  handlers.handleEventsFor(container_.get());
}

// Returns at once when no handlers are attached, so a second call does nothing. Both registrations
// end before the handler object is destroyed, because the window and the container would otherwise
// still dispatch events to it.
void MonitorWindowBase::detachCommandHandlers() {
  if (!commandHandlers_)
    return;
  ICommandHandler &handlers = *commandHandlers_;
  handlers.stopHandlingEventsFor(container_.get());
  handlers.stopHandlingEventsFor(this);
  commandHandlers_.reset();
  menuBar_.reset();
}

void MonitorWindowBase::collectSelection() {
  container_->collectSelection(selectedItems_, selectedMonitors_);
}

// Returns true when the id was dealt with, which includes a refusal that only beeps. Ids of the
// window's kind are compared first, then the pop-up range and the common ids, and what is left
// goes to handleSharedCommand.
bool MonitorWindowBase::handleCommand(unsigned long id) {
  const MonitorCommandIds &ids = commandIds();
  // Without the zero test, a command id of 0 would match every item the kind lacks.
  const auto is = [id](unsigned long kindId) { return kindId != 0 && id == kindId; };
  const bool pending = services_.isRequestPending();
  // A request while another is outstanding only beeps.
  const auto refused = [pending] {
    if (pending)
      beep();
    return pending;
  };
  if (is(ids.exitId)) {
    services_.exitDebugger();
    return true;
  }
  if (is(ids.deleteId)) {
    if (refused())
      return true;
    collectSelection();
    if (selectedMonitors_.empty())
      beep();
    else
      container_->deleteMonitors(selectedMonitors_);
    return true;
  }
  if (is(ids.deleteAllId)) {
    // One test covers both reasons to refuse, so the user hears a single beep either way.
    if (pending || container_->monitorCount() == 0)
      beep();
    else
      container_->deleteAllMonitorsConfirmed();
    return true;
  }
  if (is(ids.selectAllId)) {
    container_->selectAll();
    return true;
  }
  if (is(ids.deselectAllId)) {
    container_->deselectAll();
    return true;
  }
  if (is(ids.enableId) || is(ids.disableId)) {
    if (refused())
      return true;
    collectSelection();
    // One call serves both commands: the comparison gives true for enable and false for disable.
    container_->setEnabled(id == ids.enableId, selectedMonitors_);
    return true;
  }
  // The menu's own id is excluded, since the generated items start one above it. This range has to
  // agree with the ids fillRepresentationMenu hands out.
  if (ids.representationMenuId != 0 && id > ids.representationMenuId &&
      id <= ids.lastRepresentationId) {
    if (refused())
      return true;
    // The list and selectedItems_ are those left by updateRepresentationMenu; the selection is not
    // collected again here, so the index is applied to the items the list was computed for.
    if (commonRepresentations_.empty()) {
      reportToolkitFailure("M1.1");
      return true;
    }
    // Reverses the numbering of fillRepresentationMenu: with a menu id of 500, command 501 gives
    // index 0 and 503 gives index 2.
    const size_t index = id - ids.representationMenuId - 1;
    // An item beyond the list is ignored, never read past it.
    if (index >= commonRepresentations_.size())
      return true;
    // A checked item is the representation already in use, so choosing it again changes nothing.
    if (menuBar_ && menuBar_->hasItem(id) && menuBar_->isItemChecked(id))
      return true;
    for (MonitorItem *item : selectedItems_)
      item->setRepresentation(commonRepresentations_[index]);
    return true;
  }
  if (is(ids.elementsId)) {
    if (refused())
      return true;
    collectSelection();
    if (!selectedItems_.empty())
      selectedItems_.front()->showElementRange();
    return true;
  }
  if (is(ids.restoreDefaultsId)) {
    restoreDefaultSettings();
    return true;
  }
  // The whole range is consumed, because handlePopupCommand returns true even for an id it has no
  // case for. An id placed between these two bounds therefore never reaches the tests below.
  if (id >= MonitorCommonIds::popupDelete && id <= MonitorCommonIds::popupElements)
    return handlePopupCommand(id);
  if (is(ids.fontId) || id == MonitorCommonIds::popupFont) {
    IFont font = container_->font();
    chooseFont(this, font, 0, 0);
    return true;
  }
  if (is(ids.statusColumnId)) {
    // The new state is the opposite of what the container shows now, so no separate flag has to be
    // kept in step. The toggles below work the same way.
    setStatusColumnVisible(!container_->isStatusColumnShown());
    return true;
  }
  if (is(ids.locationColumnId)) {
    setLocationColumnVisible(!container_->isLocationColumnShown());
    return true;
  }
  if (is(ids.infoAreaId)) {
    setInfoArea(!isInfoAreaShown(), true);
    return true;
  }
  if (is(ids.toolBarId)) {
    setToolBar(!isToolBarShown(), generalToolBarStyle(services_), true);
    return true;
  }
  if (is(ids.flyOverHelpId)) {
    setFlyOverHelp(!isFlyOverHelpOn(), true);
    return true;
  }
  if (is(ids.usingHelpId)) {
    showUsingHelp();
    return true;
  }
  if (is(ids.generalHelpId)) {
    showGeneralHelp();
    return true;
  }
  if (is(ids.helpIndexId)) {
    showHelpIndex();
    return true;
  }
  if (is(ids.helpViewerId)) {
    services_.launchHelpViewer();
    return true;
  }
  if (is(ids.productInfoId)) {
    services_.openProductInformation(this, 1);
    return true;
  }
  switch (id) {
  case MonitorCommonIds::changeValue: {
    if (refused())
      return true;
    // The row the keyboard cursor is on, else the first one selected.
    MonitorItem *item = MonitorItem::ofRow(container_->cursoredObject());
    if (item == nullptr) {
      collectSelection();
      item = selectedItems_.empty() ? nullptr : selectedItems_.front();
    }
    // Only scalars and pointers are edited from here; any other kind of item, or no item at all,
    // gets a beep.
    if (item == nullptr || (item->kind() != MonitorItem::scalar &&
                            item->kind() != MonitorItem::pointer)) {
      beep();
      return true;
    }
    item->activateColumn(2);
    return true;
  }
  case MonitorCommonIds::run:
    if (!refused())
      services_.runProgram();
    return true;
  case MonitorCommonIds::halt:
    services_.haltProgram();
    return true;
  case MonitorCommonIds::sessionWindow:
    services_.activateSessionWindow();
    return true;
  case MonitorCommonIds::nextRepresentation:
    if (refused())
      return true;
    collectSelection();
    // The selection is tested as a whole before the loop, so a refusal leaves every item as it
    // was.
    if (!MonitorItem::canChangeRepresentation(selectedItems_)) {
      beep();
      return true;
    }
    for (MonitorItem *item : selectedItems_)
      item->nextRepresentation();
    return true;
  default:
    break;
  }
  return handleSharedCommand(id) != 0;
}

// Handles ids in the pop-up range, with one pending test ahead of all of them. Deleting and
// enabling work on monitors, the other commands on item records; editing, dereferencing and the
// element range use just the first record, while the next representation applies to each.
bool MonitorWindowBase::handlePopupCommand(unsigned long id) {
  if (services_.isRequestPending()) {
    beep();
    return true;
  }
  // The sets the pop-up menu was shown for; copies, as closing monitors
  // changes the container.
  const std::vector<MonitorItem *> records = container_->selectedRecords();
  const std::vector<MonitorContainerEntry *> monitors = container_->selectedMonitors();
  switch (id) {
  case MonitorCommonIds::popupDelete:
    if (!monitors.empty())
      container_->deleteMonitors(monitors);
    break;
  case MonitorCommonIds::popupEnable:
  case MonitorCommonIds::popupDisable:
    container_->setEnabled(id == MonitorCommonIds::popupEnable, monitors);
    break;
  case MonitorCommonIds::popupEdit:
    if (!records.empty())
      container_->editValue(*records.front());
    break;
  case MonitorCommonIds::popupDereference:
    if (!records.empty())
      records.front()->dereference();
    break;
  case MonitorCommonIds::popupNextRepresentation:
    for (MonitorItem *item : records)
      item->nextRepresentation();
    break;
  case MonitorCommonIds::popupElements:
    if (!records.empty())
      records.front()->showElementRange();
    break;
  default:
    break;
  }
  return true;
}

// Sets the state of a menu's items just before it appears. The monitors menu must be handled
// before its representation submenu, because the submenu is filled from the list computed here.
void MonitorWindowBase::handleMenuShow(IMenu &menu, unsigned long submenuId) {
  const MonitorCommandIds &ids = commandIds();
  const bool pending = services_.isRequestPending();
  // Skips items the kind lacks and items this menu does not hold, so callers can pass any id of
  // the kind.
  const auto enable = [&menu](unsigned long item, bool on) {
    if (item != 0 && menu.hasItem(item))
      menu.enableItem(item, on);
  };
  if (ids.monitorsMenuId != 0 && submenuId == ids.monitorsMenuId) {
    const unsigned long items[] = {
        ids.deleteId, ids.deleteAllId, ids.selectAllId, ids.deselectAllId,
        ids.enableId, ids.disableId,   ids.elementsId,  ids.representationMenuId};
    if (pending) {
      for (unsigned long item : items)
        enable(item, false);
      return;
    }
    collectSelection();
    const size_t selected = selectedItems_.size(), monitors = selectedMonitors_.size();
    const size_t count = container_->monitorCount(), rows = container_->objectCount();
    // Offered only while some row is unselected: with 5 rows, 3 selected enables it and 5 selected
    // disables it.
    enable(ids.selectAllId, count > 0 && selected != rows);
    enable(ids.deleteAllId, count > 0);
    enable(ids.deleteId, monitors > 0);
    enable(ids.deselectAllId, selected > 0);
    enable(ids.enableId, monitors > 0);
    enable(ids.disableId, monitors > 0);
    // The count is tested first, so front() is never called on an empty selection.
    enable(ids.elementsId, selected == 1 && selectedItems_.front()->hasMoreElementsThanShown());
    // Collects the selection again and sets the state of the representation item, which the calls
    // above leave alone.
    updateRepresentationMenu();
    return;
  }
  if (ids.optionsMenuId != 0 && submenuId == ids.optionsMenuId) {
    for (unsigned long item :
         {ids.fontId, ids.restoreDefaultsId, ids.statusColumnId, ids.locationColumnId,
          ids.toolBarId, ids.infoAreaId, ids.flyOverHelpId})
      enable(item, !pending);
    return;
  }
  if (ids.representationMenuId != 0 && submenuId == ids.representationMenuId) {
    if (!pending)
      fillRepresentationMenu(menu);
    return;
  }
  fillDynamicMenu(menu, submenuId);
}

// Rebuilds the submenu from commonRepresentations_. Items of the previous display are deleted
// first, as they would otherwise stay beside the new ones under the same ids. An empty selection,
// or one whose first item is a structure, leaves the submenu empty.
void MonitorWindowBase::fillRepresentationMenu(IMenu &menu) {
  const MonitorCommandIds &ids = commandIds();
  for (unsigned long item : menu.itemIds(ids.representationMenuId))
    menu.deleteItem(item);
  if (selectedItems_.empty() || selectedItems_.front()->kind() == MonitorItem::structure)
    return;
  // The number of ids reserved for generated items. With a menu id of 500 and a last id of 516
  // there is room for 16, numbered 501 to 516; a longer list is cut so that no id leaves the range
  // handleCommand accepts.
  const size_t room = ids.lastRepresentationId - ids.representationMenuId;
  const size_t shown = std::min(commonRepresentations_.size(), room);
  for (size_t i = 0; i < shown; ++i) {
    const unsigned long item = ids.representationMenuId + 1 + i;
    const std::string name = monitorTK_.representationName(commonRepresentations_[i]);
    menu.addText(item, name.c_str(), ids.representationMenuId);
    // currentRepresentation counts from 1, so a value of 2 checks the item at index 1. The
    // comparison needs a single selected item: with several, the list may have lost entries and
    // positions no longer match an item's own list.
    const bool current =
        selectedItems_.size() == 1 &&
        selectedItems_.front()->currentRepresentation() == static_cast<int32_t>(i + 1);
    menu.checkItem(item, current);
  }
}

void MonitorWindowBase::handleMenuEnd(IMenu &menu, unsigned long submenuId) {
  clearDynamicMenu(menu, submenuId);
}

// Computes the representations that every selected item offers and enables the submenu only if at
// least one remains.
void MonitorWindowBase::updateRepresentationMenu() {
  const MonitorCommandIds &ids = commandIds();
  if (ids.representationMenuId == 0)
    return;
  collectSelection();
  const auto mark = [this, &ids](bool on) {
    if (menuBar_ && menuBar_->hasItem(ids.representationMenuId))
      menuBar_->enableItem(ids.representationMenuId, on);
  };
  if (selectedItems_.empty() || !MonitorItem::canChangeRepresentation(selectedItems_)) {
    mark(false);
    return;
  }
  // Starts from a copy of the first item's list and strikes out what each further item lacks, so
  // the first item's order is kept. For example, {1, 3, 4} and {3, 4, 7} leave {3, 4}.
  commonRepresentations_ = selectedItems_.front()->representations();
  for (size_t i = 1; i < selectedItems_.size(); ++i) {
    const std::vector<uint32_t> &own = selectedItems_[i]->representations();
    std::erase_if(commonRepresentations_, [&own](uint32_t id) {
      return std::find(own.begin(), own.end(), id) == own.end();
    });
  }
  mark(!commonRepresentations_.empty());
}

// Acts on the key's press and ignores its release, so one keystroke does not run the command
// twice. The command goes through handleCommand and so meets the same pending and selection checks
// as the menu item.
bool MonitorWindowBase::handleKey(IKeyboardEvent &event) {
  if (event.isUpTransition() || event.virtualKey() != IVirtualKeys::deleteKey)
    return false;
  // A kind with 0 here has no Delete command, and the key is left to other handlers.
  const unsigned long command = commandIds().deleteKeyCommand;
  if (command == 0)
    return false;
  handleCommand(command);
  return true;
}
