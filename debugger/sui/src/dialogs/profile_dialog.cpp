// The profile dialog: one list entry per kind of record the engine can
// keep, and the box that turns per-program settings on.
#include "dialogs/profile_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icnrobj.hpp>

#include <algorithm>

namespace {

// Lets the user choose which kinds of record are kept for a program, stored as bits of
// contentMask. The table kItems ties each list row to its text, its bit and an optional engine
// capability, and items_ runs parallel to it by index. showSettings() turns a mask into selected
// rows and storeSettings() turns the rows back into a mask. Settings are written only on OK; the
// other buttons change what is shown or end the dialog.
struct Item {
  unsigned long textId;
  uint32_t maskBit;
  int (EngineCapabilities::*shownWhen)() const;
};

// In the list's order; an item without a capability is always shown.
const std::array<Item, ProfileDialog::itemCount> kItems = {{
    {16333, ProcessSettings::breakpoints, nullptr},
    {16334, ProcessSettings::breakpointsWindow, nullptr},
    {16336, ProcessSettings::monitors, nullptr},
    {16337, ProcessSettings::registersWindows, &EngineCapabilities::hasRegistersWindow},
    {16338, ProcessSettings::stackWindows, &EngineCapabilities::hasStackWindow},
    {16339, ProcessSettings::storageWindows, &EngineCapabilities::hasStorageWindow},
    {16340, ProcessSettings::programViews, nullptr},
    {16342, ProcessSettings::commandLog, &EngineCapabilities::hasCommandLogWindow},
    {16343, ProcessSettings::statusInfo, &EngineCapabilities::canShowStatusInfo},
}};

// Gives null when there is no settings manager; the callers then skip loading or storing.
ProcessSettings *currentSettings(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager != nullptr ? &manager->processSettings(true) : nullptr;
}

} // namespace

ProfileContentList::ProfileContentList(unsigned long id, IWindow *parent)
    : DialogListContainer(id, parent, parent, IRectangle(),
                          IContainerControl::tabStop | IContainerControl::multipleSelection) {
  // One line of text per item, no columns.
  showTreeView();
}

ProfileDialog::ProfileDialog(IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      services_(manager.services()) {
  DebuggerDialogClient &grid = client();
  list_ = std::make_unique<ProfileContentList>(listId, &grid);
  groupBox_ = std::make_unique<IGroupBox>(groupBoxId, &grid, &grid);
  groupBox_->setText(resourceText(static_cast<int>(groupBoxId)).c_str());
  componentsCheckBox_ = std::make_unique<ICheckBox>(componentsBoxId, &grid, &grid);
  fitToText(componentsCheckBox_->setText(resourceText(static_cast<int>(componentsBoxId)).c_str()));
  manager.pushDialog(this);
  addExtendedButtons();
  grid.addToCell(groupBox_.get(), 2, 2, 3, 20);
  grid.addToCell(componentsCheckBox_.get(), 3, 23, 1, 1);
  grid.addToCell(list_.get(), 3, 4, 1, 17);
  const EngineCapabilities engine;
  for (int i = 0; i < itemCount; ++i) {
    const Item &item = kItems[i];
    // A row the engine cannot support is left out and its items_ entry stays null. The index is
    // not closed up, so items_[i] still matches kItems[i], and later loops must test for null.
    if (item.shownWhen != nullptr && (engine.*item.shownWhen)() == 0)
      continue;
    items_[i] = list_->addObject(
        std::make_unique<IContainerObject>(resourceText(static_cast<int>(item.textId)).c_str()));
  }
  // The group's frame, around the list, leaves room for the whole title.
  const long title = groupBox_->font().textWidth(groupBox_->text());
  const ISize least = list_->minimumSize();
  // The list is at least 24 wider than the title and at least 160 high: a title of 200 over a list
  // that needs 150 gives max(150, 224) = 224.
  list_->setMinimumSize(ISize(std::max(least.width(), title + 24), std::max(least.height(), 160L)));
  list_->refresh();
  // The rows must exist by now, since showSettings() selects among items_. Without settings
  // nothing is preselected.
  if (const ProcessSettings *settings = currentSettings(services_))
    showSettings(*settings);
  positionOverOwner(clientCanvas(), owner, 0);
  showModally();
}

ProfileDialog::~ProfileDialog() {
  componentsCheckBox_.reset();
  groupBox_.reset();
  list_.reset();
}

void ProfileDialog::showSettings(const ProcessSettings &settings) {
  // Each row is set either way, so a cleared bit also deselects a row the user had chosen.
  for (int i = 0; i < itemCount; ++i)
    if (items_[i] != nullptr)
      list_->setSelected(items_[i], (settings.contentMask & kItems[i].maskBit) != 0);
  // An off flag leaves the box as the user set it.
  if (settings.componentSettings() != 0)
    componentsCheckBox_->select(true);
}

void ProfileDialog::storeSettings() {
  // The mask is built afresh rather than edited. It starts with sessionWindow, which has no row in
  // kItems and so is kept whatever is selected; a kind without a row adds no bit.
  workingMask_ = ProcessSettings::sessionWindow;
  for (int i = 0; i < itemCount; ++i)
    if (items_[i] != nullptr && list_->isSelected(items_[i]))
      workingMask_ |= kItems[i].maskBit;
  if (ProcessSettings *settings = currentSettings(services_)) {
    settings->contentMask = workingMask_;
    // Here the box is written both ways, on as 1 and off as 0, whereas showSettings() only ever
    // switches it on.
    settings->componentsFlag = componentsCheckBox_->isSelected() ? 1 : 0;
  }
}

bool ProfileDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    storeSettings();
    dismiss(static_cast<int>(okId));
    return true;
  // Goes back to the stored settings, dropping row changes made since the dialog opened.
  case secondId:
    if (const ProcessSettings *settings = currentSettings(services_))
      showSettings(*settings);
    return true;
  case thirdId: {
    // The defaults live in a local object, so this changes only the display; the stored settings
    // stay as they are until OK.
    const ProcessSettings defaults(true);
    showSettings(defaults);
    return true;
  }
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
