// StackDialog: the stack window's options: which of the engine's stack
// columns the window shows and whether its rows run in reverse order. It
// registers with the dialog manager and runs modally in its constructor;
// the window reads the result from the top of the stack and pops it.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class DialogManager;
class ICheckBox;
class IContainerObject;
class IStaticText;
class SessionServices;
class StackWindow;

class StackDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16480;
  static constexpr unsigned long labelId = 16481, columnListId = 16482, reverseBoxId = 16483;
  // The display word's row-order bit; engine column c is bit c - 1.
  static constexpr uint32_t reverseOrderBit = 0x80000000u;

  StackDialog(IWindow *parent, StackWindow &window, DialogManager &manager);
  ~StackDialog() override;

  // How it ended (16010 accepted) and the display word it chose: the
  // window's word with the columns (bits 0 to 9) and the row order (bit 31)
  // of the dialog.
  unsigned long result() const { return result_; }
  uint32_t displayWord() const { return displayWord_; }

  DialogListContainer &columnList() { return *columnList_; }
  ICheckBox &reverseBox() { return *reverseBox_; }
  // The engine column each row of the list stands for, in list order.
  const std::vector<uint32_t> &listedColumns() const { return columnIds_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  // The engine's columns, asked through SERVICES.
  void fillColumnList(SessionServices &services);
  void setControls(uint32_t word);
  uint32_t readControls() const;

  unsigned long result_ = cancelId;
  uint32_t displayWord_ = 0;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<DialogListContainer> columnList_;
  std::unique_ptr<ICheckBox> reverseBox_;
  std::vector<IContainerObject *> columnRows_;
  std::vector<uint32_t> columnIds_;
};
