// A program view's commands that reach other windows: the modules and
// locate-entry dialogs, the breakpoint dialogs and window, the thread's and
// the process's data windows, the entry the selection names, the tutorial
// and the integration with the project manager.
#include "views/program_view_window.hpp"

#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "control/session_parts.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_module.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "views/source_text_page.hpp"

namespace {

// The engine's type of a load breakpoint.
constexpr uint8_t kLoadBreakpoint = 5;

// Folds "no integration" and "integration switched off" into one null, so callers need a single
// test.
Integration *enabledIntegration(const SessionServices &services) {
  Integration *integration = services.integration();
  return integration != nullptr && integration->isEnabled() ? integration : nullptr;
}

} // namespace

// A selection line of 0 or less means that nothing is selected and gives an empty string. The
// control builds its text only on request, so makeSelectionText() has to run before selectionText
// is read.
std::string ProgramViewWindow::selectedText() {
  SourceTextPage *front = page(currentFile_);
  if (front == nullptr || front->control().selectionLine <= 0)
    return std::string();
  front->control().makeSelectionText();
  return front->control().selectionText;
}

std::string ProgramViewWindow::sourcePathName() {
  SourceTextPage *front = page(currentFile_);
  return front != nullptr ? viewTK_.fileName(front->control().key()).pathName : std::string();
}

// The result tells whether the command was taken, not whether it succeeded: a command refused with
// a beep also returns true. False means an unknown id, or no enabled integration.
bool ProgramViewWindow::integrationCommand(unsigned long id) {
  Integration *integration = enabledIntegration(services());
  if (integration == nullptr)
    return false;
  if (id >= firstProjectAction && id <= lastProjectAction) {
    if (services().isRequestPending())
      beep();
    else
      integration->launchAction(this, id, sourcePathName());
    return true;
  }
  // Help is launched even while a request is pending, unlike the project actions above.
  if (id >= helpMenu && id <= lastIntegrationHelp) {
    integration->launchHelp(this, id);
    return true;
  }
  SourceTextPage *front = page(currentFile_);
  switch (id) {
  case 2941: {
    if ((front != nullptr && !viewTK_.isLocalFile(front->control().key())) ||
        services().isRequestPending()) {
      beep();
      return true;
    }
    int32_t line = 0;
    if (front != nullptr)
      line = front->control().selectionLine > 0 ? front->control().selectionLine
                                                : front->control().layout().cursorLine;
    integration->editFile(sourcePathName(), line);
    return true;
  }
  case 2943:
  case 2944:
  case 2945:
  case 2946:
  case 2947:
  case 2948:
    if (services().isRequestPending())
      beep();
    else
      integration->browse(id, selectedText());
    return true;
  case 2949:
    integration->openProjectWindow();
    return true;
  default:
    return false;
  }
}

// Id 2101 opens the modules dialog; any other id opens the locate-entry dialog with the selection
// as its starting text, which may be empty.
void ProgramViewWindow::openThreadDialog(unsigned long id) {
  DialogManager *manager = services().dialogManager();
  if (manager == nullptr)
    return;
  if (id == 2101)
    manager->openModulesDialog(this, &thread());
  else
    manager->openLocateEntryDialog(this, &thread(), selectedText());
}

void ProgramViewWindow::openBreakpointDialog(unsigned long id) {
  DialogManager *manager = services().dialogManager();
  if (manager == nullptr)
    return;
  SourceTextPage *front = page(currentFile_);
  // Stays 0 without a page in front; the dialogs are opened all the same, with less filled in.
  const int32_t cursor = front != nullptr ? front->control().layout().cursorLine : 0;
  switch (id) {
  case 2301: {
    LineBreakpointPreset preset;
    preset.process = &thread().process();
    preset.moduleId = part().module().moduleId();
    preset.partId = partId();
    preset.fileIndex = int32_t(currentFile_);
    preset.viewNumber = viewNumber();
    // The cursor counts as a source line only in a line-based view. Elsewhere the preset holds 0,
    // and the cursor serves the address breakpoint dialog instead.
    preset.line = isLineBased() ? cursor : 0;
    manager->openLineBreakpointDialog(this, preset);
    return;
  }
  case 2302: {
    EntryBreakpointPreset preset;
    preset.process = &thread().process();
    preset.moduleId = part().module().moduleId();
    preset.partId = partId();
    preset.entryName = selectedText();
    preset.fileIndex = int32_t(currentFile_);
    preset.viewNumber = viewNumber();
    manager->openEntryBreakpointDialog(this, preset);
    return;
  }
  case 2303:
    // The reverse of the line breakpoint case: only a view that is not line-based can turn its
    // cursor line into an address. Otherwise the dialog starts with an empty string.
    manager->openAddressBreakpointDialog(this, !isLineBased() && front != nullptr
                                                   ? front->control().addressText(cursor)
                                                   : std::string());
    return;
  case 2304:
    manager->openWatchBreakpointDialog(this, selectedText());
    return;
  default:
    manager->openLoadBreakpointDialog(this, kLoadBreakpoint, std::string());
    return;
  }
}

// False means that the engine does not offer the window. The pending request is tested first, so
// while one runs the answer is a beep and true, whatever the engine offers.
bool ProgramViewWindow::showDataWindow(unsigned long id) {
  if (services().isRequestPending()) {
    beep();
    return true;
  }
  const EngineCapabilities engine;
  switch (id) {
  case 2402:
    if (engine.hasStackWindow() == 0)
      return false;
    thread().showStack();
    return true;
  case 2403:
    if (engine.hasRegistersWindow() == 0)
      return false;
    thread().showRegistersWindow();
    return true;
  case 2405:
    if (engine.hasLocalsMonitor() == 0)
      return false;
    thread().showLocalsMonitor();
    return true;
  // Any id without a case of its own lands here and asks for the process's status information.
  default:
    if (engine.canShowStatusInfo() == 0)
      return false;
    thread().process().showStatusInformation(0);
    return true;
  }
}

void ProgramViewWindow::actOnSelectedEntry(unsigned long id) {
  uint32_t entryId = 0;
  // The lookup starts from the view's own part and fills in entryId, which is used only after
  // entryFound.
  const int result = thread().process().findEntry(selectedText(), entryId, false, 0, 0, partId());
  // For these two results a message is shown to the user; any other result except entryFound ends
  // the command silently.
  if (result == DebuggeeProcess::entryNameMissing || result == DebuggeeProcess::entryNotFound) {
    services().showPendingMessage();
    return;
  }
  if (result != DebuggeeProcess::entryFound)
    return;
  // The part to show is looked up from the entry found, not taken from this view. Any id other
  // than 2937 sets a breakpoint on the entry, provided the process has a breakpoint list.
  if (id == 2937)
    thread().showEntry(part().entryPartId(entryId), entryId, -1);
  else if (BreakpointList *list = thread().process().breakpointList())
    list->setEntryBreakpoint(entryId, 0);
}
