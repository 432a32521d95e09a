// The frame of a guarded entry: the run time entered, a catch-all ON-unit
// established, and on a condition the keep-pool blocks the body took given back.
#include "evaluation.hpp"
#include "pli_eval.hpp"

#include "orxws20.h"
#include "pli_guarded_frame.h"

namespace plieval {

bool runGuarded(std::string_view name, GuardBody body, void *context) {
  ORXINITX();
  PliGuardedFrame frame(name);
  const size_t mark = journalMark();
  if (frame.run(body, context) == 0) {
    journalCommit(mark);
    return true;
  }
  // The blocks go back; the operands still on the stack pointed into them.
  journalRollback(mark);
  ABANDON_OPERANDS();
  return false;
}

} // namespace plieval
