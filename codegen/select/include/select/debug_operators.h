// The W-code debug operators, whose translation builds HLL debug records.
#pragma once

#include <array>

inline constexpr std::array<int, 25> debug_operators = {54,  55,  56,  57,  58,  60,  66,  67,  68,
                                                        69,  70,  71,  72,  100, 101, 104, 109, 110,
                                                        111, 112, 113, 114, 115, 116, 117};

// Makes every debug operator translate to nothing: ELF objects carry their
// line information as DWARF and hold no HLL record.
void sel_skip_debug_operators();
