// The forward clean-up of a block whose registers are assigned.
#pragma once

struct MachInsn;

// Walks from `first` to the end of the block: register moves between
// registers that already hold the same value go, stack-pointer adjustments
// merge, lea r, [r +/- 1] becomes inc or dec, and a cleared register that
// is loaded at byte or word size and masked loses the clearing.
void ra_forward_cleanup(MachInsn *first);
