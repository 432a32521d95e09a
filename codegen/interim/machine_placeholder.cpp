// Placeholder machine-level passes: nothing to do until they exist.
#include "machine/machine.h"

namespace {

// Each pass has an empty body, so running them through machine_services() changes no instructions
// while no other services are set.
class PlaceholderMachine final : public MachineServices {
public:
  void ra_init_procedure(IlSymbol *) override {}
  void pass_fix_instructions() override {}
  void pass_peephole() override {}
  void pass_register_assign() override {}
  void pass_scheduling(bool) override {}
  void pass_value_tracking(bool) override {}
  void sched_enable() override {}
  void vreg_free_all() override {}
};

PlaceholderMachine g_placeholder;
MachineServices *g_current = nullptr;

} // namespace

// The pointer is tested on each call, so a reference obtained earlier does not follow a later
// set_machine_services().
MachineServices &machine_services() { return g_current ? *g_current : g_placeholder; }
void set_machine_services(MachineServices *services) { g_current = services; }
