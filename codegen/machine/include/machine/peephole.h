// Short instruction sequences of a block rewritten into cheaper ones, before
// register assignment.
#pragma once

// Rewrites the block list_head..list_tail.
void peephole_block();
