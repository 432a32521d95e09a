// EnvironmentDialog: one row per environment entry of the engine, its name
// above its editable text; OK sends the texts and keeps what the engine
// accepted.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class EnvironmentSettings;
class IEntryField;
class IStaticText;
class SessionServices;

class EnvironmentDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16650, firstLabelId = 16651, firstFieldId = 16661;
  static constexpr unsigned long textLimit = 256;
  static constexpr int maximumEntries = 10;
  // Registers with MANAGER; runs modally until closed. The stored texts are
  // the settings of MANAGER's services.
  EnvironmentDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~EnvironmentDialog() override;

  // Puts RECORD's texts into the value fields.
  void showSettings(const EnvironmentSettings &record);
  // 0 when the engine took every text, else the number (from 1) of the one
  // it refused.
  uint32_t applyToEngine();
  // Keeps the engine's current texts in RECORD.
  void storeCurrentEnvironment(EnvironmentSettings &record);

  uint32_t entryCount = 0;
  IEntryField *valueField(int index) const { return valueFields_[index].get(); }
  IStaticText *label(int index) const { return labels_[index].get(); }

protected:
  bool command(ICommandEvent &event) override;

private:
  SessionServices &services_;
  std::array<std::unique_ptr<IStaticText>, maximumEntries> labels_;
  std::array<std::unique_ptr<IEntryField>, maximumEntries> valueFields_;
};
