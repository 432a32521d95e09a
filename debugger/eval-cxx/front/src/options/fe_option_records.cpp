// Stand-ins for the records of other subsystems that options reach.
#include "fe/fe_option_records.h"
#include "fe/fe_target.h"

namespace orx::fe {

FeGenOptimizeLevels &feGenOptimizeLevels() {
  static FeGenOptimizeLevels levels;
  return levels;
}

FeLayoutOptionRecord *feLayoutSettings = nullptr;

FeSharedGenerationRecord &feSharedGenerationSupport() {
  static FeSharedGenerationRecord record;
  return record;
}

void *sharedGenerationSupport() { return &feSharedGenerationSupport(); }

} // namespace orx::fe
