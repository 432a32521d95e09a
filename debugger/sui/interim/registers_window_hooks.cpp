// Least bodies of the registers window's hooks until the window is built:
// no window is made.
#include "thread_reg_hook.hpp"

void rememberRegistersWindowRect(const IRectangle &) {}
void createRegistersWindow(DebuggeeThread &, int, RegistersWindowSettings *) {}
