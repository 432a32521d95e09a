// The capability queries, each one bit of one of the toolkit's cms_fct_ words.
#include "services/engine_capabilities.hpp"

#include "orxdftk1.h"

namespace {

int bitOf(uint32_t word, unsigned bit) { return (word >> bit) & 1u; }

} // namespace

#define ENGINE_CAPABILITY(query, word, bit)                                                        \
  int EngineCapabilities::query() const { return bitOf(cms_fct_##word(), bit); }
#include "services/engine_capability_bits.def"
#undef ENGINE_CAPABILITY
