// A part of a debuggee module, and what the module asks of the part and
// process code.
#include "model/debuggee_part.hpp"

#include "model/debuggee_module.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"

#include <memory>

DebuggeePart::DebuggeePart(DebuggeeModule &module, uint16_t partId)
    : PartTK(module.owner().services()), module_(module), partId_(partId), name_(partName(partId)) {
  module_.addPart(partId_, *this);
}

DebuggeePart::~DebuggeePart() {
  // Each set leaves this list as its thread drops it.
  const std::vector<PartViewSet *> sets = viewSets_;
  for (PartViewSet *set : sets)
    set->thread().dropViewSet(partId_);
  module_.removePartEntry(partId_);
}

void DebuggeePart::removeViewSet(PartViewSet *set) { std::erase(viewSets_, set); }

uint32_t DebuggeePart::language() { return partLanguage(partId_); }

DebuggeePart *makeDebuggeePart(DebuggeeModule &module, uint16_t partId) {
  // The module holds it from here: the part added itself.
  return std::make_unique<DebuggeePart>(module, partId).release();
}

void destroyDebuggeePart(DebuggeePart *part) { std::unique_ptr<DebuggeePart> doomed(part); }

void addModuleToProcess(DebuggeeProcess &process, DebuggeeModule &module) {
  process.addModule(module);
}

void removeModuleEntryFromProcess(DebuggeeProcess &process, uint32_t moduleId) {
  process.removeModuleEntry(moduleId);
}

std::string moduleDesignation(DebuggeeProcess &process, uint32_t moduleId) {
  return ModuleTK(process.services()).moduleDesignation(moduleId);
}

void DebuggeePart::notifyViews(uint32_t fileIndex) {
  // A set may go while its views reload: walk a copy.
  const std::vector<PartViewSet *> sets = viewSets_;
  for (PartViewSet *set : sets)
    set->notifyOpenViews(fileIndex);
}
