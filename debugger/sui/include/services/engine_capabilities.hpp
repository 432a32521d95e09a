// EngineCapabilities: one query per capability bit the program tests, over
// the engine's ten capability words. Nothing is cached: each query reads its
// word from the toolkit when asked, so it always sees the current connection.
#pragma once

#include <cstdint>

class EngineCapabilities {
public:
  // Each query answers 1 when its bit is set and 0 otherwise.
#define ENGINE_CAPABILITY(query, word, bit) int query() const;
#include "services/engine_capability_bits.def"
#undef ENGINE_CAPABILITY
};
