// The storage expression dialog: the view's expression and whether the view
// follows it; OK hands both to the window, which asks the engine.
#include "storage/storage_expression_dialog.hpp"

#include "bindings/storage_tk.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "services/error_reporting.hpp"
#include "storage/storage_container.hpp"
#include "storage/storage_window.hpp"

#include <icontrol.hpp>

// Shows the view's expression and a check box, and on OK lets the window try the request, staying
// open if that fails. The controls are made, filled and placed before showModally, the
// constructor's last step. The results live in members: accept fills them before it calls
// applyExpression, which takes no arguments, and Cancel changes only resultId.
StorageExpressionDialog::StorageExpressionDialog(IWindow *parent, IWindow *owner,
                                                 StorageWindow &window, uint16_t storageId,
                                                 DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), window_(window),
      storageId_(storageId) {
  manager.pushDialog(this);
  addStandardButtons();
  DebuggerDialogClient &grid = client();
  LabelledField made = addLabelledField(grid, labelId, entryFieldId, expressionLimit, "", 240);
  label_ = std::move(made.label);
  entryField_ = std::move(made.field);
  checkBox_ = std::make_unique<ICheckBox>(checkBoxId, &grid, &grid);
  fitToText(checkBox_->setText(resourceText(static_cast<int>(checkBoxId)).c_str()));
  grid.addToCell(checkBox_.get(), 2, 4, 3, 1);
  showCurrentExpression();
  positionOverOwner(clientCanvas(), owner, 1);
  // The text it opens with is selected: what is typed replaces it.
  entryField_->setFocus();
  entryField_->selectAll();
  showModally();
}

// The controls are freed here, in reverse order of making, while the base class and its client
// grid still exist.
StorageExpressionDialog::~StorageExpressionDialog() {
  checkBox_.reset();
  entryField_.reset();
  label_.reset();
}

// The box is the reverse of the engine's fixed address flag: ticked means the view follows its
// expression. A fixed address leaves the field empty.
void StorageExpressionDialog::showCurrentExpression() {
  StorageTK tk(window_.process().services());
  uint8_t enablementA = 0, fixedAddress = 0;
  tk.queryEnablement(storageId_, enablementA, fixedAddress);
  if (fixedAddress == 0) {
    entryField_->setText(tk.queryExpression(storageId_).c_str());
    checkBox_->select(true);
  } else {
    entryField_->setText("");
    checkBox_->select(false);
  }
}

bool StorageExpressionDialog::accept() {
  resultId = static_cast<int32_t>(okId);
  expressionText = entryField_->text();
  boxSet = checkBox_->isSelected() ? 1 : 0;
  // Refused or not sent: the text stays as typed for correction.
  if (window_.applyExpression()) {
    entryField_->setFocus();
    return false;
  }
  // Only a text whose request went through becomes the container's typed expression.
  window_.container().setTypedExpression(expressionText);
  dismiss(static_cast<int>(okId));
  return true;
}

// Other commands are left to further handlers. While a request is pending, OK and Cancel are both
// taken without closing the dialog.
bool StorageExpressionDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  if (id != cancelId && id != okId)
    return false;
  if (beepIfRequestPending())
    return true;
  if (id == cancelId) {
    resultId = static_cast<int32_t>(cancelId);
    dismiss(static_cast<int>(cancelId));
    return true;
  }
  accept();
  return true;
}
