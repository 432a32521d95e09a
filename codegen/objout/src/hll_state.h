// What the HLL type and symbol writers share inside the library.
#pragma once

// Forgets the type table (the unit's start and end).
void hll_reset_types();
