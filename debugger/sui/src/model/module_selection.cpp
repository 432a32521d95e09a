// Looking an entry name up for the entry dialogs.
#include "model/module_selection.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"

#include <icontrol.hpp>

// Reads a name from an entry field and has the thread's process look it up, with the chooser flags
// and part fixed at construction.
ModuleSelection::ModuleSelection(DebuggeeThread *thread, int chooserFlags, uint16_t partId)
    : thread_(thread), chooserFlags_(chooserFlags), partId_(partId) {}

ModuleSelection::Located ModuleSelection::locatePart(IWindow *owner, IWindow *focus, int first,
                                                     IEntryField &field, int second) {
  // Taken before the thread is tested, so the name is kept even when the lookup fails.
  name_ = field.text();
  if (thread_ == nullptr)
    return lookupFailed;
  uint32_t entryId = 0;
  switch (
      thread_->process().findEntry(name_, entryId, first != 0, second, chooserFlags_, partId_)) {
  case DebuggeeProcess::entryFound:
    // Stored only on success; after a failed lookup the id found earlier stays.
    entryId_ = entryId;
    return located;
  case DebuggeeProcess::entryNotFound:
  case DebuggeeProcess::entryNotInPart:
    showErrorMessage(static_cast<int>(notFoundText), owner, false);
    if (focus != nullptr)
      focus->setFocus();
    return nameNotFound;
  // A missing name or a chooser left without a choice ends here, with no message shown.
  default:
    return lookupFailed;
  }
}
