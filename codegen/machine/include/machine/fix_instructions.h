// Local rewrites of a block before register assignment: small increments
// folded into address computations, repeated comparisons and inverted
// conditions removed.
#pragma once

// Rewrites the block list_head..list_tail.
void fix_instructions_block();
