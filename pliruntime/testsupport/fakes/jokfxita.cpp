// Stand-in of a program manager's user exit: notes each call in the trace
// block the host passed as the first argument.
#include "jokfxita.h"
#include "orxws20.h"

extern "C" void JOKFXITA(PLI_PM_EXIT_BLOCK *exit_block) {
  auto *trace = static_cast<PmExitTrace *>(exit_block->first);
  if (trace == nullptr)
    return;
  if (trace->calls < 4)
    trace->functions[trace->calls] = exit_block->function;
  ++trace->calls;
  if (exit_block->function == 1) {
    exit_block->result = trace->answer_first;
    return;
  }
  trace->retv_at_end = exit_block->result;
  exit_block->result = 0;
  if (const PLI_PM_BLOCK *block = pliProgramManagerBlock(); block != nullptr) {
    trace->finish_reason = block->finish_reason;
    trace->finish_oncode = block->finish_oncode;
  }
  trace->nesting_at_end = pliProgramManagerNesting();
}
