// Per-processor facts that selection and the machine passes consult.
#pragma once

#include <cstdint>

struct ProcessorInfo {
  uint8_t bytes[8];
};

// The record of the unit's processor code (1..6).
const ProcessorInfo &processor_info();

// Byte 0 bit 0x08: idiv of a 32-bit value extends eax with cdq rather than
// with mov edx, eax / sar edx, 31.
bool processor_extends_with_cdq();
