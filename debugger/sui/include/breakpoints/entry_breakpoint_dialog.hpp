// EntryBreakpointDialog: sets an entry breakpoint, or changes one. It
// registers with the dialog manager and runs modally in its constructor. A
// new one asks for the entry's name, looks it up in the program and sets the
// breakpoint for every thread; the breakpoints window kind brings the
// changing one.
#pragma once

#include "breakpoints/name_field_form.hpp"
#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DebuggeeProcess;
class DialogManager;
struct EntryBreakpointRecord;
class SessionServices;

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
  static constexpr unsigned long dialogId = 16041, labelId = 16053, nameFieldId = 16054,
                                 nameLimit = 256, notFoundText = 16270;
  EntryBreakpointDialog(EntryBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  // A new breakpoint. OK beeps while SERVICES have a request pending.
  EntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                        SessionServices &services, DialogManager &manager);

  NameFieldForm &form() const { return *form_; }

private:
  std::unique_ptr<NameFieldForm> form_;
};
