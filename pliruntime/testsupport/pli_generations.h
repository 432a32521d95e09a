// Walks the generations of a CONTROLLED variable from its anchor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plitest {

struct PliGeneration {
  void *data;
  uint32_t total; // the size asked for + 16
};

// Newest first; the walk stops after LIMIT generations.
std::vector<PliGeneration> generations(void *anchor_value, size_t limit = 100000);

} // namespace plitest
