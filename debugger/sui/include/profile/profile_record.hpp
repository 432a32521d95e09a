// ProfileRecord: one thing a debuggee's profile keeps (a window, a monitor,
// a breakpoint), with its record code.
#pragma once

#include <cstdint>
#include <memory>

class DebuggeeProcess;
class ProfileInputStream;
class ProfileOutputStream;
class ProgramLocation;

enum ProfileRecordCode : uint16_t {
  PROFILE_FILE_IDENTIFIER = 42240,
  PROFREC_STACK_WINDOW = 42241,
  PROFREC_SESSION_WINDOW = 42242,
  PROFREC_STORAGE_WINDOW = 42243,
  PROFREC_PROGRAM_MONITOR = 42244,
  PROFREC_VIEW_MONITOR = 42245,
  PROFREC_POPUP_MONITOR = 42246,
  PROFREC_LOCALS_MONITOR = 42247,
  PROFREC_REGISTERS_WINDOW = 42248,
  PROFREC_PROGRAM_VIEW = 42249,
  PROFREC_ADDRESS_BREAKPOINT = 42256,
  PROFREC_LINE_BREAKPOINT = 42257,
  PROFREC_ENTRY_BREAKPOINT = 42258,
  PROFREC_LOAD_BREAKPOINT = 42259,
  PROFREC_WATCH_BREAKPOINT = 42260,
  PROFREC_BREAKPOINTS_WINDOW = 42261,
  PROFREC_COMMAND_LOG = 42262,
  PROFREC_STATUS_INFO = 42263,
};

// Whether CODE may stand on its own in a profile file (the two monitors of
// a program view stand only inside its record).
bool isTopLevelProfileRecord(uint32_t code);

// The saved form of a location, as the records that hold one keep it:
// context word, module, part, view, file, line, entry base name, entry name.
// Reading fills an existing location.
ProfileInputStream &readProfileLocation(ProfileInputStream &stream, ProgramLocation &location);
ProfileOutputStream &writeProfileLocation(ProfileOutputStream &stream,
                                          const ProgramLocation &location);

class ProfileRecord {
public:
  explicit ProfileRecord(uint16_t code) : recordCode_(code) {}
  virtual ~ProfileRecord() = default;
  ProfileRecord(const ProfileRecord &) = delete;
  ProfileRecord &operator=(const ProfileRecord &) = delete;

  uint16_t recordCode() const { return recordCode_; }
  // Re-creates for PROCESS what the record describes.
  virtual void restore(DebuggeeProcess &process);
  // The record's body, without its code.
  virtual void writeBody(ProfileOutputStream &stream) const;
  virtual void readBody(ProfileInputStream &stream);

private:
  const uint16_t recordCode_;
};

// A record of CODE with its default contents, for the reader to fill; none
// when no record kind of that code is known.
std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code);
// The same for the breakpoint codes 42256 to 42260 (the breakpoint list's
// records).
std::unique_ptr<ProfileRecord> makeBreakpointProfileRecord(uint16_t code);
