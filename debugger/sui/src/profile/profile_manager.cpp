// A debuggee's profile: its records and the file that keeps them.
#include "profile/profile_manager.hpp"

#include "bindings/info_tk.hpp"
#include "bindings/program_location.hpp"
#include "profile/profile_windows.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/profile_stream.hpp"
#include "settings/replacing_write.hpp"

#include <iostream>

// Holds a debuggee's profile records in a multimap keyed by record code and moves them between
// memory, the profile file and the process. The file is an identifier, a format number and then
// pairs of code and body, with no record count and no end mark. Because bodies carry no length,
// reading depends on each record consuming exactly what it wrote. Restoring empties the map, and
// so does a successful write. View and popup monitor codes are not valid at this level, since they
// are stored inside a program view's body.
bool isTopLevelProfileRecord(uint32_t code) {
  return (code >= PROFREC_STACK_WINDOW && code <= PROFREC_PROGRAM_VIEW &&
          code != PROFREC_VIEW_MONITOR && code != PROFREC_POPUP_MONITOR) ||
         (code >= PROFREC_ADDRESS_BREAKPOINT && code <= PROFREC_STATUS_INFO);
}

// ---- A location's saved form ----

ProfileInputStream &readProfileLocation(ProfileInputStream &stream, ProgramLocation &location) {
  // The field order must match writeProfileLocation. Only these fields are stored: partId,
  // sourceFileIndex and entryId keep whatever the location held before the call.
  readProfileLong(stream, location.contextWord);
  readProfileString(stream, location.moduleName);
  readProfileString(stream, location.partName);
  readProfileShort(stream, location.viewNumber);
  readProfileString(stream, location.fileName);
  readProfileLong(stream, location.lineNumber);
  readProfileString(stream, location.entryBaseName);
  readProfileString(stream, location.entryName);
  return stream;
}

ProfileOutputStream &writeProfileLocation(ProfileOutputStream &stream,
                                          const ProgramLocation &location) {
  writeProfileLong(stream, location.contextWord);
  writeProfileString(stream, IString(location.moduleName));
  writeProfileString(stream, IString(location.partName));
  writeProfileShort(stream, location.viewNumber);
  writeProfileString(stream, IString(location.fileName));
  writeProfileLong(stream, location.lineNumber);
  writeProfileString(stream, IString(location.entryBaseName));
  writeProfileString(stream, IString(location.entryName));
  return stream;
}

// These defaults let a kind leave out what it does not need: restoring does nothing, and the body
// takes no bytes in the file.
void ProfileRecord::restore(DebuggeeProcess &) {}
void ProfileRecord::writeBody(ProfileOutputStream &) const {}
void ProfileRecord::readBody(ProfileInputStream &) {}

// The last write happens only if it was asked for, records are still held and there is a place for
// profile files.
ProfileManager::~ProfileManager() {
  if (lastWriteWanted_ && !records_.empty() && profileServices_.profileFilesPlace())
    writeKeepingOtherCodes();
}

void ProfileManager::writeKeepingOtherCodes() {
  computeFilePath();
  // What the process wrote when it ended stays, unless a record of the
  // same code replaces it.
  std::multimap<uint16_t, std::unique_ptr<ProfileRecord>> saved;
  // readRecords uses profileFilePath_ as it stands, so the path has to be computed before this
  // call. Passing false makes an unexpected code end the reading without an error report.
  readRecords(saved, false);
  for (auto &[code, record] : saved)
    if (records_.count(code) == 0)
      records_.emplace(code, std::move(record));
  writeProfile();
}

void ProfileManager::addProfileRecord(std::unique_ptr<ProfileRecord> record) {
  if (record) {
    const uint16_t code = record->recordCode();
    records_.emplace(code, std::move(record));
  }
}

void ProfileManager::computeFilePath() {
  const std::optional<ProfileFilesPlace> place = profileServices_.profileFilesPlace();
  // The three parts are joined with no separator added, so the directory must bring its own at the
  // end.
  profileFilePath_ =
      place ? place->directory + InfoTK(profileServices_).profileFileName() + place->suffix
            : std::string();
}

void ProfileManager::readProfile() {
  computeFilePath();
  readRecords(records_, true);
}

void ProfileManager::readRecords(std::multimap<uint16_t, std::unique_ptr<ProfileRecord>> &into,
                                 bool reportDamage) {
  auto stream = std::make_unique<ProfileInputStream>(profileFilePath_);
  if (stream->fail()) {
    stream = std::make_unique<ProfileInputStream>(profileFilePath_);
    if (stream->fail())
      return;
  }
  uint32_t identifier = 0;
  uint16_t format = 0;
  readProfileULong(*stream, identifier);
  if (stream->fail() || identifier != PROFILE_FILE_IDENTIFIER)
    return;
  readProfileShort(*stream, format);
  if (stream->fail() || format != formatNumber)
    return;
  uint32_t code = 0;
  readProfileULong(*stream, code);
  // The loop ends when no further code can be read, which is also how the normal end of the file
  // is noticed.
  while (!stream->fail()) {
    // The full 32-bit code is tested before it is narrowed to 16 bits; otherwise 65537 would pass
    // as 1.
    if (!isTopLevelProfileRecord(code)) {
      if (reportDamage) {
        std::cerr << profileFilePath_ << '\n';
        reportFatalError("PROMAN 1.0", 0);
      }
      return;
    }
    std::unique_ptr<ProfileRecord> record =
        profileServices_.profileWindows().makeProfileRecord(static_cast<uint16_t>(code));
    // A kind this program cannot read: what follows cannot be found.
    if (!record)
      return;
    record->readBody(*stream);
    const uint16_t key = record->recordCode();
    into.emplace(key, std::move(record));
    readProfileULong(*stream, code);
  }
}

void ProfileManager::restoreRecords(DebuggeeProcess &process) {
  // Each record leaves the map before its restore runs, so no iterator is held across that call.
  // Records go in ascending code order, and those with equal codes in the order they were added.
  while (!records_.empty()) {
    auto first = records_.begin();
    std::unique_ptr<ProfileRecord> record = std::move(first->second);
    records_.erase(first);
    record->restore(process);
  }
}

void ProfileManager::writeProfile() {
  // With nothing to write, an existing file is left as it is.
  if (records_.empty())
    return;
  computeFilePath();
  bool misplaced = false;
  // This may run twice, since a failed write is tried once more; it therefore only reads the
  // records and leaves clearing them until a write has succeeded.
  const auto writeAll = [this, &misplaced](ProfileOutputStream &stream) {
    writeProfileULong(stream, static_cast<uint32_t>(PROFILE_FILE_IDENTIFIER));
    writeProfileShort(stream, formatNumber);
    for (const auto &[code, record] : records_) {
      if (!isTopLevelProfileRecord(code)) {
        misplaced = true;
        continue;
      }
      writeProfileULong(stream, static_cast<uint32_t>(code));
      record->writeBody(stream);
    }
  };
  // A failed write keeps the records (and the old file) for the next one.
  if (!writeReplacing(profileFilePath_, writeAll) && !writeReplacing(profileFilePath_, writeAll))
    return;
  records_.clear();
  // Reported after the file is in place, so a misplaced record does not keep the others from being
  // saved.
  if (misplaced)
    reportFatalError("PROMAN 1.1", 0);
}
