// VJDebuggingDialog: the engine's message-queue debugging mode as a switch,
// a mode and an entry of a list; OK sends and keeps the triple.
#pragma once

#include "bindings/engine_option_tks.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <iselhdr.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class DialogManager;
class IContainerObject;
class IRadioButton;
class IStaticText;

class VJDebuggingDialog;

// The list of the dialog, which knows it.
class VJDebuggingList : public DialogListContainer {
public:
  VJDebuggingList(unsigned long id, IWindow *parent, IWindow *owner, VJDebuggingDialog &dialog);
  VJDebuggingDialog &dialog() const { return dialog_; }

private:
  VJDebuggingDialog &dialog_;
};

class VJDebuggingDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16280, listId = 16291, firstRowText = 17810;
  static constexpr int rowCount = 15;
  static constexpr unsigned long switchOffId = 16282, switchOnId = 16283, firstModeId = 16285;
  // Registers with MANAGER; runs modally until closed.
  VJDebuggingDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~VJDebuggingDialog() override;

  // Shows MODE: the switch, the mode (1 and 2 only with the switch on) and
  // the list row.
  void display(const VJDebuggingTK::Mode &mode);
  // The choices shown now.
  VJDebuggingTK::Mode choices();
  IRadioButton &modeButton(int value) const { return *modes_[value]; }
  IRadioButton &switchButton(int value) const { return value == 0 ? *switchOff_ : *switchOn_; }
  VJDebuggingList &list() const { return *list_; }
  IContainerObject *row(int index) const { return rows_[index]; }

  uint8_t entryIndex = 0, queueSwitch = 0, queueMode = 0;

protected:
  bool command(ICommandEvent &event) override;

private:
  // The switch's buttons: off takes modes 1 and 2 away.
  class SwitchHandler : public ISelectHandler {
  public:
    explicit SwitchHandler(VJDebuggingDialog &dialog) : dialog_(dialog) {}

  protected:
    bool selected(ISelectEvent &event) override;

  private:
    VJDebuggingDialog &dialog_;
  };
  void offerSwitchedModes(bool on);

  SwitchHandler switchHandler_{*this};
  std::unique_ptr<ISetCanvas> switchGroup_;
  std::unique_ptr<IRadioButton> switchOff_, switchOn_;
  std::unique_ptr<ISetCanvas> modeGroup_;
  std::array<std::unique_ptr<IRadioButton>, 4> modes_;
  std::unique_ptr<IMultiCellCanvas> listCanvas_;
  std::unique_ptr<VJDebuggingList> list_;
  std::unique_ptr<IStaticText> listText_;
  std::vector<IContainerObject *> rows_;
  VJDebuggingTK binding_;
};
