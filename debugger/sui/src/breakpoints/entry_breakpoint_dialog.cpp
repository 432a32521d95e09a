// A new entry breakpoint: the entry named, looked up in the program.
#include "breakpoints/entry_breakpoint_dialog.hpp"

#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

// Looks up the typed entry name in the preset's process and sets a breakpoint on the entry it
// finds. The form calls the lookup on OK and closes the dialog only when it reports success.
EntryBreakpointDialog::EntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                                             SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  // The pointer is copied out, so the callback keeps no reference to the preset.
  DebuggeeProcess *process = preset.process;
  form_ = std::make_unique<NameFieldForm>(
      *this, services, labelId, nameFieldId, nameLimit, preset.entryName,
      [this, process, &services](const std::string &text) {
        if (process == nullptr) {
          services.beep();
          return false;
        }
        uint32_t entry = 0;
        switch (process->findEntry(text, entry, false, 0, 0, 0)) {
        case DebuggeeProcess::entryFound:
          if (BreakpointList *list = process->breakpointList())
            list->setEntryBreakpoint(entry, 0);
          return true;
        // This outcome keeps the dialog open without a message, while the default case reports the
        // failed lookup first.
        case DebuggeeProcess::entryNotChosen:
          return false;
        default:
          showErrorMessage(static_cast<int>(notFoundText), this, false);
          return false;
        }
      });
  form_->run(manager, owner);
}
