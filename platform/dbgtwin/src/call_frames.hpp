// The program's call-frame information (.debug_frame, else .eh_frame) as the
// twin's call-frame table: for each stretch of code, how its caller's frame
// is found from its own.
#pragma once

#include "dropped.hpp"
#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

namespace dbgtwin {

class Elf_Program;
class Frame_Rows;

// The table's bytes (twin_records.hpp, call_frames); empty when the program
// has no call-frame information. The frame bases the rows of .debug_frame and
// .eh_frame give go to DEBUG_ROWS and EH_ROWS, when given.
Bytes call_frame_table(const Elf_Program &program, Dropped &dropped,
                       Frame_Rows *debug_rows = nullptr, Frame_Rows *eh_rows = nullptr);

} // namespace dbgtwin
