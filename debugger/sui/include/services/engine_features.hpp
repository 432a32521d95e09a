// The engine's features as the session found them: its capability bits, the
// snapshot of what it can do, and the data-representation model.
#pragma once

#include "services/engine_capabilities.hpp"

#include <cstdint>
#include <memory>

class DataRepresentations;
class SessionServices;

class EngineFeatures : public EngineCapabilities {
public:
  // Takes the capability snapshot; the representation model comes later.
  EngineFeatures();
  ~EngineFeatures();
  EngineFeatures(const EngineFeatures &) = delete;
  EngineFeatures &operator=(const EngineFeatures &) = delete;
  // Asks the sixteen snapshot queries (line, entry, address, watch and load
  // breakpoints, step kinds 2, 3, 1 and 4, run to and jump to a location,
  // halt, restart, exception filtering, load, attach) and keeps their
  // answers, the first in bit 0.
  void takeCapabilitySnapshot();
  uint16_t capabilitySnapshot() const { return snapshot_; }
  // The data-representation model, made on the first call with SERVICES and
  // kept.
  DataRepresentations *dataRepresentations(SessionServices &services);

private:
  std::unique_ptr<DataRepresentations> dataRepresentations_;
  uint16_t snapshot_ = 0;
};
