// A PL/I program's symbol tables and run-time blocks as W-code static data,
// for a unit that a PL/I compiler would have written: the tables are laid
// out as Program lays them out, each segment becomes a static item, and
// each word that addresses a segment becomes an address constant of that
// item; but each level-1 STATIC variable is an item of its own, named after
// the variable (its storage's symbol), holding its initial value. The frames
// are left to the procedures: each block's automatics lie in one frame item
// ending at the frame base, _SFI first, which the procedure's prologue fills
// (words 3 to 5: its frame base, the enclosing block's _SFI, the block's
// record).
#pragma once

#include "plisym_program.hpp"

#include <string>
#include <utility>
#include <vector>

namespace plisym {

struct WcodeBlock {
  uint32_t frame_size = 0;    // of the frame item, _SFI at its start
  std::string record;         // the static item holding the block's record
  uint32_t record_offset = 0; // and where in it
};

struct WcodeTables {
  std::vector<std::string> declarations; // wcasm "declare" lines
  std::vector<std::string> initials;     // wcasm "initial" lines
  std::vector<WcodeBlock> blocks;        // the outermost first
  // For each of the program's symbols, the static item and offset of its
  // storage when it is static (an empty name otherwise).
  std::vector<std::pair<std::string, uint32_t>> static_places;
};

// PREFIX names the tables' static items (PREFIX_1, PREFIX_2 ...; W-code
// symbols "$PREFIX_1" ...); a STATIC variable's is its name (X, "$X").
// Lays PROGRAM out with its frames below their bases.
WcodeTables wcodeTables(Program &program, const std::string &prefix);

} // namespace plisym
