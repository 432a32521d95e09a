// The source information window of a program view.
#include "views/source_info_dialog.hpp"

#include "dialogs/dialog_manager.hpp"

#include <icontrol.hpp>

namespace {

// The labels are the program's own, each eleven characters.
constexpr const char *labelTexts[4] = {"Thread:    ", "Line:      ", "Source:    ", "View type: "};
// Which of the given texts each row shows.
constexpr int shownText[4] = {1, 0, 2, 3};

} // namespace

// Builds the whole dialog and shows it modally as its last step, so everything the user is to see
// must be in place before that call. Labels and fields are made as children of the client canvas.
SourceInfoDialog::SourceInfoDialog(IWindow *parent, IWindow *owner,
                                   const std::array<std::string, 4> &texts, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), texts_(texts) {
  DebuggerDialogClient &grid = client();
  for (int row = 0; row < 4; ++row) {
    labels_[row] = std::make_unique<IStaticText>(firstLabelId + row, &grid, &grid);
    fields_[row] = std::make_unique<IEntryField>(firstFieldId + row, &grid, &grid);
  }
  manager.pushDialog(this);
  addPushButton(okId, IPushButton::defaultButton | IControl::tabStop | IControl::group);
  for (int row = 0; row < 4; ++row) {
    fitToText(labels_[row]->setText(labelTexts[row]));
    fields_[row]->setLimit(textLimit);
    fields_[row]->setReadOnly();
    fields_[row]->setMinimumSize(ISize(200, 20));
    // The texts arrive with the line first and the thread second, so shownText swaps them: row 0,
    // the thread, shows text 1, and row 1, the line, shows text 0.
    fields_[row]->setText(texts_[shownText[row]].c_str());
    // Row 0 lands in grid row 2, with its label in columns 2 and 3 and its field in columns 4 to
    // 6.
    grid.addToCell(labels_[row].get(), 2, static_cast<unsigned long>(row) + 2, 2, 1);
    grid.addToCell(fields_[row].get(), 4, static_cast<unsigned long>(row) + 2, 3, 1);
  }
  grid.setColumnWidth(9, IMultiCellCanvas::defaultCell().width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

SourceInfoDialog::~SourceInfoDialog() {
  // The children go before the base class destroys the canvas they were made on.
  for (auto &field : fields_)
    field.reset();
  for (auto &label : labels_)
    label.reset();
}

bool SourceInfoDialog::command(ICommandEvent &event) {
  if (event.commandId() != okId)
    return false;
  dismiss(static_cast<int>(okId));
  return true;
}
