// The text form of W-code units: assembling (wcasm) and dumping (wcdump).
#pragma once

#include "wctools/builder.h"

#include <string>

namespace wcb {

// Assembles a unit from its text; on error answers false with the line.
bool assemble(const std::string &text, UnitFiles &files, std::string &error);
// Dumps a unit as text that assembles to the same bytes; on malformed input
// answers false with the file and offset in `error`.
bool disassemble(const UnitFiles &files, std::string &text, std::string &error);

} // namespace wcb
