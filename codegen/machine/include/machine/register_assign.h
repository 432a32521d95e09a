// Register assignment: hardware registers for the pseudo-registers of a block.
#pragma once

#include <cstdint>

struct MachInsn;

// Assigns the registers of the block list_head..list_tail.
void ra_assign_block();
// Bit r-1 set: hardware register r (1..8) was given out in the procedure.
uint16_t ra_used_registers();
void ra_reset_procedure();
