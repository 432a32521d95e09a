// StorageExpressionDialog: a new address expression for a storage window.
// It registers with the dialog manager and runs modally in its constructor;
// the window reads the answer from the top of the stack and pops it.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DialogManager;
class ICheckBox;
class IEntryField;
class IStaticText;
class StorageWindow;

class StorageExpressionDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16460, labelId = 16461, entryFieldId = 16462,
                                 checkBoxId = 16463;
  static constexpr unsigned long expressionLimit = 256;
  // OWNER is WINDOW's frame; STORAGEID its storage view.
  StorageExpressionDialog(IWindow *parent, IWindow *owner, StorageWindow &window,
                          uint16_t storageId, DialogManager &manager);
  ~StorageExpressionDialog() override;

  // The view's expression and a set box, or an empty field and a clear box
  // for a view from a fixed address.
  void showCurrentExpression();
  // The OK steps: true when the dialog was dismissed.
  bool accept();

  IEntryField &entryField() const { return *entryField_; }
  ICheckBox &checkBox() const { return *checkBox_; }
  uint16_t storageId() const { return storageId_; }

  // Taken at OK.
  std::string expressionText;
  int32_t boxSet = 0;
  // The push button that ended the dialog: 16010 or 2.
  int32_t resultId = 0;

protected:
  bool command(ICommandEvent &event) override;

private:
  StorageWindow &window_;
  uint16_t storageId_;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> entryField_;
  std::unique_ptr<ICheckBox> checkBox_;
};
