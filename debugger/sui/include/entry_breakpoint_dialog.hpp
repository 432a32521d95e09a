// EntryBreakpointDialog: sets an entry breakpoint, or changes one. It
// registers with the dialog manager and runs modally in its constructor. The
// breakpoints window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>
#include <string>

class DebuggeeProcess;
class DialogManager;
class EntryBreakpointRecord;

// Where a new entry breakpoint starts: the place the caller shows.
struct EntryBreakpointPreset {
  DebuggeeProcess *process = nullptr;
  uint32_t moduleId = 0;
  uint16_t partId = 0;
  // The entry's name; empty for none.
  std::string entryName;
  int32_t fileIndex = 0;
  uint16_t viewNumber = 0;
};

class EntryBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16041;
  EntryBreakpointDialog(EntryBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  EntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                        DialogManager &manager);
};
