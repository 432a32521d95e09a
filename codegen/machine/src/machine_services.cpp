// The machine-level passes as the driver sees them.
#include "machine/machine.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "machine/cleanup.h"
#include "machine/const_multiply.h"
#include "machine/fix_instructions.h"
#include "machine/peephole.h"
#include "machine/register_assign.h"
#include "machine/scheduling.h"
#include "machine/value_tracking.h"
#include "select/insn.h"

namespace {

// Runs the machine-level passes for the driver behind the MachineServices interface, with the
// timed ones bracketed by timer_phase_begin and timer_phase_end on the same phase. Callers reach
// it through machine_services(), which hands out the installed object or else the shared g_passes.
// Per-procedure state of register assignment and scheduling is cleared by ra_init_procedure.
class MachinePasses final : public MachineServices {
public:
  void ra_init_procedure(IlSymbol *) override {
    ra_reset_procedure();
    sched_reset_procedure();
  }
  void pass_fix_instructions() override {
    timer_phase_begin(&phase_timer, PHASE_FIX_INSTRUCTIONS);
    fix_instructions_block();
    timer_phase_end(&phase_timer, PHASE_FIX_INSTRUCTIONS);
  }
  void pass_peephole() override {
    timer_phase_begin(&phase_timer, PHASE_PEEPHOLE);
    peephole_block();
    timer_phase_end(&phase_timer, PHASE_PEEPHOLE);
  }
  void pass_register_assign() override {
    timer_phase_begin(&phase_timer, PHASE_REGISTER_ASSIGN);
    // Has to precede ra_assign_block, so that the expanded code gets its registers there too.
    // Level 2 gets this step alone, level 3 the cleanup after assignment as well.
    if (backend_options.opt_level >= 2)
      cmul_expand_block();
    ra_assign_block();
    if (backend_options.opt_level >= 3)
      ra_forward_cleanup(list_head);
    timer_phase_end(&phase_timer, PHASE_REGISTER_ASSIGN);
  }
  void pass_scheduling(bool second) override {
    if (!second) {
      timer_phase_begin(&phase_timer, PHASE_SCHEDULING1);
      sched_run_block();
      timer_phase_end(&phase_timer, PHASE_SCHEDULING1);
      return;
    }
    timer_phase_begin(&phase_timer, PHASE_SCHEDULING2);
    sched_run_procedure();
    timer_phase_end(&phase_timer, PHASE_SCHEDULING2);
  }
  void pass_value_tracking(bool final) override {
    int phase = final ? PHASE_VALUE_TRACKING2 : PHASE_VALUE_TRACKING1;
    timer_phase_begin(&phase_timer, phase);
    vt_run_procedure();
    timer_phase_end(&phase_timer, phase);
  }
  void sched_enable() override {}
  void vreg_free_all() override {}
};

MachinePasses g_passes;
MachineServices *g_current = nullptr;

} // namespace

MachineServices &machine_services() { return g_current ? *g_current : g_passes; }
// Null brings g_passes back. The pointer is not owned, so the object must outlive its use here.
void set_machine_services(MachineServices *services) { g_current = services; }
