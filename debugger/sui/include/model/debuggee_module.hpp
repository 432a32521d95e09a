// DebuggeeModule: one module (an executable or a library) of a debuggee
// process, and its parts.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class DebuggeePart;
class DebuggeeProcess;

class DebuggeeModule {
public:
  // Takes the engine's designation and adds itself to OWNER.
  DebuggeeModule(DebuggeeProcess &owner, uint32_t moduleId);
  // Destroys every part, then leaves the owner's collection.
  ~DebuggeeModule();
  DebuggeeModule(const DebuggeeModule &) = delete;
  DebuggeeModule &operator=(const DebuggeeModule &) = delete;

  DebuggeeProcess &owner() const { return owner_; }
  uint32_t moduleId() const { return moduleId_; }
  const std::string &designation() const { return designation_; }

  bool hasPart(uint16_t partId) const { return parts_.count(partId) != 0; }
  // The part of PART_ID, made when the module has none.
  DebuggeePart &findOrAddPart(uint16_t partId);
  // Destroys the part of PART_ID, when there is one.
  void removePart(uint16_t partId);
  size_t partCount() const { return parts_.size(); }

  // The part's own constructor and destructor keep the collection.
  void addPart(uint16_t partId, DebuggeePart &part);
  void removePartEntry(uint16_t partId);

private:
  DebuggeeProcess &owner_;
  const uint32_t moduleId_;
  std::string designation_;
  std::map<uint16_t, DebuggeePart *> parts_;
};

// What the process and part code give the module: the part's making and
// destruction (it adds and removes its own entry), the process's module
// collection, and the module's designation.
DebuggeePart *makeDebuggeePart(DebuggeeModule &module, uint16_t partId);
void destroyDebuggeePart(DebuggeePart *part);
void addModuleToProcess(DebuggeeProcess &process, DebuggeeModule &module);
void removeModuleEntryFromProcess(DebuggeeProcess &process, uint32_t moduleId);
std::string moduleDesignation(DebuggeeProcess &process, uint32_t moduleId);
