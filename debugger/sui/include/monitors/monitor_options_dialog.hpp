// MonitorOptionsDialog: edits the monitor defaults, the destination a new
// monitor goes to and the close mode of new popup monitor windows. It
// registers with the dialog manager and runs modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class SessionServices;

class MonitorOptionsDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16220;
  // The radio buttons and the bits they stand for: destinations (popup,
  // view, program monitor, storage window), then close modes 2, 1, 0.
  static constexpr std::array<unsigned long, 7> buttonIds{16224, 16225, 16226, 16227,
                                                          16229, 16230, 16231};
  static constexpr std::array<uint32_t, 7> buttonBits{0x20, 0x40, 0x80, 0x100, 0x08, 0x04, 0x02};

  // The defaults and the engine's features are SERVICES' settings and
  // features.
  MonitorOptionsDialog(IWindow *parent, IWindow *owner, SessionServices &services,
                       DialogManager &manager);
  ~MonitorOptionsDialog() override;

  // Null for the storage window when the engine has none.
  IRadioButton *button(int index) { return buttons_[index].get(); }
  void setControls(uint32_t word);
  uint32_t readControls() const;

protected:
  bool command(ICommandEvent &event) override;

private:
  SessionServices &services_;
  std::unique_ptr<IGroupBox> destinationBox_, closeModeBox_;
  std::array<std::unique_ptr<IRadioButton>, 7> buttons_;
};
