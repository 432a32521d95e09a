#include "pli_generations.h"

#include <cstring>

namespace plitest {

std::vector<PliGeneration> generations(void *anchor_value, size_t limit) {
  std::vector<PliGeneration> found;
  for (void *g = anchor_value; g != nullptr && found.size() < limit;) {
    // Header before the data: a zero word, the total size, the previous data.
    const auto *header = static_cast<const uint8_t *>(g) - 16;
    uint32_t zero, total;
    void *previous;
    std::memcpy(&zero, header, 4);
    std::memcpy(&total, header + 4, 4);
    std::memcpy(&previous, header + 8, sizeof previous);
    found.push_back({g, total});
    g = previous;
  }
  return found;
}

} // namespace plitest
