// Least bodies of the step and heap-check commands until their owners land:
// every stop handed to them is reported as a plain stop.
#include "process.hpp"
#include "thread_command.hpp"

void CmdT_Step::stopped_at_patch(Thread *, uint32_t) { process()->report_stop(IString()); }

void CmdT_Step::module_loaded(Thread *, uint32_t, const CUL_Pointer_List<Module_Load_Record> &) {
  process()->report_stop(IString());
}

void CmdT_Step::exception_raised(Thread *, const Exception_Info &) {
  process()->report_stop(IString());
}

void CmdT_Step::single_stepped(Thread *, uint32_t) { process()->report_stop(IString()); }

void CmdT_Heap_Check::stopped_at_patch(Thread *, uint32_t) { process()->report_stop(IString()); }

void CmdT_Heap_Check::module_loaded(Thread *, uint32_t,
                                    const CUL_Pointer_List<Module_Load_Record> &) {
  process()->report_stop(IString());
}

void CmdT_Heap_Check::exception_raised(Thread *, const Exception_Info &) {
  process()->report_stop(IString());
}

void CmdT_Heap_Check::single_stepped(Thread *, uint32_t) { process()->report_stop(IString()); }
