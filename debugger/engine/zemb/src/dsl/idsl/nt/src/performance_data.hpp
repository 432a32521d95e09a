// The process list read from a block of performance data.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>
#include <span>

class Process_Entry;

// Appends an entry for each instance of the object type PROCESS_INDEX, whose
// process id is the counter ID_PROCESS_INDEX. Every offset and length read
// from the block is checked against its size: a record that does not fit
// ends the listing with the entries gathered so far.
void list_performance_data_processes(std::span<const uint8_t> block, uint32_t process_index,
                                     uint32_t id_process_index,
                                     CUL_Pointer_List<Process_Entry> &out);
