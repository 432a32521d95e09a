// The program view's list of its source files.
#include "views/view_file_list_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"

#include <icnrobj.hpp>
#include <icontrol.hpp>
#include <imouse.hpp>

// Lets the user pick one of a program view's source files, in a modal dialog that runs inside its
// constructor. The owner window, seen as a ViewFileChooser, supplies the names, and fillList()
// puts them into the container with the current file preselected. A double click, caught by this
// handler on the dialog or the list, and the OK button both end in takeChoice(), which tells the
// view to show the file under the cursor and dismisses the dialog. Cancel dismisses it without
// telling the view.
class ViewFileListDialog::DoubleClickHandler final : public IMouseHandler {
public:
  explicit DoubleClickHandler(ViewFileListDialog &dialog) : dialog_(dialog) {}

protected:
  bool mouseClicked(IMouseEvent &event) override {
    if (event.mouseAction() != IMouseEvent::doubleClick)
      return false;
    dialog_.takeChoice();
    return true;
  }

private:
  ViewFileListDialog &dialog_;
};

ViewFileListContainer::ViewFileListContainer(unsigned long id, IWindow *parent,
                                             ViewFileListDialog &dialog)
    : DialogListContainer(id, parent, parent), dialog_(dialog) {}

// An owner that is not a ViewFileChooser leaves programView_ null; the list is then empty and a
// choice reaches no view.
ViewFileListDialog::ViewFileListDialog(IWindow *parent, IWindow *owner, const std::string &text,
                                       DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      programView_(dynamic_cast<ViewFileChooser *>(owner)), currentName_(text) {
  DebuggerDialogClient &grid = client();
  box_ = std::make_unique<IGroupBox>(boxId, &grid, &grid);
  box_->setText(resourceText(static_cast<int>(boxId)).c_str());
  list_ = std::make_unique<ViewFileListContainer>(listId, &grid, *this);
  manager.pushDialog(this);
  addStandardButtons();
  grid.addToCell(box_.get(), 2, 2, 26, 30);
  grid.addToCell(list_.get(), 3, 4, 24, 26);
  grid.setColumnWidth(28, IMultiCellCanvas::defaultCell().width(), false);
  fillList();
  doubleClicks_ = std::make_unique<DoubleClickHandler>(*this);
  doubleClicks_->handleEventsFor(this);
  doubleClicks_->handleEventsFor(list_.get());
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

ViewFileListDialog::~ViewFileListDialog() {
  // The handler is taken off both windows while they still exist, so the list may only be reset
  // after this.
  if (doubleClicks_) {
    doubleClicks_->stopHandlingEventsFor(list_.get());
    doubleClicks_->stopHandlingEventsFor(this);
  }
  // The list owns its objects.
  fileObjects_.clear();
  list_.reset();
  box_.reset();
}

void ViewFileListDialog::fillList() {
  fileCount_ = programView_ != nullptr ? programView_->sourceFileCount() : 0;
  fileObjects_.assign(fileCount_, nullptr);
  // Without a matching name the first file is chosen. For the names a.c, b.c, a.c and the current
  // name a.c the result is index 2.
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < fileCount_; ++i) {
    const std::string name = programView_->sourceFileName(i);
    // Exactly, case included; the last equal name wins.
    if (name == currentName_)
      chosen = i;
    fileObjects_[i] = list_->addObject(std::make_unique<IContainerObject>(name.c_str()));
  }
  // With no files there is no element 0 to put the cursor on.
  if (fileCount_ == 0)
    return;
  // takeChoice() goes by the cursor, not the selection, so both are set to the same object; OK
  // pressed at once then takes the preselected file.
  list_->setCursor(fileObjects_[chosen]);
  list_->setSelected(fileObjects_[chosen]);
}

void ViewFileListDialog::takeChoice() {
  disableButtonsExceptHelp();
  // An empty list has no cursored object; the dialog then closes without a call to the view.
  if (IContainerObject *cursored = list_->cursoredObject()) {
    currentName_ = cursored->iconText();
    if (programView_ != nullptr)
      programView_->showSourceFileNamed(currentName_);
  }
  dismiss(static_cast<int>(okId));
}

bool ViewFileListDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    takeChoice();
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
