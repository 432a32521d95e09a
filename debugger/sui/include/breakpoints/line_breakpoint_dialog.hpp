// LineBreakpointDialog: sets a line breakpoint, or changes one. It registers
// with the dialog manager and runs modally in its constructor. A new one
// asks for a line of the preset part, file and view, or for a file of the
// program and its line ("second.c:7"), and sets the breakpoint for every
// thread; the breakpoints window kind brings the changing one.
#pragma once

#include "breakpoints/name_field_form.hpp"
#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>

class DebuggeeProcess;
class DialogManager;
struct LineBreakpointRecord;
class SessionServices;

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
  static constexpr unsigned long dialogId = 16040, labelId = 16051, lineFieldId = 16052,
                                 lineLimit = 260;
  // Changes BREAKPOINT of PROCESS.
  LineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner, DebuggeeProcess *process,
                       DialogManager &manager);
  // A new breakpoint. OK beeps while SERVICES have a request pending.
  LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                       SessionServices &services, DialogManager &manager);

  NameFieldForm &form() const { return *form_; }

private:
  std::unique_ptr<NameFieldForm> form_;
};
