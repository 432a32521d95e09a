// Looking an entry of the process up by name, with the chooser for several
// hits.
#include "model/debuggee_process.hpp"

#include "bindings/view_kind.hpp"
#include "services/session_services.hpp"

namespace {
// Turns an entered name into one entry id. findEntry() trims the blanks, searches, takes a single
// hit directly and leaves several to chooseEntry(), whose dialog writes the id. The dialog works
// on the search handle, so the handle is freed only after it has returned.
constexpr unsigned long kSearchingText = 17124;
constexpr unsigned long kOk = 16010;
} // namespace

int DebuggeeProcess::chooseEntry(IWindow *owner, int flags, uint16_t partId,
                                 const std::string &name, uint32_t search, uint32_t &entryId) {
  // With no current view kind the dialog gets view number 0. Any answer but OK counts as not
  // chosen.
  const ViewKind *first = findViewKind(-1);
  const uint16_t view = first != nullptr ? first->viewNumber : 0;
  return services().runEntrySelectionDialog(owner, view, flags, partId, name, search, entryId) ==
                 kOk
             ? entryFound
             : entryNotChosen;
}

int DebuggeeProcess::findEntry(const std::string &name, uint32_t &entryId, bool requireDebugInfo,
                               int searchFlag, int chooserFlag, uint16_t partId) {
  const size_t from = name.find_first_not_of(' ');
  const std::string trimmed = from == std::string::npos
                                  ? std::string()
                                  : name.substr(from, name.find_last_not_of(' ') - from + 1);
  // A name of blanks alone still opens the chooser when a part is given, with 0 in place of a
  // search handle; without a part it is reported as missing.
  if (trimmed.empty())
    return partId != 0 ? chooseEntry(nullptr, chooserFlag, partId, trimmed, 0, entryId)
                       : entryNameMissing;
  SessionServices &session = services();
  session.showSessionBusyMessage(kSearchingText, 0);
  if (partId == 0 || !partTK_.verifyPartEntries(partId))
    partTK_.searchForEntry(partId, trimmed, searchFlag != 0 ? 0 : 1);
  const uint32_t search = partTK_.searchHandle();
  const uint32_t hits = partTK_.searchCount(search);
  session.showSessionReadyMessage();
  int result = entryFound;
  if (hits == 0) {
    return partId == 0 ? entryNotFound : entryNotInPart;
  } else if (hits == 1) {
    // entryId is written before the checks, so it may hold a refused entry. Callers must go by the
    // result, as ModuleSelection::locatePart() does.
    entryId = partTK_.nextSearchEntry(search, 0);
    if (entryId == 0)
      result = entryNotInPart;
    else if (requireDebugInfo && partTK_.queryDebugInfo(partTK_.entryPartId(entryId)) == 0)
      result = entryNotInPart;
  } else {
    result = chooseEntry(nullptr, chooserFlag, partId, trimmed, search, entryId);
  }
  partTK_.freeSearchHandle(search);
  return result;
}
