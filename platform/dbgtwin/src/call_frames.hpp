// The program's call-frame information (.debug_frame, else .eh_frame) as the
// twin's call-frame table: for each stretch of code, how its caller's frame
// is found from its own.
#pragma once

#include "dropped.hpp"
#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

namespace dbgtwin {

class Elf_Program;

// The table's bytes (twin_records.hpp, call_frames); empty when the program
// has no call-frame information.
Bytes call_frame_table(const Elf_Program &program, Dropped &dropped);

} // namespace dbgtwin
