// The monitor options dialog: the destination of new monitors and the close
// mode of new popup monitor windows, stored as the monitor defaults on OK.
#include "monitors/monitor_options_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

// Builds two groups of radio buttons, fills them from a word of flag bits and shows itself
// modally, all from the constructor. One index ties a button to its resource id and its bit, so
// buttons_, buttonIds and buttonBits must keep the same order. The command handler either reloads
// the buttons from stored or built-in choices or, on OK, reads them back into a word and stores
// it.
constexpr unsigned long kDestinationBoxId = 16223, kCloseModeBoxId = 16228;
// Indexes 0 to 3 are destinations and those from 4 on are close modes.
constexpr int kStorageButton = 3, kFirstCloseMode = 4;

MonitorDialogSettings *defaultsRecord(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager != nullptr ? &manager->monitorDialogSettings(true) : nullptr;
}

uint32_t currentDefaults(const SessionServices &services) {
  const MonitorDialogSettings *record = defaultsRecord(services);
  // Without a settings manager the dialog still opens, showing the built-in choices.
  return record != nullptr ? record->choices : MonitorDialogSettings::defaultChoices;
}

} // namespace

MonitorOptionsDialog::MonitorOptionsDialog(IWindow *parent, IWindow *owner,
                                           SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, parent, owner, dialogId), services_(services) {
  manager.pushDialog(this);
  addExtendedButtons();
  DebuggerDialogClient &grid = client();
  destinationBox_ = std::make_unique<IGroupBox>(kDestinationBoxId, &grid, &grid);
  destinationBox_->setText(resourceText(static_cast<int>(kDestinationBoxId)).c_str());
  grid.addToCell(destinationBox_.get(), 2, 2, 3, 7);
  closeModeBox_ = std::make_unique<IGroupBox>(kCloseModeBoxId, &grid, &grid);
  closeModeBox_->setText(resourceText(static_cast<int>(kCloseModeBoxId)).c_str());
  grid.addToCell(closeModeBox_.get(), 6, 2, 7, 7);
  const EngineFeatures *features = services_.engineFeatures();
  const bool storage = features != nullptr && features->hasStorageWindow() != 0;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    // The slot stays null when the engine has no storage window, which is why setControls and
    // readControls test each button.
    if (i == kStorageButton && !storage)
      continue;
    // Each box's buttons are one group.
    const unsigned long style =
        i == 0 || i == kFirstCloseMode ? IControl::tabStop | IControl::group : IControl::tabStop;
    buttons_[i] = std::make_unique<IRadioButton>(buttonIds[i], &grid, &grid, IRectangle(), style);
    fitToText(buttons_[i]->setText(resourceText(static_cast<int>(buttonIds[i])).c_str()));
    const bool destination = i < kFirstCloseMode;
    // Rows count from 4 in both boxes: button 2 goes to column 3, row 6 and button 5 to column 7,
    // row 5.
    grid.addToCell(buttons_[i].get(), destination ? 3 : 7,
                   destination ? 4 + i : 4 + (i - kFirstCloseMode));
  }
  // The boxes end at column 12 and row 8, so column 13 and row 9 form the right and bottom
  // margins.
  grid.setColumnWidth(13, IMultiCellCanvas::defaultCell().width(), false);
  grid.setRowHeight(9, IMultiCellCanvas::defaultCell().height(), false);
  setControls(currentDefaults(services_));
  positionOverOwner(clientCanvas(), owner, 1);
  showModally();
}

MonitorOptionsDialog::~MonitorOptionsDialog() {
  // The controls are children of the base dialog's canvas and go while it still exists.
  for (auto &button : buttons_)
    button.reset();
  closeModeBox_.reset();
  destinationBox_.reset();
}

void MonitorOptionsDialog::setControls(uint32_t word) {
  // Only selects: a group with no bit in the word keeps the choice it had.
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
    if (buttons_[i] && (word & buttonBits[i]) != 0)
      buttons_[i]->select();
}

uint32_t MonitorOptionsDialog::readControls() const {
  uint32_t word = 0;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
    if (buttons_[i] && buttons_[i]->isSelected())
      word |= buttonBits[i];
  return word;
}

bool MonitorOptionsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    hide();
    // With no settings manager there is nowhere to store the choices, and OK just closes the
    // dialog.
    if (MonitorDialogSettings *record = defaultsRecord(services_))
      record->fillFromDialog(readControls());
    dismiss(static_cast<int>(okId));
    return true;
  case secondId:
    // This button returns to the stored choices and the next to the built-in ones. Neither stores
    // anything until OK.
    setControls(currentDefaults(services_));
    return true;
  case thirdId:
    setControls(MonitorDialogSettings::defaultChoices);
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
