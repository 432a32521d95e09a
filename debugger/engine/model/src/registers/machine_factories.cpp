// The engine's machine: the i386 register description behind one handle.
#include "host/engine_host_factories.hpp"
#include "model/registers/intel_register_description.hpp"

const HSL_Machine_Description *target_machine_description(CUL_OS_Services *os) {
  return intel_i386_description(os);
}

std::unique_ptr<HSL_Machine> make_hsl_machine(const HSL_Machine_Description *description) {
  return std::make_unique<HSL_Machine>(description);
}
