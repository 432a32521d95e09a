// x87 register stack assignment: class-3 pseudo-registers of a block get
// their st(i) places before the general registers are assigned.
#pragma once

// Walks the block list_head..list_tail: fxch brings operands to the top,
// fstp drops dead values and spills, popping forms replace stores of values
// that die; every x87 register operand becomes a fixed st(i) register.
void ra_x87_pass();
// True when the block names a class-3 pseudo-register.
bool ra_x87_needed();
// Forgets the spill temporaries of the procedure before.
void ra_x87_reset_procedure();
