// LineBreakpointDialog: sets a line breakpoint, or changes one. It registers
// with the dialog manager and runs modally in its constructor. The
// breakpoints window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>

class DebuggeeProcess;
class DialogManager;
class LineBreakpointRecord;

// Where a new line breakpoint starts: the place the caller shows.
struct LineBreakpointPreset {
  DebuggeeProcess *process = nullptr;
  uint32_t moduleId = 0;
  uint16_t partId = 0;
  int32_t fileIndex = 0;
  uint16_t viewNumber = 0;
  // 0 when the caller has no line.
  int32_t line = 0;
};

class LineBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16040;
  // Changes BREAKPOINT of PROCESS.
  LineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner, DebuggeeProcess *process,
                       DialogManager &manager);
  // A new breakpoint.
  LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset, DialogManager &manager);
};
