// Least body of the interpreter's entry: it ends the run as a terminating internal error. Apart
// from the other least bodies so that a test can link its own.
#include "macro_run.h"
#include "macro_values.h"

extern "C" void ZAMKINT() { pp::macro::terminate(9399, "ZAMKINT ", 8); }
