// BreakpointRecord: what every breakpoint object holds, and the fields its
// kinds add (address, line, entry, load, storage change).
#pragma once

#include <cstdint>
#include <string>

struct BreakpointRecord {
  // Engine breakpoint types.
  enum Type : uint8_t { line = 0, address = 1, entry = 2, load = 5, storageChange = 6 };

  explicit BreakpointRecord(uint8_t type) : breakpointType(type) {}
  virtual ~BreakpointRecord() = default;

  uint8_t breakpointType;
  int32_t breakpointThread = 0; // 0: every thread
  uint8_t flagByte1 = 0;
  uint32_t fromCount = 1;
  uint32_t toCount = 0; // 0: no upper limit
  uint32_t everyCount = 1;
  uint8_t flagByte2 = 0;
  std::string condition; // passed on only when not empty
};

struct AddressBreakpointRecord : BreakpointRecord {
  AddressBreakpointRecord() : BreakpointRecord(address) {}
  std::string addressText;
};

struct LoadBreakpointRecord : BreakpointRecord {
  LoadBreakpointRecord() : BreakpointRecord(load) {}
  std::string loadName;
};
