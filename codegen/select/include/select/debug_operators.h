// The W-code debug operators, whose translation builds HLL debug records.
#pragma once

#include <array>

inline constexpr std::array<int, 25> debug_operators = {54,  55,  56,  57,  58,  60,  66,  67,  68,
                                                        69,  70,  71,  72,  100, 101, 104, 109, 110,
                                                        111, 112, 113, 114, 115, 116, 117};

struct IlSymbol;

// Makes every debug operator translate to nothing: ELF objects carry their
// line information as DWARF and hold no HLL record.
void sel_skip_debug_operators();
// The debug set-up of a unit that asks for debug information: with an OMF
// object the debug operators build the HLL records (types first, then, from
// the end-of-types operator on, symbols); otherwise they do nothing.
void sel_init_debug_operators();
// A procedure's prologue and epilogue: its HLL scope (the epilogue places
// the label that ends the procedure record's length).
void sel_debug_scope_begin(IlSymbol *procedure);
void sel_debug_scope_end();
