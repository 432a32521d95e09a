// The register display-style dialog: the group list, the split direction
// and the two check boxes, read into the display-style record on OK.
#include "registers/register_style_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"

#include <icnrhdr.hpp>
#include <icontrol.hpp>
#include <imsgbox.hpp>
#include <windows.h>

#include <algorithm>

namespace {

constexpr long kListWidth = 200, kListHeight = 140;

} // namespace

// One record is created on first use and shared by all callers until the process ends.
RegisterDisplayStyle &registerDisplayStyle() {
  static RegisterDisplayStyle style;
  return style;
}

class RegisterStyleDialog::ListHandler : public ICnrHandler {
public:
  explicit ListHandler(RegisterStyleDialog &dialog) : dialog_(dialog) {}

protected:
  // Entering a group works like OK, with the same check that at least one group is selected.
  bool enter(ICnrEvent &) override {
    dialog_.groupEntered();
    return true;
  }

private:
  RegisterStyleDialog &dialog_;
};

RegisterGroupList::RegisterGroupList(unsigned long id, IWindow *parent, RegisterStyleDialog &dialog)
    : DialogListContainer(id, parent, parent, IRectangle(),
                          IContainerControl::tabStop | IContainerControl::multipleSelection),
      dialog_(dialog) {
  // One line of text per group, no columns.
  showTreeView();
}

// Creates the controls, lays them out, fills them from the window's record and then runs the
// dialog modally. Setup has to be complete before the last line, because the constructor returns
// only after the dialog is dismissed.
RegisterStyleDialog::RegisterStyleDialog(IWindow *parent, RegisterStyleSource &window,
                                         DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, window.styleWindow(), dialogId),
      style_(&window.displaySettings()), window_(window) {
  DebuggerDialogClient &grid = client();
  auto textOf = [](unsigned long id) { return resourceText(static_cast<int>(id)); };
  groupList_ = std::make_unique<RegisterGroupList>(listId, &grid, *this);
  groupList_->setMinimumSize(ISize(kListWidth, kListHeight));
  label_ = std::make_unique<IStaticText>(labelId, &grid, &grid);
  directionBox_ = std::make_unique<IGroupBox>(directionBoxId, &grid, &grid);
  directionA_ = std::make_unique<IRadioButton>(directionAId, &grid, &grid, IRectangle(),
                                               IControl::tabStop | IControl::group);
  directionB_ = std::make_unique<IRadioButton>(directionBId, &grid, &grid);
  titlesBox_ = std::make_unique<ICheckBox>(titlesId, &grid, &grid, IRectangle(),
                                           IControl::tabStop | IControl::group);
  keepSplitBox_ = std::make_unique<ICheckBox>(keepSplitId, &grid, &grid);
  addExtendedButtons();
  manager.pushDialog(this);
  fitToText(label_->setText(textOf(labelId).c_str()));
  directionBox_->setText(textOf(directionBoxId).c_str());
  fitToText(directionB_->setText(textOf(directionBId).c_str()));
  fitToText(directionA_->setText(textOf(directionAId).c_str()));
  fitToText(titlesBox_->setText(textOf(titlesId).c_str()));
  fitToText(keepSplitBox_->setText(textOf(keepSplitId).c_str()));
  grid.addToCell(label_.get(), 2, 2);
  grid.addToCell(groupList_.get(), 2, 3, 1, 6);
  grid.addToCell(directionBox_.get(), 4, 3, 3, 3);
  grid.addToCell(directionA_.get(), 5, 4);
  grid.addToCell(directionB_.get(), 5, 5);
  grid.addToCell(titlesBox_.get(), 4, 7, 3, 1);
  grid.addToCell(keepSplitBox_.get(), 4, 8, 3, 1);
  grid.setColumnWidth(7, IMultiCellCanvas::defaultCell().width(), false);
  grid.setRowHeight(9, IMultiCellCanvas::defaultCell().height(), false);
  listHandler_ = std::make_unique<ListHandler>(*this);
  listHandler_->handleEventsFor(groupList_.get());
  // The order matters: the groups must be listed before their names can be measured and before
  // setControls can select them.
  fillGroupList();
  fitListToNames();
  setControls(*style_);
  // The snapshot keeps the opening values, which styleChanged compares against and the second
  // button restores. The record behind style_ is left untouched until OK is accepted.
  snapshot_ = *style_;
  snapshot_.groupName.clear();
  if (IWindow *owner = window.styleWindow())
    positionOverOwner(clientCanvas(), owner, 1);
  groupList_->setFocus();
  showModally();
}

// Events stop first. The plain row pointers are dropped before the list deletes the rows they
// point to, and the list itself goes after the other controls.
RegisterStyleDialog::~RegisterStyleDialog() {
  listHandler_->stopHandlingEventsFor(groupList_.get());
  groupObjects_.clear();
  groupList_->deleteAllObjects();
  keepSplitBox_.reset();
  titlesBox_.reset();
  directionB_.reset();
  directionA_.reset();
  directionBox_.reset();
  label_.reset();
  groupList_.reset();
}

void RegisterStyleDialog::fillGroupList() {
  // Groups beyond the record's fixed maximum are not listed, since there would be no selection
  // slot for them.
  const uint32_t count = std::min(window_.groupCount(), RegisterDisplayStyle::maximumGroups);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = window_.getGroupName({i});
    // The position in groupObjects_ is the group's index in the record's selected array, so both
    // must keep the same order.
    groupObjects_.push_back(
        groupList_->addObject(std::make_unique<IContainerObject>(name.c_str())));
  }
}

// The list wide enough for the longest group name, beside a scroll bar.
void RegisterStyleDialog::fitListToNames() {
  const IFont font = groupList_->font();
  long widest = 0;
  for (uint32_t i = 0; i < groupObjects_.size(); ++i)
    widest = std::max(widest, static_cast<long>(font.textWidth(window_.getGroupName({i}))));
  // The tree view indents its lines; a few characters of room beside them.
  const long room = widest + font.textWidth("MMMM") + GetSystemMetrics(SM_CXVSCROLL);
  // The default width is the lower limit. With a widest name of 150, 48 for the indent and 17 for
  // the scroll bar the list needs 215 and gets it; a widest name of 100 needs 165 and the list
  // stays at 200.
  groupList_->setMinimumSize(ISize(std::max(kListWidth, room), kListHeight));
}

void RegisterStyleDialog::setControls(const RegisterDisplayStyle &record) {
  // Both bounds are needed because the record's group count and the number of listed groups may
  // differ; the extra entries on either side are skipped.
  for (uint32_t i = 0; i < record.groupCount && i < groupObjects_.size(); ++i)
    groupList_->setSelected(groupObjects_[i], record.selected[i] != 0);
  // The value 1 selects the first button and everything else the second; readControls writes back
  // 1 or 0 accordingly.
  if (record.splitDirection == 1)
    directionA_->select();
  else
    directionB_->select();
  titlesBox_->select(record.showColumnTitles != 0);
  keepSplitBox_->select(record.keepSplit != 0);
}

// Copies the controls into the window's record, but only if at least one group is selected. A
// false result means that nothing was written.
bool RegisterStyleDialog::readControls() {
  const uint32_t count = std::min<std::size_t>(style_->groupCount, groupObjects_.size());
  bool any = false;
  // This separate pass only looks, so a refused OK followed by Cancel leaves the record as it was.
  for (uint32_t i = 0; i < count; ++i)
    any = any || groupList_->isSelected(groupObjects_[i]);
  if (!any)
    return false;
  uint32_t selected = 0;
  for (uint32_t i = 0; i < count; ++i) {
    style_->selected[i] = groupList_->isSelected(groupObjects_[i]) ? 1 : 0;
    // Each flag is 0 or 1, so adding them up counts the groups: flags 1, 0, 1 give a selectedCount
    // of 2.
    selected += style_->selected[i];
  }
  style_->splitDirection = directionA_->isSelected() ? 1 : 0;
  style_->showColumnTitles = titlesBox_->isSelected() ? 1 : 0;
  style_->keepSplit = keepSplitBox_->isSelected() ? 1 : 0;
  style_->selectedCount = selected;
  return true;
}

// Reports a change in the number of groups, in a group's selection or in the split direction. The
// column titles and keepSplit are not compared, so changing only those gives false.
bool RegisterStyleDialog::styleChanged() const {
  if (snapshot_.groupCount != style_->groupCount)
    return true;
  // The second bound keeps the index inside the fixed selection arrays even if the count is
  // larger.
  for (uint32_t i = 0; i < style_->groupCount && i < RegisterDisplayStyle::maximumGroups; ++i)
    if (snapshot_.selected[i] != style_->selected[i])
      return true;
  return snapshot_.splitDirection != style_->splitDirection;
}

void RegisterStyleDialog::accept() {
  // With no group selected a warning is shown and the dialog stays open, with the user's choices
  // still in the controls.
  if (!readControls()) {
    IMessageBox box(this);
    box.setTitle(resourceText(static_cast<int>(noGroupTitle)).c_str());
    box.show(resourceText(static_cast<int>(noGroupText)).c_str(), IMessageBox::warning);
    return;
  }
  result_ = okId;
  // The comparison has to follow readControls, which has just put the new values into the record;
  // before that the record would still equal the snapshot.
  changed_ = styleChanged() ? 1 : 0;
  dismiss(static_cast<int>(okId));
}

void RegisterStyleDialog::groupEntered() { accept(); }

// Cancel dismisses without reading the controls, so the record stays as it was. Returning false
// for other commands passes them on.
bool RegisterStyleDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    result_ = cancelId;
    dismiss(static_cast<int>(cancelId));
    return true;
  case thirdId:
    // The defaults go into the controls only; they reach the record when the user accepts them
    // with OK.
    setControls(window_.getDefaultDisplaySettings());
    return true;
  case okId:
    accept();
    return true;
  case secondId:
    // Puts the opening values back into the controls and keeps the dialog open.
    setControls(snapshot_);
    return true;
  default:
    return false;
  }
}
