// The views a thread opens on request: an entry, a location, a part, and a
// view saved in the profile.
#include "model/debuggee_thread.hpp"

#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/part_view_set.hpp"
#include "profile/program_view_record.hpp"
#include "services/error_reporting.hpp"

void DebuggeeThread::showEntry(uint16_t partId, uint32_t entryId, int viewNumber) {
  DebuggeePart &part = process_.partFor(partId);
  if (!partTK_.verifyPartEntries(partId))
    partTK_.loadPartEntries(partId);
  ProgramView *shown = viewSetFor(part).openView(viewNumber, nullptr, -1, nullptr);
  if (shown == nullptr)
    return;
  ThreadViewLocation where;
  where.viewNumber = shown->viewNumber();
  partTK_.entryFileContext(entryId, where.viewNumber, where.fileIndex, where.line);
  // An entry placed in another view (one without source shows in its
  // disassembly) has its line in this one among its line locations.
  if (where.line == 0)
    partTK_.entryLineInfo(entryId, where.viewNumber, where.fileIndex, where.line);
  shown->bringToFront();
  if (!shown->showLocation(&where))
    showWarningMessage(17601, shown->frameWindow(), false);
}

void DebuggeeThread::showLocation(uint16_t partId, uint32_t fileIndex, uint32_t line,
                                  uint16_t viewNumber) {
  PartViewSet &set = viewSetFor(process_.partFor(partId));
  ThreadViewLocation where;
  where.fileIndex = fileIndex;
  where.line = line;
  where.viewNumber = viewNumber;
  const std::map<uint16_t, ThreadViewLocation> cache{{viewNumber, where}};
  ProgramView *shown = set.openView(viewNumber, &cache, -1, nullptr);
  if (shown == nullptr)
    return;
  if (shown->showLocation(&where))
    shown->bringToFront();
  else
    showWarningMessage(17601, shown->frameWindow(), false);
}

void DebuggeeThread::showPart(uint16_t partId) {
  viewSetFor(process_.partFor(partId)).openView(-1, nullptr, -1, nullptr);
}

ProgramView *DebuggeeThread::openViewFromRecord(const ProgramViewRecord &record) {
  DebuggeePart *part = nullptr;
  process_.findPartByNames(ProgramViewRecord::text(record.moduleName),
                           ProgramViewRecord::text(record.partName), part);
  if (part == nullptr)
    return nullptr;
  return viewSetFor(*part).viewFromRecord(record);
}
