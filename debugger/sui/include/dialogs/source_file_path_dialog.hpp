// SourceFilePathDialog: one entry field per entry of the engine's source
// search path; OK sends the list and keeps what the engine took.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class IEntryField;
class IGroupBox;
class SessionServices;
class SourcePathSettings;

class SourceFilePathDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16680, groupId = 16681, firstFieldId = 16682;
  static constexpr unsigned long textLimit = 256;
  static constexpr uint32_t maximumEntries = 10;

  // Registers with MANAGER; runs modally until closed. The stored path is in
  // the settings of MANAGER's services, and a command beeps while they have
  // a request pending.
  SourceFilePathDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~SourceFilePathDialog() override;

  uint32_t entryCount() const { return entryCount_; }
  IEntryField *field(uint32_t index) const {
    return index < maximumEntries ? fields_[index].get() : nullptr;
  }
  IGroupBox &groupBox() { return *group_; }
  // Puts RECORD's entries into the fields.
  void fill(const SourcePathSettings &record);

protected:
  bool command(ICommandEvent &event) override;

private:
  void send();

  SessionServices &services_;
  uint32_t entryCount_ = 0;
  std::unique_ptr<IGroupBox> group_;
  std::array<std::unique_ptr<IEntryField>, maximumEntries> fields_;
};
