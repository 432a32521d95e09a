// The register description of the 32-bit Intel processor the engine debugs.
#pragma once

#include "hsl/hsl_machine.hpp"

#include <cstdint>
#include <memory>

class CUL_OS_Services;

// The register model with the instruction set it owns.
class Intel_Processor_Description : public HSL_Machine_Description {
public:
  Intel_Processor_Description(const char *name, uint32_t register_count,
                              std::unique_ptr<Intel_Instruction_Set> instruction_set);
  ~Intel_Processor_Description() override;

private:
  std::unique_ptr<Intel_Instruction_Set> owned_instruction_set_;
};

// "i386", built on the first call (group names from the message texts of the
// services, when there are any) and kept for the life of the process.
const Intel_Processor_Description *intel_i386_description(CUL_OS_Services *os);

// Builds a description over the register table; the machine expressions of
// ST0 to ST7 are made once per process whatever the number of calls.
std::unique_ptr<Intel_Processor_Description>
build_intel_description(const char *name, uint32_t register_count, CUL_OS_Services *os);
