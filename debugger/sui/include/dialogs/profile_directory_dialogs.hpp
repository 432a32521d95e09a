// The profile directory dialogs: moving the directory of the per-program
// profile files, and deleting chosen profile files. Each registers with the
// dialog manager and runs modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <memory>
#include <string>
#include <vector>

class DialogManager;

class ProfileDirectoryDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16300, entryId = 16306, notWritableText = 16307;
  static constexpr unsigned long entryLimit = 256;
  ProfileDirectoryDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~ProfileDirectoryDialog() override;

  IEntryField &directoryEntry() const { return *directoryEntry_; }
  const std::string &openedDirectory() const { return openedDirectory_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::vector<std::unique_ptr<IStaticText>> texts_;
  std::unique_ptr<IEntryField> directoryEntry_;
  std::string openedDirectory_;
};

// The profile files of the profile directory, one object each.
class DirectoryList : public DialogListContainer {
public:
  DirectoryList(unsigned long id, IWindow *parent);
};

class ProfileFilesDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16310, listId = 16311, noFilesText = 16312;
  ProfileFilesDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~ProfileFilesDialog() override;

  DirectoryList &fileList() const { return *fileList_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  void fill();
  void deleteSelectedFiles();

  std::unique_ptr<DirectoryList> fileList_;
  std::unique_ptr<IGroupBox> groupBox_;
};
