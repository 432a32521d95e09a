// The descriptor of a flat 4 GB code selector for scripted debuggees.
#pragma once

#include <win32/debug.h>

inline LDT_ENTRY flat_selector() {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.HighWord.Bytes.Flags1 = 0xFB;
  entry.HighWord.Bytes.Flags2 = 0xCF;
  return entry;
}
