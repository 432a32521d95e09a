// The breakpoint objects rebuilt from their profile records: each sets its
// breakpoint in the engine as it is built, and a breakpoint the engine
// refuses says why in a box: the person set it and would otherwise lose it
// without a word.
#include "bindings/breakpoint_record.hpp"

#include "bindings/breakpoint_tk.hpp"
#include "profile/breakpoint_profile_records.hpp"

AddressBreakpointRecord::AddressBreakpointRecord(const AddressBreakpointProfileRecord &record,
                                                 SessionServices &services)
    : AddressBreakpointRecord() {
  record.copyTo(*this);
  addressText = record.addressText;
  BreakpointTK(services).submitBreakpoint(*this, 0, 1);
}

LineBreakpointRecord::LineBreakpointRecord(const LineBreakpointProfileRecord &record,
                                           SessionServices &services)
    : LineBreakpointRecord() {
  record.copyTo(*this);
  location = record.location;
  flagByte1 = 1;
  BreakpointTK(services).submitBreakpoint(*this, 0, 1);
}

EntryBreakpointRecord::EntryBreakpointRecord(const EntryBreakpointProfileRecord &record,
                                             SessionServices &services)
    : EntryBreakpointRecord() {
  record.copyTo(*this);
  location = record.location;
  entryOption = record.entryOption;
  flagByte1 = 1;
  BreakpointTK(services).submitBreakpoint(*this, 0, 1);
}

LoadBreakpointRecord::LoadBreakpointRecord(const LoadBreakpointProfileRecord &record,
                                           SessionServices &services)
    : LoadBreakpointRecord() {
  record.copyTo(*this);
  loadName = record.loadName;
  BreakpointTK(services).submitBreakpoint(*this, 0, 1);
}

WatchBreakpointRecord::WatchBreakpointRecord(const WatchBreakpointProfileRecord &record,
                                             SessionServices &services)
    : WatchBreakpointRecord() {
  record.copyTo(*this);
  static_cast<WatchedStorage &>(*this) = record;
  flagByte1 = 1;
  BreakpointTK(services).submitBreakpoint(*this, 0, 1);
}
