// MonitorExpressionDialog: asks for an expression and where it is
// monitored, and monitors it. It registers with the dialog manager and runs
// modally in its constructor. The monitor windows' kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>
#include <string>

class DialogManager;
class ProgramView;

class MonitorExpressionDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16200;
  // EXPRESSION starts the field; the rest is the evaluation context OWNER
  // shows: its part name, the line, its view text and the thread number.
  MonitorExpressionDialog(ProgramView &owner, const std::string &expression,
                          const std::string &partName, int32_t line, const std::string &viewText,
                          int32_t threadNumber, DialogManager &manager);
};
