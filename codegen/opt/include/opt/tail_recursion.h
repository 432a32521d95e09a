// Calls of the procedure by itself that are followed by a return become
// assignments to its parameters and a jump back to the start of its body.
#pragma once

struct IlBlock;

void opt_tail_recursion(IlBlock *first);

// Makes the optimizer driver run opt_tail_recursion.
void tail_recursion_install();
