// The session settings dialog: five check boxes over the session option
// word; the session window applies the word OK answers.
#include "dialogs/session_settings_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

// Shows a group of check boxes standing for bits of the session option word and runs modally
// inside the constructor, which returns once the dialog has been dismissed. The boxes start from
// the stored word; two of the buttons reload them from that word or from the defaults. OK builds a
// new word from the boxes. The stored settings are read here but not written, so the caller takes
// the outcome from the result members.
uint32_t currentOptions(const SessionServices &services) {
  return services.settingsManager()->generalSettings(true).sessionOptions();
}

} // namespace

SessionSettingsDialog::SessionSettingsDialog(IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      services_(manager.services()) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  group_ = std::make_unique<IGroupBox>(groupId, &grid, &grid);
  group_->setText(resourceText(static_cast<int>(groupId)).c_str());
  grid.addToCell(group_.get(), 2, 2, 3, 11);
  // Box i has id firstBoxId + i, the text of the same number and row 5 + i: box 4 stands in row 9,
  // within the group's rows 2 to 12.
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const unsigned long id = firstBoxId + i;
    boxes_[i] = std::make_unique<ICheckBox>(id, &grid, &grid);
    fitToText(boxes_[i]->setText(resourceText(static_cast<int>(id)).c_str()));
    grid.addToCell(boxes_[i].get(), 3, 5 + i, 1, 1);
  }
  addExtendedButtons();
  loadBoxes(currentOptions(services_));
  positionOverOwner(clientCanvas(), owner, 0);
  showModally();
}

SessionSettingsDialog::~SessionSettingsDialog() {
  for (auto &box : boxes_)
    box.reset();
  group_.reset();
}

void SessionSettingsDialog::loadBoxes(uint32_t word) {
  for (size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->select((word & boxBits[i]) != 0);
}

// Bits under keptBits have no say from the boxes: they are copied from the settings as they stand
// when OK is pressed, not as they stood at opening.
uint32_t SessionSettingsDialog::buildWord() const {
  uint32_t word = alwaysSet;
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->isSelected())
      word |= boxBits[i];
  return word | (currentOptions(services_) & keptBits);
}

bool SessionSettingsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    resultCode_ = cancelId;
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId:
    resultCode_ = okId;
    // The word must be built before the dismissal, which lets the constructor return to the
    // caller.
    resultWord_ = buildWord();
    dismiss(static_cast<int>(okId));
    return true;
  case thirdId: {
    const GeneralSettings defaults(true);
    loadBoxes(defaults.sessionOptions());
    return true;
  }
  case secondId:
    loadBoxes(currentOptions(services_));
    return true;
  default:
    return false;
  }
}
