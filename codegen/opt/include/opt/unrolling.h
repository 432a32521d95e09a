// Unrolling of counted one-block loops, and copy and fill loops turned into
// block moves.
#pragma once

struct OptLoop;

// Unrolls the loop completely, by a factor (the rest peeled off before it),
// or replaces it by a call of "__memcpy" or "__memset"; true when the loop
// no longer exists as a loop.
bool pass_unrolling(OptLoop *loop);

// Puts pass_unrolling into the optimizer's phase table.
void unrolling_install();
