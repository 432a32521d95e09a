// The message-queue debugging dialog: shows the current or the engine's
// default triple and sends the one chosen.
#include "dialogs/message_queue_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icnrobj.hpp>
#include <icontrol.hpp>

namespace {

constexpr unsigned long kCancel = 2;
constexpr unsigned long kSwitchGroup = 16281, kModeGroup = 16284, kListCanvas = 16289,
                        kListText = 16290;
constexpr long kListColumnUnits = 20, kListRowUnits = 7;
constexpr unsigned long kRadio = IControl::tabStop;

std::string text(unsigned long id) { return resourceText(static_cast<int>(id)); }

} // namespace

VJDebuggingList::VJDebuggingList(unsigned long id, IWindow *parent, IWindow *owner,
                                 VJDebuggingDialog &dialog)
    : DialogListContainer(id, parent, owner, IRectangle(),
                          IContainerControl::tabStop | IContainerControl::singleSelection),
      dialog_(dialog) {}

VJDebuggingDialog::VJDebuggingDialog(IWindow *parent, IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      binding_(manager.services()) {
  DebuggerDialogClient &grid = client();
  switchGroup_ = std::make_unique<ISetCanvas>(kSwitchGroup, &grid, &grid);
  switchOff_ = std::make_unique<IRadioButton>(switchOffId, switchGroup_.get(), switchGroup_.get(),
                                              IRectangle(), kRadio | IControl::group);
  switchOn_ = std::make_unique<IRadioButton>(switchOnId, switchGroup_.get(), switchGroup_.get(),
                                             IRectangle(), kRadio);
  modeGroup_ = std::make_unique<ISetCanvas>(kModeGroup, &grid, &grid);
  for (std::size_t i = 0; i < modes_.size(); ++i)
    modes_[i] =
        std::make_unique<IRadioButton>(firstModeId + i, modeGroup_.get(), modeGroup_.get(),
                                       IRectangle(), i == 0 ? kRadio | IControl::group : kRadio);
  listCanvas_ = std::make_unique<IMultiCellCanvas>(kListCanvas, modeGroup_.get(), modeGroup_.get());
  list_ = std::make_unique<VJDebuggingList>(listId, listCanvas_.get(), listCanvas_.get(), *this);
  listText_ = std::make_unique<IStaticText>(kListText, listCanvas_.get(), listCanvas_.get());
  manager.pushDialog(this);
  addExtendedButtons();
  for (ISetCanvas *group : {switchGroup_.get(), modeGroup_.get()})
    group->setText(text(group->id()).c_str());
  for (IRadioButton *button : {switchOff_.get(), switchOn_.get()}) {
    fitToText(button->setText(text(button->id()).c_str()));
    switchHandler_.handleEventsFor(button);
  }
  for (auto &button : modes_)
    fitToText(button->setText(text(button->id()).c_str()));
  fitToText(listText_->setText(text(kListText).c_str()));
  grid.addToCell(switchGroup_.get(), 2, 2, 2, 1);
  grid.addToCell(modeGroup_.get(), 2, 4, 2, 1);
  const ISize unit = IMultiCellCanvas::defaultCell();
  listCanvas_->addToCell(list_.get(), 2, 3);
  listCanvas_->addToCell(listText_.get(), 3, 3);
  listCanvas_->setColumnWidth(2, kListColumnUnits * unit.width());
  listCanvas_->setRowHeight(3, kListRowUnits * unit.height());
  for (int i = 0; i < rowCount; ++i)
    rows_.push_back(
        list_->addObject(std::make_unique<IContainerObject>(text(firstRowText + i).c_str())));
  display(binding_.queryMode());
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

VJDebuggingDialog::~VJDebuggingDialog() {
  for (IRadioButton *button : {switchOff_.get(), switchOn_.get()})
    switchHandler_.stopHandlingEventsFor(button);
  rows_.clear();
  listText_.reset();
  list_.reset();
  listCanvas_.reset();
  for (auto &button : modes_)
    button.reset();
  modeGroup_.reset();
  switchOn_.reset();
  switchOff_.reset();
  switchGroup_.reset();
}

void VJDebuggingDialog::offerSwitchedModes(bool on) {
  modes_[1]->enable(on);
  modes_[2]->enable(on);
}

void VJDebuggingDialog::display(const VJDebuggingTK::Mode &mode) {
  const bool on = mode.queueSwitch == 1;
  (on ? switchOn_ : switchOff_)->select();
  offerSwitchedModes(on);
  uint8_t shown = mode.queueMode;
  if (!on && (shown == 1 || shown == 2))
    shown = 0;
  if (shown < modes_.size())
    modes_[shown]->select();
  if (mode.entryIndex < rows_.size())
    list_->setSelected(rows_[mode.entryIndex]);
}

VJDebuggingTK::Mode VJDebuggingDialog::choices() {
  entryIndex = static_cast<uint8_t>(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (list_->isSelected(rows_[i])) {
      entryIndex = static_cast<uint8_t>(i);
      break;
    }
  queueSwitch = switchOn_->isSelected() ? 1 : 0;
  for (std::size_t i = 0; i < modes_.size(); ++i)
    if (modes_[i]->isSelected())
      queueMode = static_cast<uint8_t>(i);
  VJDebuggingTK::Mode mode;
  mode.queueMode = queueMode;
  mode.entryIndex = entryIndex;
  mode.queueSwitch = queueSwitch;
  return mode;
}

bool VJDebuggingDialog::SwitchHandler::selected(ISelectEvent &event) {
  const unsigned long id = event.window() != nullptr ? event.window()->id() : 0;
  if (id != switchOffId && id != switchOnId)
    return false;
  VJDebuggingDialog &d = dialog_;
  if (d.switchOff_->isSelected()) {
    const bool lost = d.modes_[1]->isSelected() || d.modes_[2]->isSelected();
    d.offerSwitchedModes(false);
    if (lost)
      d.modes_[0]->select();
  } else {
    d.offerSwitchedModes(true);
  }
  return true;
}

bool VJDebuggingDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId: {
    // The settings keep the mode sent.
    const VJDebuggingTK::Mode mode = choices();
    binding_.setMode(mode);
    if (SettingsManager *settings = dialogServices().settingsManager())
      settings->messageQueueSettings(true).store(mode.queueMode, mode.entryIndex, mode.queueSwitch);
    dismiss(static_cast<int>(okId));
    return true;
  }
  case secondId:
    display(binding_.queryMode());
    return true;
  case thirdId:
    display(binding_.queryDefaults());
    return true;
  case kCancel:
    dismiss(static_cast<int>(kCancel));
    return true;
  default:
    return false;
  }
}
