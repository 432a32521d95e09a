// DebuggeePart: one part (compilation unit) of a module of a debuggee
// process; its queries go through its own part binding.
#pragma once

#include "bindings/module_part_tks.hpp"

#include <cstdint>
#include <string>
#include <vector>

class DebuggeeModule;
class PartViewSet;

class DebuggeePart : public PartTK {
public:
  // Takes the part's name and adds itself to MODULE.
  DebuggeePart(DebuggeeModule &module, uint16_t partId);
  // Deletes the view sets that show it and leaves the module.
  ~DebuggeePart();
  DebuggeePart(const DebuggeePart &) = delete;
  DebuggeePart &operator=(const DebuggeePart &) = delete;

  DebuggeeModule &module() const { return module_; }
  uint16_t partId() const { return partId_; }
  const std::string &name() const { return name_; }
  // The language code of the part, 0 when the query fails.
  uint32_t language();

  // The view sets of every thread that shows the part (not owned).
  const std::vector<PartViewSet *> &viewSets() const { return viewSets_; }
  void addViewSet(PartViewSet *set) { viewSets_.push_back(set); }
  void removeViewSet(PartViewSet *set);
  // Every view set's open views read source file FILEINDEX again.
  void notifyViews(uint32_t fileIndex);

private:
  DebuggeeModule &module_;
  const uint16_t partId_;
  std::string name_;
  std::vector<PartViewSet *> viewSets_;
};
