// The profile directory dialogs' controls and commands.
#include "profile_directory_dialogs.hpp"

#include "control_object.hpp"
#include "dialog_manager.hpp"
#include "directory_check.hpp"
#include "error_reporting.hpp"

#include <icnrobj.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Lets the user change the directory of the profile files and delete chosen files from it. Each
// dialog does its whole work inside its constructor, which builds the controls, registers with the
// dialog manager and then shows itself modally. Button presses arrive in command() during that
// time, and dismissing the dialog ends it. Directory and file suffix come from the global control
// object, which is checked for null before use.
constexpr unsigned long kFirstText = 16301, kTextCount = 3;
constexpr long kEntryWidth = 300, kListWidth = 300, kListHeight = 160;

} // namespace

// The directory at opening is kept in openedDirectory_ so that a button can bring it back later;
// without a control object it is empty.
ProfileDirectoryDialog::ProfileDirectoryDialog(IWindow *parent, IWindow *owner,
                                               DialogManager &manager)
    : DebuggerDialog(dialogId, parent, owner, dialogId),
      openedDirectory_(theControlObject != nullptr ? theControlObject->profileDirectory()
                                                   : std::string()) {
  DebuggerDialogClient &grid = client();
  // The texts have consecutive resource ids and rows: 16301 goes to row 2, 16302 to row 3 and
  // 16303 to row 4. The entry field then takes row 5.
  for (unsigned long i = 0; i < kTextCount; ++i) {
    texts_.push_back(std::make_unique<IStaticText>(kFirstText + i, &grid, &grid));
    fitToText(texts_.back()->setText(resourceText(static_cast<int>(kFirstText + i)).c_str()));
    grid.addToCell(texts_.back().get(), 2, 2 + i, 3, 1);
  }
  directoryEntry_ = std::make_unique<IEntryField>(entryId, &grid, &grid);
  directoryEntry_->setLimit(entryLimit);
  directoryEntry_->setMinimumSize(ISize(kEntryWidth, 20));
  directoryEntry_->setText(openedDirectory_.c_str());
  grid.addToCell(directoryEntry_.get(), 2, 2 + kTextCount, 3, 1);
  manager.pushDialog(this);
  addExtendedButtons();
  positionOverOwner(clientCanvas(), owner, 0);
  directoryEntry_->setFocus();
  // This has to stay last: the user works with the dialog during this call, so controls, buttons,
  // position and focus must be ready.
  showModally();
}

ProfileDirectoryDialog::~ProfileDirectoryDialog() {
  // The controls have the client grid as parent and owner, so they are released here, while the
  // base class and its client still exist.
  directoryEntry_.reset();
  texts_.clear();
}

bool ProfileDirectoryDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  // This button and the next only change the text in the field; the profile directory itself moves
  // only with okId.
  case thirdId:
    if (theControlObject != nullptr)
      directoryEntry_->setText(theControlObject->initialProfileDirectory.c_str());
    return true;
  case secondId:
    directoryEntry_->setText(openedDirectory_.c_str());
    return true;
  case okId: {
    const std::string directory = directoryEntry_->text();
    if (directory.empty()) {
      // Answered here: the frame's hook would otherwise take it again and
      // beep twice.
      beep();
      return true;
    }
    // The check comes before the move, so a directory that cannot be written leaves the current
    // one in use and the dialog open for another try.
    if (!checkDirectoryWritable(this, directory)) {
      showErrorMessage(static_cast<int>(notWritableText), this, false);
      directoryEntry_->setFocus();
      return true;
    }
    if (theControlObject != nullptr)
      theControlObject->moveProfileDirectory(directory);
    dismiss(static_cast<int>(okId));
    return true;
  }
  default:
    return false;
  }
}

DirectoryList::DirectoryList(unsigned long id, IWindow *parent)
    : DialogListContainer(id, parent, parent, IRectangle(),
                          IContainerControl::tabStop | IContainerControl::multipleSelection) {}

ProfileFilesDialog::ProfileFilesDialog(IWindow *parent, IWindow *owner, DialogManager &manager)
    : DebuggerDialog(dialogId, parent, owner, dialogId) {
  DebuggerDialogClient &grid = client();
  fileList_ = std::make_unique<DirectoryList>(listId, &grid);
  fileList_->setMinimumSize(ISize(kListWidth, kListHeight));
  grid.addToCell(fileList_.get(), 2, 2, 3, 1);
  manager.pushDialog(this);
  addExtendedButtons();
  // The list is filled before the dialog is shown and is not refreshed while it is open.
  fill();
  positionOverOwner(clientCanvas(), owner, 0);
  fileList_->setFocus();
  showModally();
}

ProfileFilesDialog::~ProfileFilesDialog() {
  // The rows are deleted while the list control still exists, then the control itself goes.
  fileList_->deleteAllObjects();
  fileList_.reset();
}

void ProfileFilesDialog::fill() {
  if (theControlObject == nullptr)
    return;
  const std::string &suffix = theControlObject->profileFileSuffix;
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed in, a directory that cannot be opened gives an empty list and no
  // exception.
  for (const auto &entry : fs::directory_iterator(theControlObject->profileDirectory(), error)) {
    const std::string name = entry.path().filename().string();
    // The suffix must stand at the very end and the entry must be a regular file: with the suffix
    // ".dat", "a.dat" is listed and "a.dat.bak" is not.
    if (name.ends_with(suffix) && entry.is_regular_file(error))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // Each file starts out selected, so the user deselects the ones to keep; okId deletes whatever
  // is still selected.
  for (const std::string &name : names)
    fileList_->setSelected(fileList_->addObject(std::make_unique<IContainerObject>(name.c_str())));
}

void ProfileFilesDialog::deleteSelectedFiles() {
  if (theControlObject == nullptr)
    return;
  const std::string &directory = theControlObject->profileDirectory();
  for (IContainerObject *object : fileList_->rows()) {
    if (!fileList_->isSelected(object))
      continue;
    // A failure is not reported; the other chosen files still go.
    std::error_code error;
    // The row's text is the bare file name, and it is appended to the directory with no separator
    // added, so the directory must end with one.
    fs::remove(directory + object->iconText(), error);
  }
}

bool ProfileFilesDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId:
    // The files are deleted before the dialog is dismissed, while the list still holds the
    // selection; the rows themselves are not removed here.
    deleteSelectedFiles();
    dismiss(static_cast<int>(okId));
    return true;
  default:
    return false;
  }
}
