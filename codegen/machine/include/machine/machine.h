// What the W-code input and IL building use of the machine-level passes.
#pragma once

struct IlSymbol;

class MachineServices {
public:
  virtual ~MachineServices() = default;
  virtual void ra_init_procedure(IlSymbol *procedure) = 0;
  virtual void pass_fix_instructions() = 0;
  virtual void pass_peephole() = 0;
  virtual void pass_register_assign() = 0;
  virtual void pass_scheduling(bool second_pass) = 0;
  virtual void pass_value_tracking(bool flag) = 0;
  virtual void sched_enable() = 0;
  virtual void vreg_free_all() = 0;
};

MachineServices &machine_services();
void set_machine_services(MachineServices *services);
