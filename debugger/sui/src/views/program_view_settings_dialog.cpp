// The settings dialog of the program views.
#include "views/program_view_settings_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "views/program_view_window.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>

namespace {

// The radio buttons in the order they are made, group by group.
constexpr unsigned long kRadioIds[] = {
    ProgramViewSettingsDialog::lastStopId, ProgramViewSettingsDialog::everyStopId,
    ProgramViewSettingsDialog::keepId,     ProgramViewSettingsDialog::minimizeId,
    ProgramViewSettingsDialog::closeId,    ProgramViewSettingsDialog::menuId,
    ProgramViewSettingsDialog::stepId,     ProgramViewSettingsDialog::mouse2Id};
// previousViewAction 0, 1 and 2.
constexpr unsigned long kPreviousViewIds[] = {ProgramViewSettingsDialog::keepId,
                                              ProgramViewSettingsDialog::closeId,
                                              ProgramViewSettingsDialog::minimizeId};
// mouseButton2Action 0, 1 and 2.
constexpr unsigned long kMouseIds[] = {ProgramViewSettingsDialog::menuId,
                                       ProgramViewSettingsDialog::stepId,
                                       ProgramViewSettingsDialog::mouse2Id};

} // namespace

// Builds the dialog and also runs it: the modal loop starts in the last statement, so command() is
// called while the constructor is still active, and every member it uses must be set before that.
ProgramViewSettingsDialog::ProgramViewSettingsDialog(IWindow *parent, IWindow *owner,
                                                     ProgramView *view, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), view_(view),
      services_(manager.services()), snapshot_(false) {
  DebuggerDialogClient &grid = client();
  const EngineCapabilities can;
  const auto group = [&](size_t index, unsigned long id) {
    groups_[index] = std::make_unique<ISetCanvas>(id, &grid, &grid);
    groups_[index]->setText(resourceText(static_cast<int>(id)).c_str());
    return groups_[index].get();
  };
  // Runs on across all calls of radios(), which must therefore follow the order of kRadioIds: 2
  // buttons take indexes 0 and 1, the next 3 take 2 to 4, the last 3 take 5 to 7.
  size_t radio = 0;
  const auto radios = [&](ISetCanvas *in, size_t count) {
    for (size_t i = 0; i < count; ++i, ++radio) {
      // The group style on the first button alone marks where a new set of radio buttons begins.
      const unsigned long style = i == 0 ? IControl::tabStop | IControl::group : IControl::tabStop;
      radios_[radio] =
          std::make_unique<IRadioButton>(kRadioIds[radio], in, in, IRectangle(), style);
      fitToText(radios_[radio]->setText(resourceText(static_cast<int>(kRadioIds[radio])).c_str()));
    }
  };
  const auto box = [&](size_t index, ISetCanvas *in, unsigned long id) {
    boxes_[index] = std::make_unique<ICheckBox>(id, in, in);
    fitToText(boxes_[index]->setText(resourceText(static_cast<int>(id)).c_str()));
  };
  radios(group(0, stopGroupId), 2);
  radios(group(1, previousGroupId), 3);
  ISetCanvas *options = group(2, optionGroupId);
  box(0, options, otherKindsId);
  // Without the engine's support the box is not made and its slot stays null, which fill() and
  // control() allow for.
  if (can.hasBreakpointOption21() != 0)
    box(1, options, entryBreakpointsId);
  if (can.hasBreakpointOption14() != 0)
    box(2, options, deferredId);
  radios(group(3, mouseGroupId), 3);
  // A copy of the settings as the dialog opens, to which the second button returns. Without shared
  // settings it keeps the values it was constructed with.
  if (const ProgramViewSettings *shared = sharedProgramViewSettings(services_))
    snapshot_ = *shared;
  manager.pushDialog(this);
  addExtendedButtons();
  // Needs the radio buttons and the first check box to exist already, as it uses them without a
  // null test.
  fill(snapshot_);
  grid.addToCell(groups_[0].get(), 2, 2);
  grid.addToCell(groups_[1].get(), 4, 2, 1, 3);
  grid.addToCell(groups_[2].get(), 4, 7);
  grid.addToCell(groups_[3].get(), 4, 9);
  grid.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

// Buttons and boxes are children of the group canvases, so they go first and the canvases last.
// Doing it by hand keeps this independent of the order in which the members are declared.
ProgramViewSettingsDialog::~ProgramViewSettingsDialog() {
  for (auto &each : radios_)
    each.reset();
  for (auto &each : boxes_)
    each.reset();
  for (auto &each : groups_)
    each.reset();
}

// Gives null for an unknown id and for a check box that was left out, so a caller with such an id
// must test the result.
IControl *ProgramViewSettingsDialog::control(unsigned long id) const {
  for (const auto &each : radios_)
    if (each && each->id() == id)
      return each.get();
  for (const auto &each : boxes_)
    if (each && each->id() == id)
      return each.get();
  return nullptr;
}

// Changes only the controls, never the shared settings, and can thus be repeated with any set of
// values.
void ProgramViewSettingsDialog::fill(const ProgramViewSettings &values) {
  const auto radioOf = [this](unsigned long id) {
    return static_cast<IRadioButton *>(control(id));
  };
  // Cleared first so that a value above 2 leaves none of the three selected. Value 1 selects
  // closeId, although that button is the third in its group: the value indexes kPreviousViewIds,
  // not the order on screen.
  for (const unsigned long id : kPreviousViewIds)
    radioOf(id)->deselect();
  if (values.previousViewAction < 3)
    radioOf(kPreviousViewIds[values.previousViewAction])->select();
  radioOf(values.viewChoiceOnStop != 0 ? everyStopId : lastStopId)->select();
  // A value above 2 is skipped, and the mouse buttons stay as they are.
  if (values.mouseButton2Action < 3)
    radioOf(kMouseIds[values.mouseButton2Action])->select();
  boxes_[0]->select(values.keepOtherViewKinds != 0);
  if (boxes_[1])
    boxes_[1]->select(values.automaticEntryBreakpoints != 0);
  if (boxes_[2])
    boxes_[2]->select(values.deferredBreakpoints != 0);
}

bool ProgramViewSettingsDialog::isSelected(unsigned long id) const {
  IControl *found = control(id);
  // A cast of a null pointer yields null, so an option whose box was not made falls through both
  // tests and counts as not selected.
  if (const auto *radio = dynamic_cast<IRadioButton *>(found))
    return radio->isSelected();
  if (const auto *box = dynamic_cast<ICheckBox *>(found))
    return box->isSelected();
  return false;
}

bool ProgramViewSettingsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    // The only place where the dialog changes the shared settings. They read the controls back
    // through the dialog, so this comes before dismiss().
    if (ProgramViewSettings *shared = sharedProgramViewSettings(services_))
      shared->fillFromDialog(*this, services_);
    dismiss(static_cast<int>(okId));
    return true;
  case secondId:
    // Restores the values from the opening of the dialog and keeps it open; nothing is stored
    // until OK.
    fill(snapshot_);
    return true;
  case thirdId:
    fill(ProgramViewSettings(true));
    return true;
  // Needs no undoing, since the edits so far exist only in the controls.
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
