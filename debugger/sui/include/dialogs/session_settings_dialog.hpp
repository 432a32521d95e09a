// SessionSettingsDialog: how the session control window presents its two
// containers (modules without debug information, module locations, sorting)
// and whether it shows its status line, as bits of the session option word.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class ICheckBox;
class IGroupBox;
class SessionServices;

class SessionSettingsDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16130, groupId = 16131, firstBoxId = 16132;
  // The option bit of each check box, 16132 to 16136.
  static constexpr std::array<uint32_t, 5> boxBits{0x02, 0x40, 0x08, 0x04, 0x20};
  // Set in every word the dialog makes; bits it keeps as they are.
  static constexpr uint32_t alwaysSet = 0x01, keptBits = 0x10 | 0x80 | 0x100;

  // Registers with MANAGER when given; runs modally until closed. The
  // current options are the general settings of MANAGER's services.
  SessionSettingsDialog(IWindow *owner, DialogManager &manager);
  ~SessionSettingsDialog() override;

  // 16010 after OK, 2 after Cancel; the word is valid after OK.
  unsigned long resultCode() const { return resultCode_; }
  uint32_t resultWord() const { return resultWord_; }
  ICheckBox &checkBox(int index) { return *boxes_[index]; }
  void loadBoxes(uint32_t word);

protected:
  bool command(ICommandEvent &event) override;

private:
  uint32_t buildWord() const;

  SessionServices &services_;
  // A close of the frame answers as Cancel does.
  unsigned long resultCode_ = cancelId;
  uint32_t resultWord_ = 0;
  std::unique_ptr<IGroupBox> group_;
  std::array<std::unique_ptr<ICheckBox>, 5> boxes_;
};
