// BreakpointRecord: what every breakpoint object holds, and the fields its
// kinds add (address, line, entry, load, storage change). A kind built from
// its profile record sets the breakpoint in the engine again.
#pragma once

#include "bindings/program_location.hpp"

#include <cstdint>
#include <string>

class AddressBreakpointProfileRecord;
class EntryBreakpointProfileRecord;
class LineBreakpointProfileRecord;
class LoadBreakpointProfileRecord;
class WatchBreakpointProfileRecord;
class SessionServices;

struct BreakpointRecord {
  // Engine breakpoint types.
  enum Type : uint8_t { line = 0, address = 1, entry = 2, load = 5, storageChange = 6 };

  explicit BreakpointRecord(uint8_t type) : breakpointType(type) {}
  virtual ~BreakpointRecord() = default;

  uint8_t breakpointType;
  // The engine's id of the breakpoint a change replaces; 0 for a new one.
  uint32_t breakpointId = 0;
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
  // Sets the breakpoint anew (no message shown).
  AddressBreakpointRecord(const AddressBreakpointProfileRecord &record, SessionServices &services);
  std::string addressText;
};

// A line of a source file; set by the location's names as well, so the
// engine finds a part it has not loaded yet.
struct LineBreakpointRecord : BreakpointRecord {
  LineBreakpointRecord() : BreakpointRecord(line) {}
  // Sets the breakpoint anew with the first flag byte 1.
  LineBreakpointRecord(const LineBreakpointProfileRecord &record, SessionServices &services);
  ProgramLocation location;
};

struct EntryBreakpointRecord : BreakpointRecord {
  EntryBreakpointRecord() : BreakpointRecord(entry) {}
  // Sets the breakpoint anew with the first flag byte 1.
  EntryBreakpointRecord(const EntryBreakpointProfileRecord &record, SessionServices &services);
  ProgramLocation location;
  uint8_t entryOption = 0;
};

struct LoadBreakpointRecord : BreakpointRecord {
  LoadBreakpointRecord() : BreakpointRecord(load) {}
  LoadBreakpointRecord(const LoadBreakpointProfileRecord &record, SessionServices &services);
  std::string loadName;
};

// The watched location of a storage-change breakpoint as the engine
// described it, kept as it came.
struct WatchedStorage {
  int32_t watchWord1 = 0;
  std::string watchTexts[5];
  int32_t watchWord2 = 0, watchWord3 = 0;
  uint16_t watchShort1 = 0, watchShort2 = 0;
};

struct WatchBreakpointRecord : BreakpointRecord, WatchedStorage {
  WatchBreakpointRecord() : BreakpointRecord(storageChange) {}
  // Sets the breakpoint anew with the first flag byte 1.
  WatchBreakpointRecord(const WatchBreakpointProfileRecord &record, SessionServices &services);
};
