// The profile directory dialogs' controls and commands.
#include "dialogs/profile_directory_dialogs.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/directory_check.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <icnrobj.hpp>

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Holds two modal dialogs around the place where profile files are kept. The first edits the
// directory: OK tests the text and, if it can be written to, hands it to the session services. The
// second lists the files matching the place's directory and suffix, and OK deletes the selected
// ones. Both read the place through profileFilesPlace(), which may have no value, so each use
// provides for that case.
constexpr unsigned long kFirstText = 16301, kTextCount = 3;
constexpr long kEntryWidth = 300, kListWidth = 300, kListHeight = 160;
constexpr unsigned long kDirectoryEdgeColumn = 7, kFilesEdgeColumn = 28;

} // namespace

// openedDirectory_ is taken once, before any control exists, and is empty when there is no place.
// The secondId command puts this text back, while thirdId fills in the place's initialDirectory.
ProfileDirectoryDialog::ProfileDirectoryDialog(IWindow *parent, IWindow *owner,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      openedDirectory_(
          dialogServices().profileFilesPlace().value_or(ProfileFilesPlace{}).directory) {
  DebuggerDialogClient &grid = client();
  // The three texts use ids 16301 to 16303 both as window ids and as resource ids, so the two
  // numberings must stay in step.
  for (unsigned long i = 0; i < kTextCount; ++i)
    texts_.push_back(std::make_unique<IStaticText>(kFirstText + i, &grid, &grid));
  directoryEntry_ = std::make_unique<IEntryField>(entryId, &grid, &grid);
  manager.pushDialog(this);
  addExtendedButtons();
  for (unsigned long i = 0; i < kTextCount; ++i)
    fitToText(texts_[i]->setText(resourceText(static_cast<int>(kFirstText + i)).c_str()));
  grid.addToCell(texts_[0].get(), 2, 2, 2, 1);
  grid.addToCell(texts_[1].get(), 2, 3, 2, 1);
  grid.addToCell(texts_[2].get(), 2, 5, 1, 1);
  directoryEntry_->setLimit(entryLimit);
  directoryEntry_->setMinimumSize(ISize(kEntryWidth, 20));
  directoryEntry_->setText(openedDirectory_.c_str());
  directoryEntry_->selectAll();
  grid.addToCell(directoryEntry_.get(), 2, 6, 5, 1);
  grid.setColumnWidth(kDirectoryEdgeColumn, IMultiCellCanvas::defaultCell().width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  directoryEntry_->setFocus();
  showModally();
}

ProfileDirectoryDialog::~ProfileDirectoryDialog() {
  directoryEntry_.reset();
  texts_.clear();
}

bool ProfileDirectoryDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  case thirdId:
    // Without a place the entry keeps its text, and the command still counts as handled.
    if (const auto place = dialogServices().profileFilesPlace())
      directoryEntry_->setText(place->initialDirectory.c_str());
    return true;
  case secondId:
    directoryEntry_->setText(openedDirectory_.c_str());
    return true;
  case okId: {
    // The test may append the separator; the extended text is handed on.
    std::string directory = directoryEntry_->text();
    if (directory.empty()) {
      // Answered here: the frame's hook would otherwise take it again and
      // beep twice.
      beep();
      return true;
    }
    // The directory is passed as a modifiable string, so this test has to come before the move. On
    // failure the dialog stays open with the focus back in the entry.
    if (!checkDirectoryWritable(this, directory)) {
      showErrorMessage(static_cast<int>(notWritableText), this, false);
      directoryEntry_->setFocus();
      return true;
    }
    dialogServices().moveProfileDirectory(directory);
    dismiss(static_cast<int>(okId));
    return true;
  }
  default:
    return false;
  }
}

DirectoryList::DirectoryList(unsigned long id, IWindow *parent)
    : DialogListContainer(id, parent, parent, IRectangle(),
                          IContainerControl::tabStop | IContainerControl::multipleSelection) {
  // One line of text per file, no columns.
  showTreeView();
}

ProfileFilesDialog::ProfileFilesDialog(IWindow *parent, IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId) {
  DebuggerDialogClient &grid = client();
  fileList_ = std::make_unique<DirectoryList>(listId, &grid);
  manager.pushDialog(this);
  addStandardButtons();
  groupBox_ = std::make_unique<IGroupBox>(listId, &grid, &grid);
  groupBox_->setText(resourceText(static_cast<int>(dialogId)).c_str());
  fileList_->setMinimumSize(ISize(kListWidth, kListHeight));
  grid.addToCell(groupBox_.get(), 2, 2, 26, 30);
  grid.addToCell(fileList_.get(), 3, 4, 24, 26);
  fill();
  // The list must be filled before this test. Returning here skips showModally(), so the
  // constructor ends at once.
  if (fileList_->rows().empty()) {
    // Nothing to delete: said over the owner, and the dialog ends unseen.
    showInformationMessage(static_cast<int>(noFilesText), owner, true);
    dismiss(static_cast<int>(cancelId));
    return;
  }
  grid.setColumnWidth(kFilesEdgeColumn, IMultiCellCanvas::defaultCell().width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  fileList_->setFocus();
  showModally();
}

ProfileFilesDialog::~ProfileFilesDialog() {
  fileList_->deleteAllObjects();
  fileList_.reset();
  groupBox_.reset();
}

// In the order the directory search returns them; directories whose names
// match are not profile files.
void ProfileFilesDialog::fill() {
  const auto place = dialogServices().profileFilesPlace();
  if (!place)
    return;
  // No separator is added between directory and pattern, so the directory must already end in one:
  // "C:\prof\" with the suffix ".dat" gives "C:\prof\*.dat".
  const std::string pattern = place->directory + "*" + place->suffix;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  // A search without any match also ends here, leaving the list empty, which the constructor
  // answers with its message.
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    // Each file is selected as it is added, so pressing OK straight away deletes all the files
    // listed; the user deselects those to keep.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      fileList_->setSelected(
          fileList_->addObject(std::make_unique<IContainerObject>(found.cFileName)));
  } while (FindNextFileA(search, &found));
  // A search handle is released with FindClose, not CloseHandle.
  FindClose(search);
}

void ProfileFilesDialog::deleteSelectedFiles() {
  // The rows hold bare file names, so the directory is read again here and put in front of each
  // name.
  const auto place = dialogServices().profileFilesPlace();
  if (!place)
    return;
  const std::string &directory = place->directory;
  for (IContainerObject *object : fileList_->rows()) {
    // Only the files are removed, not their rows, so the list being walked does not change during
    // the loop.
    if (!fileList_->isSelected(object))
      continue;
    // A failure is not reported; the other chosen files still go.
    std::error_code error;
    fs::remove(directory + object->iconText(), error);
  }
}

bool ProfileFilesDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId:
    // The deletion runs without a further question, and the dialog ends with okId whether or not
    // every file could be removed.
    deleteSelectedFiles();
    dismiss(static_cast<int>(okId));
    return true;
  default:
    return false;
  }
}
