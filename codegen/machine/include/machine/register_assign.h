// Register assignment: hardware registers for the pseudo-registers of a block.
#pragma once

#include <cstdint>

struct MachInsn;

// Assigns the registers of the block list_head..list_tail.
void ra_assign_block();
// Bit r-1 set: hardware register r (1..8) was given out in the procedure.
uint16_t ra_used_registers();
void ra_reset_procedure();

// Values that left their registers, counted over the run.
struct RaStats {
  uint32_t stores;    // stored in a frame slot
  uint32_t loads;     // loaded again from the slot
  uint32_t recreated; // known constants set again
};
RaStats ra_stats();
void ra_reset_stats();
// Gives out only the first `count` registers of eax, edx, ecx, ebx, esi, edi
// (tests; 6 restores all).
void ra_limit_registers(uint8_t count);
