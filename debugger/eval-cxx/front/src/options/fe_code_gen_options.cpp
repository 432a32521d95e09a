// Defaults of the code-generation options.
#include "fe/fe_target.h"

#include "fe/fe_front_state.h"
#include "fe/fe_il_records.h"

namespace orx::fe {

FeCodeGenOptions::FeCodeGenOptions() {
  // Field number and default; fields 3 and 35 are not set (0).
  static const uint32_t kDefaults[kFieldCount + 1] = {
      0,                                          // unused
      0,      1,  0,  0, 0, 1,  0,                // 1-7
      1,      1,  1,  1, 1, 1,  1, 1,             // 8-15
      0,                                          // 16 (32-bit)
      1,      1,  0,  1, 0, 0,  0, 0, 0, 0, 1, 0, // 17-28
      0x1F00, 8,  63, 0,                          // 29-32 (32-bit)
      0,      0,  0,  2, 3, 0,  1, 1, 1, 0,       // 33-42
      4040,                                       // 43 (32-bit)
      0,      0,  0,  0, 0, 35, 0, 0, 0, 0,       // 44-53
      13,     14, 1,  0, 1, 1,  0, 1, 1, 1, 0, 0, // 54-65
  };
  for (int n = 1; n <= kFieldCount; ++n)
    fields_[static_cast<std::size_t>(n)] = kDefaults[n];
}

void FeCodeGenOptions::emitSegmentRecord(uint8_t stream) {
  feEmitPairRecord(feIlRecord(), 43, feFrontState().currentSegment, 0, stream);
}

void FeCodeGenOptions::emitKindRecord(int kind, uint8_t value) {
  if (kind == 1)
    feEmitByteRecord(feIlRecord(), 32, value, 1);
}

} // namespace orx::fe
