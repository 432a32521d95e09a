// Register assignment: hardware registers for the pseudo-registers of a block.
#pragma once

#include <cstdint>

struct MachInsn;

// Assigns the registers of the block list_head..list_tail.
void ra_assign_block();
// Bit r-1 set: hardware register r (1..8) was given out in the procedure.
uint16_t ra_used_registers();
void ra_reset_procedure();

// Times each register 1..7 received a value in the procedure (given to a
// pseudo-register or written by an instruction); block_base_counts holds
// their copy from the start of the block being assigned.
extern int32_t assign_count[8];
extern int32_t block_base_counts[8];
// Registers the assigner may give out in the procedure (6, or 7 with ebp).
uint8_t ra_alloc_count();
bool ra_register_allocatable(uint8_t hw);
// Marks a register as given out (the prologue saves what the procedure uses).
void ra_note_register_used(uint8_t hw);
// The regdep note: its named values prefer their registers again.
void ra_pseudo_regdep(MachInsn *m);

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
