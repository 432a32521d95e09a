// The bodies of the breakpoint records: seven common fields, then the kind's.
#include "profile/breakpoint_profile_records.hpp"

#include "model/debuggee_process.hpp"
#include "settings/profile_stream.hpp"

namespace {

// Turns breakpoints into profile records and back. On saving, a record is built from a breakpoint
// object and writeBody() puts out the common fields, then those of its kind. On loading,
// makeBreakpointProfileRecord() supplies an empty record for a code, readBody() fills it, and
// restore() builds the breakpoint object that submits itself to the engine. The stream calls carry
// no field names, so each readBody() must read the same fields, in the same order and of the same
// types, as its writeBody().
void writeText(ProfileOutputStream &stream, const std::string &text) {
  writeProfileString(stream, IString(text));
}

// The length is passed along, so the copy does not stop at a null character inside the text.
void readText(ProfileInputStream &stream, std::string &text) {
  IString read;
  readProfileString(stream, read);
  text.assign(read.data(), read.length());
}

} // namespace

// The order here is the file format: moving or adding a field makes existing profiles unreadable
// unless they are converted.
void BreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  writeProfileLong(stream, breakpointThread);
  writeProfileULong(stream, flagByte1);
  writeProfileULong(stream, fromCount);
  writeProfileULong(stream, toCount);
  writeProfileULong(stream, everyCount);
  writeProfileULong(stream, flagByte2);
  writeText(stream, condition);
}

void BreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  readProfileLong(stream, breakpointThread);
  readProfileULong(stream, flagByte1);
  readProfileULong(stream, fromCount);
  readProfileULong(stream, toCount);
  readProfileULong(stream, everyCount);
  readProfileULong(stream, flagByte2);
  readText(stream, condition);
}

// Copies only the seven common fields. The constructor of each kind adds its own after this call.
void BreakpointProfileRecord::copyFrom(const BreakpointRecord &breakpoint) {
  breakpointThread = breakpoint.breakpointThread;
  flagByte1 = breakpoint.flagByte1;
  fromCount = breakpoint.fromCount;
  toCount = breakpoint.toCount;
  everyCount = breakpoint.everyCount;
  flagByte2 = breakpoint.flagByte2;
  condition = breakpoint.condition;
}

// The reverse of copyFrom(), used by the breakpoint constructors that take a profile record. They
// may change flagByte1 afterwards.
void BreakpointProfileRecord::copyTo(BreakpointRecord &breakpoint) const {
  breakpoint.breakpointThread = breakpointThread;
  breakpoint.flagByte1 = flagByte1;
  breakpoint.fromCount = fromCount;
  breakpoint.toCount = toCount;
  breakpoint.everyCount = everyCount;
  breakpoint.flagByte2 = flagByte2;
  breakpoint.condition = condition;
}

AddressBreakpointProfileRecord::AddressBreakpointProfileRecord(
    const AddressBreakpointRecord &breakpoint)
    : AddressBreakpointProfileRecord() {
  copyFrom(breakpoint);
  addressText = breakpoint.addressText;
}

// The common fields go first in this and the other kinds, so the base call must stay ahead of the
// kind's own fields.
void AddressBreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  BreakpointProfileRecord::writeBody(stream);
  writeText(stream, addressText);
}

void AddressBreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  BreakpointProfileRecord::readBody(stream);
  readText(stream, addressText);
}

// The breakpoint object sets itself in the engine; it is not kept.
void AddressBreakpointProfileRecord::restore(DebuggeeProcess &process) {
  AddressBreakpointRecord restored(*this, process.services());
}

LineBreakpointProfileRecord::LineBreakpointProfileRecord(const LineBreakpointRecord &breakpoint)
    : LineBreakpointProfileRecord() {
  copyFrom(breakpoint);
  location = breakpoint.location;
}

void LineBreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  BreakpointProfileRecord::writeBody(stream);
  writeProfileLocation(stream, location);
}

void LineBreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  BreakpointProfileRecord::readBody(stream);
  readProfileLocation(stream, location);
}

// The local object is built for the effect of its constructor, which submits the breakpoint. That
// constructor sets flagByte1 to 1, whatever value the profile held.
void LineBreakpointProfileRecord::restore(DebuggeeProcess &process) {
  LineBreakpointRecord restored(*this, process.services());
}

EntryBreakpointProfileRecord::EntryBreakpointProfileRecord(const EntryBreakpointRecord &breakpoint)
    : EntryBreakpointProfileRecord() {
  copyFrom(breakpoint);
  location = breakpoint.location;
  entryOption = breakpoint.entryOption;
}

// The location comes before the option, and readBody() relies on that.
void EntryBreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  BreakpointProfileRecord::writeBody(stream);
  writeProfileLocation(stream, location);
  writeProfileULong(stream, entryOption);
}

void EntryBreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  BreakpointProfileRecord::readBody(stream);
  readProfileLocation(stream, location);
  readProfileULong(stream, entryOption);
}

// As with line breakpoints, the saved flagByte1 is replaced by 1 before the breakpoint is
// submitted.
void EntryBreakpointProfileRecord::restore(DebuggeeProcess &process) {
  EntryBreakpointRecord restored(*this, process.services());
}

LoadBreakpointProfileRecord::LoadBreakpointProfileRecord(const LoadBreakpointRecord &breakpoint)
    : LoadBreakpointProfileRecord() {
  copyFrom(breakpoint);
  loadName = breakpoint.loadName;
}

void LoadBreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  BreakpointProfileRecord::writeBody(stream);
  writeText(stream, loadName);
}

void LoadBreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  BreakpointProfileRecord::readBody(stream);
  readText(stream, loadName);
}

// Here the saved flagByte1 is submitted as it was read, as it is for address breakpoints.
void LoadBreakpointProfileRecord::restore(DebuggeeProcess &process) {
  LoadBreakpointRecord restored(*this, process.services());
}

WatchBreakpointProfileRecord::WatchBreakpointProfileRecord(const WatchBreakpointRecord &breakpoint)
    : WatchBreakpointProfileRecord() {
  copyFrom(breakpoint);
  // Assigns the whole shared base part at once, so a field added to WatchedStorage is copied here
  // without a change. Writing and reading it still need their own lines.
  static_cast<WatchedStorage &>(*this) = breakpoint;
}

// The file holds the first text before the word the breakpoint holds first.
void WatchBreakpointProfileRecord::writeBody(ProfileOutputStream &stream) const {
  BreakpointProfileRecord::writeBody(stream);
  writeText(stream, watchTexts[0]);
  writeProfileLong(stream, watchWord1);
  // Starts at 1 because the first text is already out. The full order is text 0, word 1, texts 1
  // to 4, words 2 and 3, then the two shorts.
  for (int i = 1; i < 5; ++i)
    writeText(stream, watchTexts[i]);
  writeProfileLong(stream, watchWord2);
  writeProfileLong(stream, watchWord3);
  writeProfileShort(stream, watchShort1);
  writeProfileShort(stream, watchShort2);
}

// Follows the file's order, not that of the members: the first word is read between the first and
// second texts.
void WatchBreakpointProfileRecord::readBody(ProfileInputStream &stream) {
  BreakpointProfileRecord::readBody(stream);
  readText(stream, watchTexts[0]);
  readProfileLong(stream, watchWord1);
  for (int i = 1; i < 5; ++i)
    readText(stream, watchTexts[i]);
  readProfileLong(stream, watchWord2);
  readProfileLong(stream, watchWord3);
  readProfileShort(stream, watchShort1);
  readProfileShort(stream, watchShort2);
}

// The saved flagByte1 gives way to 1 here too, as for line and entry breakpoints.
void WatchBreakpointProfileRecord::restore(DebuggeeProcess &process) {
  WatchBreakpointRecord restored(*this, process.services());
}

// The record returned has no content yet; the caller fills it with readBody(). A code that is not
// one of the five breakpoint kinds gives null, so the result must be checked before use.
std::unique_ptr<ProfileRecord> makeBreakpointProfileRecord(uint16_t code) {
  switch (code) {
  case PROFREC_ADDRESS_BREAKPOINT:
    return std::make_unique<AddressBreakpointProfileRecord>();
  case PROFREC_LINE_BREAKPOINT:
    return std::make_unique<LineBreakpointProfileRecord>();
  case PROFREC_ENTRY_BREAKPOINT:
    return std::make_unique<EntryBreakpointProfileRecord>();
  case PROFREC_LOAD_BREAKPOINT:
    return std::make_unique<LoadBreakpointProfileRecord>();
  case PROFREC_WATCH_BREAKPOINT:
    return std::make_unique<WatchBreakpointProfileRecord>();
  default:
    return nullptr;
  }
}
