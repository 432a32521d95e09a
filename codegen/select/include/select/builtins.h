// The built-in table: the routines source programs call by reserved names.
#pragma once

#include "select/select.h"

#include <cstdint>

constexpr uint32_t BUILTIN_COUNT = 140; // entry 0 is no built-in

// The index 1..139 of the built-in named by the `length` bytes at `name`,
// or 0.
uint32_t builtin_lookup(const char *name, int16_t length);
// The entry of `index` (entry 0 for an index out of range), with the
// always-in-line flags of the current source language applied.
const BuiltinDesc &builtin_entry(uint32_t index);
