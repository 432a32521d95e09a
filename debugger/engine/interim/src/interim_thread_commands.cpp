// Least bodies of the step and heap-check commands until their owners land:
// a stop at a patch reports a plain stop.
#include "process.hpp"
#include "thread_command.hpp"

void CmdT_Step::stopped_at_patch(Thread *, uint32_t) { process()->report_stop(IString()); }

void CmdT_Heap_Check::stopped_at_patch(Thread *, uint32_t) { process()->report_stop(IString()); }
