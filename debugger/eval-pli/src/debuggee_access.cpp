// Words of copied debuggee data and reads through the engine's memory service.
#include "pli_eval.hpp"

#include <cstring>

namespace plieval {

// Stores words of copied debuggee data least significant byte first, whatever the host's order,
// and reads debuggee memory through the engine's service.
void setWord(void *bytes, size_t index, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  std::memcpy(static_cast<uint8_t *>(bytes) + 4 * index, b, 4);
}

bool readDebuggee(uint32_t address, uint32_t length, void *buffer, uint16_t *code) {
  uint32_t count = 0;
  const uint16_t rc = DBGEXPRREADMEMORY == nullptr
                          ? uint16_t{1}
                          : DBGEXPRREADMEMORY(POPERANDCONTEXT, address, length, buffer, &count);
  // A short read counts as a failure and gets code 1, as does a service that is not set.
  if (code != nullptr)
    *code = rc != 0 ? rc : (count != length ? uint16_t{1} : uint16_t{0});
  return rc == 0 && count == length;
}

} // namespace plieval
