// A module of a debuggee process and its parts.
#include "model/debuggee_module.hpp"

DebuggeeModule::DebuggeeModule(DebuggeeProcess &owner, uint32_t moduleId)
    : owner_(owner), moduleId_(moduleId), designation_(moduleDesignation(owner, moduleId)) {
  addModuleToProcess(owner_, *this);
}

DebuggeeModule::~DebuggeeModule() {
  // Each part removes its own entry: always take the first one left.
  while (!parts_.empty()) {
    const auto first = parts_.begin();
    DebuggeePart *part = first->second;
    const size_t before = parts_.size();
    destroyDebuggeePart(part);
    // A part that did not remove itself must not be destroyed twice.
    if (parts_.size() == before)
      parts_.erase(first);
  }
  removeModuleEntryFromProcess(owner_, moduleId_);
}

DebuggeePart &DebuggeeModule::findOrAddPart(uint16_t partId) {
  const auto found = parts_.find(partId);
  if (found != parts_.end())
    return *found->second;
  DebuggeePart *part = makeDebuggeePart(*this, partId);
  // The part adds itself; one that did not is held all the same.
  parts_.emplace(partId, part);
  return *part;
}

void DebuggeeModule::removePart(uint16_t partId) {
  const auto found = parts_.find(partId);
  if (found == parts_.end())
    return;
  DebuggeePart *part = found->second;
  destroyDebuggeePart(part);
  parts_.erase(partId);
}

void DebuggeeModule::addPart(uint16_t partId, DebuggeePart &part) { parts_[partId] = &part; }

void DebuggeeModule::removePartEntry(uint16_t partId) { parts_.erase(partId); }
