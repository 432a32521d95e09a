// The storage settings dialog: the styles and units the engine offers, the
// units per line and the option box; OK sends a changed choice through the
// window and stores it for later storage windows.
#include "storage/storage_settings_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "storage/storage_container.hpp"
#include "storage/storage_layout.hpp"
#include "storage/storage_window.hpp"

#include <icnrhdr.hpp>
#include <icontrol.hpp>
#include <ilistctl.hpp>

namespace {

// One row of a choice table: the engine query that decides whether the row is offered, the value
// kept in the settings and the resource id of its text. Values start at 1, because selectedValue
// returns 0 for "nothing selected".
struct Choice {
  int (EngineCapabilities::*offered)() const;
  uint8_t value;
  int text;
};

// In list order. Style 17 is never offered.
constexpr Choice styleChoices[] = {{&EngineCapabilities::hasStorageOption28, 1, 17520},
                                   {&EngineCapabilities::hasStorageOption27, 2, 17521},
                                   {&EngineCapabilities::hasStorageOption26, 3, 17522},
                                   {&EngineCapabilities::hasStorageOption25, 4, 17523},
                                   {&EngineCapabilities::hasStorageOption24, 5, 17524},
                                   {&EngineCapabilities::hasStorageOption23, 6, 17525},
                                   {&EngineCapabilities::hasStorageOption22, 7, 17526},
                                   {&EngineCapabilities::hasStorageOption21, 8, 17527},
                                   {&EngineCapabilities::hasStorageOption20, 9, 17528},
                                   {&EngineCapabilities::hasStorageOption19, 10, 17529},
                                   {&EngineCapabilities::hasStorageOption18, 11, 17530},
                                   {&EngineCapabilities::hasStorageOption17, 12, 17531},
                                   {&EngineCapabilities::hasStorageOption16, 13, 17532},
                                   {&EngineCapabilities::hasStorageOption15, 14, 17533},
                                   {&EngineCapabilities::hasStorageOption14, 15, 17534},
                                   {&EngineCapabilities::hasStorageOption13, 16, 17535},
                                   {&EngineCapabilities::hasStorageOption12, 18, 17536},
                                   {&EngineCapabilities::hasStorageOption11, 19, 17537},
                                   {&EngineCapabilities::hasStorageOption10, 20, 17538},
                                   {&EngineCapabilities::hasStorageOption9, 21, 17539}};

constexpr Choice unitChoices[] = {{&EngineCapabilities::hasStorageOption31, 1, 17510},
                                  {&EngineCapabilities::hasStorageOption30, 2, 17511},
                                  {&EngineCapabilities::hasStorageOption29, 3, 17512}};

// Null when the session has no settings manager. Callers ask again after sending a request instead
// of holding on to the pointer.
StorageWindowSettings *storedSettings(const StorageWindow &window) {
  SettingsManager *manager = window.process().services().settingsManager();
  return manager != nullptr ? &manager->storageSettings(true) : nullptr;
}

// Selects the first item with the value and puts the cursor on it. Without a match it clears the
// selection: style 17 has no row, so showing it leaves nothing selected, selectedValue then gives
// 0, and readSettings keeps the stored style.
void selectValue(DialogListContainer &list, const std::vector<StorageChoiceItem *> &items,
                 uint8_t value) {
  for (StorageChoiceItem *item : items)
    if (item->value() == value) {
      list.setCursor(item);
      list.setSelected(item, true);
      return;
    }
  for (StorageChoiceItem *item : items)
    list.setSelected(item, false);
}

} // namespace

// A new style selection sets the units per line; Enter or a double click
// is OK.
class StorageSettingsDialog::ListHandler : public ICnrHandler {
public:
  explicit ListHandler(StorageSettingsDialog &dialog) : dialog_(dialog) {}

protected:
  // The event names the emphasis that changed, not whether it is now on, so the list is asked too.
  // Without that check, the row losing its selection could also set its default count.
  bool emphasisChanged(ICnrEmphasisEvent &event) override {
    const auto *item = dynamic_cast<StorageChoiceItem *>(event.object());
    if (item != nullptr && event.emphasis() == ICnrEmphasisEvent::selected &&
        dialog_.styleList().isSelected(event.object()))
      dialog_.styleSelected(item->value());
    return false;
  }
  bool enter(ICnrEvent &event) override {
    if (event.object() == nullptr)
      return false;
    // Returning true ends the handling here, so nothing is accepted while a request is pending.
    if (dialog_.beepIfRequestPending())
      return true;
    // Has to be set before accept(), because StorageWindow::applySettings sends nothing unless the
    // top dialog's resultId is okId.
    dialog_.resultId = static_cast<int32_t>(okId);
    dialog_.accept();
    return true;
  }

private:
  StorageSettingsDialog &dialog_;
};

// The constructor runs the whole dialog: it builds the controls, fills them from the window and
// then shows itself modally. Everything the user can reach must therefore be ready before the last
// call.
StorageSettingsDialog::StorageSettingsDialog(IWindow *parent, IWindow *owner, StorageWindow &window,
                                             DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), window_(window) {
  // Puts this dialog where applySettings looks for it, as the manager's top dialog.
  manager.pushDialog(this);
  addExtendedButtons();
  DebuggerDialogClient &grid = client();

  styleGroup_ = std::make_unique<IGroupBox>(styleGroupId, &grid, &grid);
  styleGroup_->setText(resourceText(static_cast<int>(styleGroupId)).c_str());
  grid.addToCell(styleGroup_.get(), 2, 2, 25, 24);
  unitGroup_ = std::make_unique<IGroupBox>(unitGroupId, &grid, &grid);
  unitGroup_->setText(resourceText(static_cast<int>(unitGroupId)).c_str());
  grid.addToCell(unitGroup_.get(), 28, 2, 10, 11);
  // The lists show their items' texts, one a row.
  styleList_ = std::make_unique<DialogListContainer>(styleListId, &grid, &grid);
  styleList_->showTextView();
  // Filled before the handler is attached, so a selection change during filling cannot reach
  // styleSelected, which uses unitsPerLine_ while that is still null.
  fillStyleList();
  listHandler_ = std::make_unique<ListHandler>(*this);
  listHandler_->handleEventsFor(styleList_.get());
  grid.addToCell(styleList_.get(), 3, 4, 23, 21);
  unitList_ = std::make_unique<DialogListContainer>(unitListId, &grid, &grid);
  unitList_->showTextView();
  fillUnitList();
  grid.addToCell(unitList_.get(), 29, 4, 8, 9);

  unitsLabel_ = std::make_unique<IStaticText>(unitsLabelId, &grid, &grid);
  fitToText(unitsLabel_->setText(resourceText(static_cast<int>(unitsLabelId)).c_str()));
  grid.addToCell(unitsLabel_.get(), 29, 18, 6, 1);
  unitsPerLine_ = std::make_unique<INumericSpinButton>(unitsFieldId, &grid, &grid);
  // Sets the limits before showWindowSettings spins the field to the window's count.
  unitsPerLine_->setRange(1, 16);
  grid.addToCell(unitsPerLine_.get(), 29, 19, 1, 1);
  optionBox_ = std::make_unique<ICheckBox>(optionBoxId, &grid, &grid);
  fitToText(optionBox_->setText(resourceText(static_cast<int>(optionBoxId)).c_str()));
  grid.addToCell(optionBox_.get(), 29, 24, 6, 1);

  // Touches both lists, the spin button and the check box, so it comes after all of them are made.
  showWindowSettings();
  positionOverOwner(clientCanvas(), owner, 1);
  showModally();
}

// The handler is detached first, while the style list it listens to still exists. The lists go
// last, after the labels, fields and group boxes.
StorageSettingsDialog::~StorageSettingsDialog() {
  listHandler_->stopHandlingEventsFor(styleList_.get());
  optionBox_.reset();
  unitsPerLine_.reset();
  unitsLabel_.reset();
  unitGroup_.reset();
  styleGroup_.reset();
  unitList_.reset();
  styleList_.reset();
}

namespace {

// The offered CHOICES, in order, into LIST and ITEMS.
template <size_t N>
void fillChoices(const Choice (&choices)[N], DialogListContainer &list,
                 std::vector<StorageChoiceItem *> &items) {
  // Asks each row's query through its member pointer and adds only the rows the engine offers, so
  // the lists can be shorter than the tables, or empty.
  const EngineCapabilities engine;
  for (const Choice &choice : choices)
    if ((engine.*choice.offered)() != 0) {
      auto item = std::make_unique<StorageChoiceItem>(resourceText(choice.text), choice.value);
      // The raw pointer is noted before the move hands the item to the list. The list owns the
      // items; the vector only lets selectValue search them by value.
      items.push_back(item.get());
      list.addObject(std::move(item));
    }
}

} // namespace

void StorageSettingsDialog::fillStyleList() { fillChoices(styleChoices, *styleList_, styleItems_); }

void StorageSettingsDialog::fillUnitList() { fillChoices(unitChoices, *unitList_, unitItems_); }

void StorageSettingsDialog::show(uint8_t style, uint8_t unit, int32_t perLine, bool option) {
  // The style first: its selection sets a default the window's count replaces.
  selectValue(*styleList_, styleItems_, style);
  selectValue(*unitList_, unitItems_, unit);
  unitsPerLine_->spinTo(perLine);
  optionBox_->select(option);
}

// Takes the values from the container, that is, what this window shows now, which can differ from
// the stored settings meant for later windows.
void StorageSettingsDialog::showWindowSettings() {
  const StorageContainer &shown = window_.container();
  show(shown.displayStyle(), shown.unit(), shown.unitsPerLine(), shown.option());
}

// Changes the controls only; nothing is sent or stored until OK.
void StorageSettingsDialog::showDefaults() {
  StorageWindowSettings defaults(false);
  defaults.fillDefaults();
  show(defaults.firstStyle(), defaults.secondStyle(), defaults.countValue(),
       defaults.optionFlag() != 0);
}

// Returns the value of the first selected row, or 0 if there is none.
uint8_t StorageSettingsDialog::selectedValue(const DialogListContainer &list) {
  for (IContainerObject *row : list.rows())
    if (list.isSelected(row))
      if (const auto *item = dynamic_cast<const StorageChoiceItem *>(row))
        return item->value();
  return 0;
}

void StorageSettingsDialog::readSettings(StorageWindowSettings &out) const {
  // Starting from the stored settings carries over the fields this dialog has no control for, so
  // the comparison in accept sees only differences made by its controls.
  if (const StorageWindowSettings *stored = storedSettings(window_))
    out.assign(*stored);
  // A list without a selection (nothing offered) keeps the stored choice.
  if (const uint8_t unit = selectedValue(*unitList_); unit != 0)
    out.setSecondStyle(unit);
  if (const uint8_t style = selectedValue(*styleList_); style != 0)
    out.setFirstStyle(style);
  out.setCountValue(static_cast<int32_t>(unitsPerLine_->value()));
  out.setOptionFlag(optionBox_->isSelected() ? 1 : 0);
}

void StorageSettingsDialog::styleSelected(uint8_t style) {
  unitsPerLine_->spinTo(storageStyleInfo(style).defaultUnitsPerLine);
}

// Returns true once the dialog is dismissed and false while it stays open. Unchanged choices close
// it without a request. Say style 1 is stored and 2 is chosen: the settings differ, the request
// goes out, and only if it is not refused is style 2 stored and the dialog closed.
bool StorageSettingsDialog::accept() {
  StorageWindowSettings chosen(false);
  readSettings(chosen);
  const StorageWindowSettings *stored = storedSettings(window_);
  if (stored == nullptr || chosen.equals(*stored)) {
    dismiss(static_cast<int>(okId));
    return true;
  }
  // Refused or not sent: the choices stay for another try.
  if (window_.applySettings(chosen))
    return false;
  // Looked up again, since the reply to the request may have replaced the settings that stored
  // points to.
  if (StorageWindowSettings *now = storedSettings(window_))
    now->assign(chosen);
  dismiss(static_cast<int>(okId));
  return true;
}

// Ids other than the four buttons are left to other handlers. While a request is pending all four
// are held back, Cancel included.
bool StorageSettingsDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  if (id != cancelId && id != okId && id != secondId && id != thirdId)
    return false;
  if (beepIfRequestPending())
    return true;
  switch (id) {
  case cancelId:
    resultId = static_cast<int32_t>(cancelId);
    dismiss(static_cast<int>(cancelId));
    break;
  case thirdId:
    // Like the button below, this only refills the controls and leaves the dialog open, so the
    // user can still cancel.
    showDefaults();
    break;
  case secondId:
    showWindowSettings();
    break;
  default:
    // Set before accept() for the same reason as in the list handler: applySettings checks it.
    resultId = static_cast<int32_t>(okId);
    accept();
    break;
  }
  return true;
}
