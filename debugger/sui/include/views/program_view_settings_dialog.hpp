// ProgramViewSettingsDialog: the options every program view shares: whose
// views count after a stop and what becomes of the others, whether other
// view kinds stay open, what mouse button 2 does, and the two breakpoint
// options the engine keeps.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "settings/program_view_settings.hpp"

#include <array>
#include <memory>

class DialogManager;
class SessionServices;
class ICheckBox;
class IRadioButton;
class ISetCanvas;
class ProgramView;

class ProgramViewSettingsDialog : public DebuggerDialog, public ProgramViewChoices {
public:
  static constexpr unsigned long dialogId = 16390, stopGroupId = 16395, lastStopId = 16396,
                                 everyStopId = 16397, previousGroupId = 16391, keepId = 16392,
                                 minimizeId = 16393, closeId = 16394, optionGroupId = 16398,
                                 otherKindsId = 16399, entryBreakpointsId = 16405,
                                 deferredId = 16414, mouseGroupId = 16413, menuId = 16412,
                                 stepId = 16401, mouse2Id = 16411;
  ProgramViewSettingsDialog(IWindow *parent, IWindow *owner, ProgramView *view,
                            DialogManager &manager);
  ~ProgramViewSettingsDialog() override;

  ProgramView *view() const { return view_; }
  // The radio button or check box of ID (null when the engine has none).
  IControl *control(unsigned long id) const;
  // The controls show VALUES.
  void fill(const ProgramViewSettings &values);
  // ---- ProgramViewChoices: what OK stores ----
  bool hasControl(unsigned long id) const override { return control(id) != nullptr; }
  bool isSelected(unsigned long id) const override;

protected:
  bool command(ICommandEvent &event) override;

private:
  ProgramView *view_;
  SessionServices &services_;
  ProgramViewSettings snapshot_;
  std::array<std::unique_ptr<ISetCanvas>, 4> groups_;
  std::array<std::unique_ptr<IRadioButton>, 8> radios_;
  std::array<std::unique_ptr<ICheckBox>, 3> boxes_;
};
