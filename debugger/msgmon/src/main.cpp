// msgmon: watches the window messages of a chosen process. Command-line
// arguments are not used.
#include "monitor_program.hpp"

int main() { return runMonitor(); }
