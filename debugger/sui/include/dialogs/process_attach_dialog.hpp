// ProcessAttachDialog: picks a running process to attach to from the
// engine's list, whose columns the engine describes. It registers with the
// dialog manager and shows itself without a modal loop; the control
// object's attach events answer and pop it.
#pragma once

#include "bindings/process_tk.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DialogManager;
class ICheckBox;
class IEntryField;
class IGroupBox;
class IStaticText;
class ProcessAttachDialog;
class ProcessListRow;
class SessionServices;

// The attach dialog's list of processes, in details view.
class ProcessListContainer : public DialogListContainer {
public:
  ProcessListContainer(unsigned long id, IWindow *parent, ProcessAttachDialog &dialog);
  ProcessAttachDialog &dialog() const { return dialog_; }

private:
  ProcessAttachDialog &dialog_;
};

class ProcessAttachDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16320, groupId = 16321, listId = 16322,
                                 nameFieldId = 16327, nameLabelId = 16328, startOptionBoxId = 16502,
                                 attachButtonId = 16002, refreshButtonId = 16012, nameLimit = 256;
  static constexpr int columnSlots = 10;

  // The attach, the cancel and the start-up settings go to MANAGER's services.
  ProcessAttachDialog(IWindow *owner, DialogManager &manager);
  ~ProcessAttachDialog() override;

  void loadColumns();
  void fillList();
  void refreshList();
  // Hands the cursored row to the control object; without one the dialog is
  // dismissed as cancelled.
  void attachSelected();

  ProcessListContainer &processList() { return *list_; }
  IEntryField *nameField() const { return nameField_.get(); }
  ICheckBox *startOptionBox() const { return startOptionBox_.get(); }
  uint32_t columnCount() const { return columnCount_; }
  const IContainerColumn &column(int index) const { return *columns_[index]; }
  bool isClosable() const { return closable_ != 0; }

protected:
  bool command(ICommandEvent &event) override;
  bool closed(IFrameEvent &event) override;

private:
  class ListHandler;
  void showColumns();

  SessionServices &services_;
  std::unique_ptr<ProcessListContainer> list_;
  std::unique_ptr<IGroupBox> group_;
  std::unique_ptr<IStaticText> nameLabel_;
  std::unique_ptr<IEntryField> nameField_;
  std::unique_ptr<ICheckBox> startOptionBox_;
  std::array<std::string, columnSlots> headings_;
  std::array<uint8_t, columnSlots> headingStyles_{}, dataStyles_{};
  uint32_t columnCount_ = 0;
  std::array<std::unique_ptr<IContainerColumn>, columnSlots> columns_;
  int32_t closable_ = 1;
  ProcessTK processTK_{services_};
  std::unique_ptr<ListHandler> listHandler_;
};
