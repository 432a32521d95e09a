// The profile records of breakpoints: the fields every breakpoint has, then
// those of its kind. Restoring one sets its breakpoint in the engine again.
#pragma once

#include "bindings/breakpoint_record.hpp"
#include "profile/profile_record.hpp"

#include <string>

// Carries a breakpoint between the engine's objects and a profile file. To save, a kind's record
// is built from a live breakpoint and writes its body; to load, an empty record is made from its
// code, filled by readBody and then restored. The base holds the fields shared by the five kinds
// and leaves restore to them.
class BreakpointProfileRecord : public ProfileRecord {
public:
  int32_t breakpointThread = 0;
  uint8_t flagByte1 = 0;
  uint32_t fromCount = 1;
  uint32_t toCount = 0;
  uint32_t everyCount = 1;
  uint8_t flagByte2 = 0;
  std::string condition;

  // The record code is not part of the body, so a reader must know it first to choose the class.
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  // The common fields from and to a breakpoint object.
  void copyFrom(const BreakpointRecord &breakpoint);
  void copyTo(BreakpointRecord &breakpoint) const;

protected:
  using ProfileRecord::ProfileRecord;
};

class AddressBreakpointProfileRecord : public BreakpointProfileRecord {
public:
  // The code is fixed here and cannot change later: 42256 yields this class, ready for readBody.
  AddressBreakpointProfileRecord() : BreakpointProfileRecord(PROFREC_ADDRESS_BREAKPOINT) {}
  explicit AddressBreakpointProfileRecord(const AddressBreakpointRecord &breakpoint);
  std::string addressText;

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  // ProfileManager destroys the record once it is restored, so nothing may keep a reference to it.
  void restore(DebuggeeProcess &process) override;
};

class LineBreakpointProfileRecord : public BreakpointProfileRecord {
public:
  LineBreakpointProfileRecord() : BreakpointProfileRecord(PROFREC_LINE_BREAKPOINT) {}
  explicit LineBreakpointProfileRecord(const LineBreakpointRecord &breakpoint);
  // Starts empty because readProfileLocation fills an existing location instead of returning one.
  ProgramLocation location; // in its saved form

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  void restore(DebuggeeProcess &process) override;
};

class EntryBreakpointProfileRecord : public BreakpointProfileRecord {
public:
  EntryBreakpointProfileRecord() : BreakpointProfileRecord(PROFREC_ENTRY_BREAKPOINT) {}
  explicit EntryBreakpointProfileRecord(const EntryBreakpointRecord &breakpoint);
  ProgramLocation location;
  uint8_t entryOption = 0;

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  void restore(DebuggeeProcess &process) override;
};

// Code 42259 places these after the address, line and entry records, as the manager walks codes in
// ascending order.
class LoadBreakpointProfileRecord : public BreakpointProfileRecord {
public:
  LoadBreakpointProfileRecord() : BreakpointProfileRecord(PROFREC_LOAD_BREAKPOINT) {}
  explicit LoadBreakpointProfileRecord(const LoadBreakpointRecord &breakpoint);
  std::string loadName;

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  void restore(DebuggeeProcess &process) override;
};

// What is watched sits in the second base, WatchedStorage, so no fields are declared here.
class WatchBreakpointProfileRecord : public BreakpointProfileRecord, public WatchedStorage {
public:
  WatchBreakpointProfileRecord() : BreakpointProfileRecord(PROFREC_WATCH_BREAKPOINT) {}
  explicit WatchBreakpointProfileRecord(const WatchBreakpointRecord &breakpoint);

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  void restore(DebuggeeProcess &process) override;
};
