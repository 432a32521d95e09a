// MonitorExpressionDialog: asks for an expression and where it is
// monitored, and monitors it. It registers with the dialog manager and runs
// modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DialogManager;
class IEntryField;
class IGroupBox;
class IRadioButton;
class IStaticText;
class ProgramView;
class SessionServices;

class MonitorExpressionDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16200, fieldId = 16202, monitorId = 16009;
  static constexpr unsigned long expressionLimit = 256;
  // The radio buttons, in the order of the destinations 0 to 3, and the
  // destination bits of the monitor defaults each stands for.
  static constexpr std::array<unsigned long, 4> destinationIds{16204, 16205, 16206, 16207};
  static constexpr std::array<uint32_t, 4> destinationBits{0x20, 0x40, 0x80, 0x100};

  // EXPRESSION starts the field; the rest is the evaluation context OWNER
  // shows: its part name, the line, its view text and the thread number.
  // The destinations preselected are the monitor defaults of SERVICES.
  MonitorExpressionDialog(ProgramView &owner, const std::string &expression,
                          const std::string &partName, int32_t line, const std::string &viewText,
                          int32_t threadNumber, SessionServices &services, DialogManager &manager);
  ~MonitorExpressionDialog() override;

  // The expression last monitored through the dialog, for the next one; it
  // outlives the dialog.
  static std::string &lastMonitorExpression();
  IEntryField &expressionField() const { return *field_; }
  // The destination buttons: popup, view, program monitor, storage (none
  // without storage windows).
  IRadioButton *destinationButton(int destination) const;
  // Monitors the field's expression in every selected destination; the
  // last call's answer (0 when none is selected).
  int monitorExpression();

protected:
  bool command(ICommandEvent &event) override;

private:
  ProgramView &owner_;
  int32_t line_;
  std::unique_ptr<IStaticText> prompt_;
  std::unique_ptr<IEntryField> field_;
  std::unique_ptr<IGroupBox> destinations_, context_;
  std::array<std::unique_ptr<IRadioButton>, 4> buttons_;
  std::array<std::unique_ptr<IStaticText>, 8> texts_;
};

// Opens the dialog over VIEW through the session's dialog manager, popped when
// it ends.
void openMonitorExpressionDialog(SessionServices &services, ProgramView &view,
                                 const std::string &expression, const std::string &partName,
                                 int32_t line, const std::string &viewText, int32_t threadNumber);
