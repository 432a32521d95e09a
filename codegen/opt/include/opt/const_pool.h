// The floating-constant pool: one read-only data item per distinct value and
// size, shared by every reference of the unit.
#pragma once

#include <cstdint>

struct IlSymbol;

// The item holding `size` (4, 8 or 16) bytes of `value` (single, double or the
// 80-bit extended value), made when missing and `create` is set; else null.
IlSymbol *const_pool_find(const uint8_t *value, int32_t size, bool create);
// Items made so far (tests and benchmarks).
uint32_t const_pool_item_count();
// Forgets every item (tests; the pool otherwise lives for the unit).
void const_pool_reset();
