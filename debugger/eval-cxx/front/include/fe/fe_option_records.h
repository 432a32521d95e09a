// Records of other subsystems that option operations write or read. Each is the
// smallest stand-in its subsystem will take over.
#pragma once

#include <cstdint>

namespace orx::fe {

// The optimisation levels of the code-generation settings.
struct FeGenOptimizeLevels {
  uint8_t defaultLevel = 2;
  uint8_t maxLevel = 4;
};
FeGenOptimizeLevels &feGenOptimizeLevels();

// The byte of the layout code's settings record that "autoimported" writes.
struct FeLayoutOptionRecord {
  uint8_t autoimported = 0;
};
// Null until the layout code installs its record; the option is then not
// stored.
extern FeLayoutOptionRecord *feLayoutSettings;

// The byte of the shared generation support object that "win32s" writes.
struct FeSharedGenerationRecord {
  uint8_t win32s = 0;
};
FeSharedGenerationRecord &feSharedGenerationSupport();

} // namespace orx::fe
