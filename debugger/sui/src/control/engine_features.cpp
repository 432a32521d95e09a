// The engine features: the capability snapshot the menus are built from and
// the data-representation model.
#include "control/session_parts.hpp"

#include "model/data_representations.hpp"

// Asks the engine for sixteen capabilities at construction and packs the answers into one 16-bit
// word. The word is a snapshot: a later change in the engine shows only after
// takeCapabilitySnapshot runs again. The data-representation model is kept beside it and made on
// first demand.
EngineFeatures::EngineFeatures() { takeCapabilitySnapshot(); }

EngineFeatures::~EngineFeatures() = default;

// The services of the first call are the ones the model is built with; later calls return the same
// object and ignore their argument. The pointer stays owned by this object.
DataRepresentations *EngineFeatures::dataRepresentations(SessionServices &services) {
  if (!dataRepresentations_)
    dataRepresentations_ = std::make_unique<DataRepresentations>(services);
  return dataRepresentations_.get();
}

void EngineFeatures::takeCapabilitySnapshot() {
  using Query = int (EngineCapabilities::*)() const;
  // The position is the bit number, so a changed order changes the meaning of every stored bit
  // after it. If only canHalt (11) and canRestart (12) hold, the word is 0x0800 | 0x1000 = 0x1800.
  static constexpr Query order[16] = {&EngineCapabilities::canSetLineBreakpoint,
                                      &EngineCapabilities::canSetEntryBreakpoint,
                                      &EngineCapabilities::canSetAddressBreakpoint,
                                      &EngineCapabilities::canSetWatchBreakpoint,
                                      &EngineCapabilities::canSetLoadBreakpoint,
                                      &EngineCapabilities::canStepKind2,
                                      &EngineCapabilities::canStepKind3,
                                      &EngineCapabilities::canStepKind1,
                                      &EngineCapabilities::canStepKind4,
                                      &EngineCapabilities::canRunToLocation,
                                      &EngineCapabilities::canJumpToLocation,
                                      &EngineCapabilities::canHalt,
                                      &EngineCapabilities::canRestart,
                                      &EngineCapabilities::hasExceptionFiltering,
                                      &EngineCapabilities::canLoadProgram,
                                      &EngineCapabilities::canAttachProcess};
  uint16_t flags = 0;
  for (unsigned i = 0; i < 16; ++i)
    if ((this->*order[i])() != 0)
      flags = static_cast<uint16_t>(flags | (1u << i));
  snapshot_ = flags;
}
