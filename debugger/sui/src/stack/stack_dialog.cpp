// The stack window's options dialog and its opener: the engine's stack columns
// to show and the order of the rows, taken from the window's display word and
// handed back in it on OK.
#include "stack/stack_dialog.hpp"

#include "bindings/neighbour_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/session_services.hpp"
#include "stack/stack_window.hpp"

#include <icnrobj.hpp>
#include <icontrol.hpp>

namespace {

constexpr long kListWidth = 200, kListHeight = 120;
// Engine column c is shown by bit c - 1; the word has room for ten.
constexpr uint32_t kFirstColumn = 1, kLastColumn = 10;

uint32_t columnBit(uint32_t column) { return 1u << (column - kFirstColumn); }

} // namespace

StackDialog::StackDialog(IWindow *parent, StackWindow &window, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, &window, dialogId),
      displayWord_(window.displayWord()) {
  DebuggerDialogClient &grid = client();
  columnList_ = std::make_unique<DialogListContainer>(columnListId, &grid, &grid, IRectangle(),
                                                      IContainerControl::tabStop |
                                                          IContainerControl::multipleSelection);
  // One line of text per column.
  columnList_->showTreeView();
  columnList_->setMinimumSize(ISize(kListWidth, kListHeight));
  label_ = std::make_unique<IStaticText>(labelId, &grid, &grid);
  reverseBox_ = std::make_unique<ICheckBox>(reverseBoxId, &grid, &grid, IRectangle(),
                                            IControl::tabStop | IControl::group);
  addStandardButtons();
  manager.pushDialog(this);
  SessionServices &services = window.services();
  fitToText(label_->setText(services.resourceText(static_cast<int>(labelId)).c_str()));
  fitToText(reverseBox_->setText(services.resourceText(static_cast<int>(reverseBoxId)).c_str()));
  grid.addToCell(label_.get(), 2, 2);
  grid.addToCell(columnList_.get(), 2, 3, 1, 4);
  grid.addToCell(reverseBox_.get(), 2, 8);
  grid.setColumnWidth(3, IMultiCellCanvas::defaultCell().width(), false);
  grid.setRowHeight(9, IMultiCellCanvas::defaultCell().height(), false);
  fillColumnList(services);
  setControls(displayWord_);
  positionOverOwner(clientCanvas(), &window, 1);
  columnList_->setFocus();
  showModally();
}

StackDialog::~StackDialog() {
  columnRows_.clear();
  columnList_->deleteAllObjects();
  reverseBox_.reset();
  label_.reset();
  columnList_.reset();
}

void StackDialog::fillColumnList(SessionServices &services) {
  for (const StackTK::Column &column : StackTK(services).describedColumns()) {
    if (column.id < kFirstColumn || column.id > kLastColumn)
      continue;
    columnRows_.push_back(
        columnList_->addObject(std::make_unique<IContainerObject>(column.title.c_str())));
    columnIds_.push_back(column.id);
  }
}

void StackDialog::setControls(uint32_t word) {
  for (size_t i = 0; i < columnRows_.size(); ++i)
    columnList_->setSelected(columnRows_[i], (word & columnBit(columnIds_[i])) != 0);
  reverseBox_->select((word & reverseOrderBit) != 0);
}

uint32_t StackDialog::readControls() const {
  // Bits of columns the engine did not describe stay as they were.
  uint32_t word = displayWord_ & ~reverseOrderBit;
  for (size_t i = 0; i < columnRows_.size(); ++i) {
    const uint32_t bit = columnBit(columnIds_[i]);
    word = columnList_->isSelected(columnRows_[i]) ? word | bit : word & ~bit;
  }
  return reverseBox_->isSelected() ? word | reverseOrderBit : word;
}

bool StackDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    displayWord_ = readControls();
    result_ = okId;
    dismiss(static_cast<int>(okId));
    return true;
  case cancelId:
    result_ = cancelId;
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    // Help does not end the dialog.
    return false;
  }
}

int DialogManager::openStackDialog(IWindow *parent, StackWindow &window, int pop) {
  return open<StackDialog>(pop, parent, window);
}
