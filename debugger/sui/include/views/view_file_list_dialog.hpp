// ViewFileListDialog: lists the names of a program view's source files and
// turns the view to the one the user picks.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DialogManager;
class IContainerObject;
class IGroupBox;
class IMouseHandler;
class ViewFileListDialog;

// What the file list asks of the view that opened it.
class ViewFileChooser {
public:
  virtual ~ViewFileChooser() = default;
  virtual uint32_t sourceFileCount() const = 0;
  virtual std::string sourceFileName(uint32_t fileIndex) = 0;
  // The page of the file called NAME comes in front (a beep when it cannot).
  virtual void showSourceFileNamed(const std::string &name) = 0;
};

// The dialog's list, which knows its dialog.
class ViewFileListContainer : public DialogListContainer {
public:
  ViewFileListContainer(unsigned long id, IWindow *parent, ViewFileListDialog &dialog);
  ViewFileListDialog &dialog() const { return dialog_; }

private:
  ViewFileListDialog &dialog_;
};

class ViewFileListDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16430, boxId = 16431, listId = 16431;
  // OWNER is the view (a ViewFileChooser); TEXT the name of its current file.
  ViewFileListDialog(IWindow *parent, IWindow *owner, const std::string &text,
                     DialogManager &manager);
  ~ViewFileListDialog() override;

  // The current file's name; on OK the chosen one.
  const std::string &currentName() const { return currentName_; }
  ViewFileListContainer &list() { return *list_; }
  uint32_t fileCount() const { return fileCount_; }
  // Turns the view to the cursored entry's file and closes.
  void takeChoice();

protected:
  bool command(ICommandEvent &event) override;

private:
  class DoubleClickHandler;
  void fillList();

  ViewFileChooser *programView_;
  std::string currentName_;
  std::unique_ptr<IGroupBox> box_;
  std::unique_ptr<ViewFileListContainer> list_;
  std::vector<IContainerObject *> fileObjects_;
  uint32_t fileCount_ = 0;
  std::unique_ptr<DoubleClickHandler> doubleClicks_;
};
