// The breakpoint objects rebuilt from their profile records: each sets its
// breakpoint in the engine as it is built, and a breakpoint the engine
// refuses says why in a box: the person set it and would otherwise lose it
// without a word.
#include "breakpoint_record.hpp"

#include "breakpoint_tk.hpp"
#include "profile/breakpoint_profile_records.hpp"

AddressBreakpointRecord::AddressBreakpointRecord(const AddressBreakpointProfileRecord &record)
    : AddressBreakpointRecord() {
  record.copyTo(*this);
  addressText = record.addressText;
  BreakpointTK().submitBreakpoint(*this, 0, 1);
}

LineBreakpointRecord::LineBreakpointRecord(const LineBreakpointProfileRecord &record)
    : LineBreakpointRecord() {
  record.copyTo(*this);
  location = record.location;
  flagByte1 = 1;
  BreakpointTK().submitBreakpoint(*this, 0, 1);
}

EntryBreakpointRecord::EntryBreakpointRecord(const EntryBreakpointProfileRecord &record)
    : EntryBreakpointRecord() {
  record.copyTo(*this);
  location = record.location;
  entryOption = record.entryOption;
  flagByte1 = 1;
  BreakpointTK().submitBreakpoint(*this, 0, 1);
}

LoadBreakpointRecord::LoadBreakpointRecord(const LoadBreakpointProfileRecord &record)
    : LoadBreakpointRecord() {
  record.copyTo(*this);
  loadName = record.loadName;
  BreakpointTK().submitBreakpoint(*this, 0, 1);
}

WatchBreakpointRecord::WatchBreakpointRecord(const WatchBreakpointProfileRecord &record)
    : WatchBreakpointRecord() {
  record.copyTo(*this);
  static_cast<WatchedStorage &>(*this) = record;
  flagByte1 = 1;
  BreakpointTK().submitBreakpoint(*this, 0, 1);
}
