// ProgramLocation: a line of a source file of a view of a part of a module,
// optionally with an entry, held both by the engine's numbers (valid for one
// session) and by names (kept in the profile). Built from numbers it looks up
// the names at once; built from names it can look the numbers up again in a
// new session.
#pragma once

#include "bindings/module_part_tks.hpp"
#include "bindings/view_tk.hpp"

#include <tk_location.h>

#include <cstdint>
#include <string>

class SessionServices;

// The 12 bytes in which the toolkit takes a location, packed.
#pragma pack(push, 1)
struct ToolkitLocationRecord {
  uint16_t partId = 0;          // offset 0
  uint32_t sourceFileIndex = 0; // offset 2
  uint16_t viewNumber = 0;      // offset 6
  uint32_t lineNumber = 0;      // offset 8
};
#pragma pack(pop)
static_assert(sizeof(ToolkitLocationRecord) == 12);

class ProgramLocation {
public:
  // Empty: every text "", every number 0, not valid (the profile readers
  // fill it from the saved form).
  ProgramLocation() = default;
  // From the engine's numbers: valid, and the names looked up at once
  // through SERVICES.
  ProgramLocation(SessionServices &services, int32_t contextWord, uint16_t partId,
                  uint16_t viewNumber, int32_t sourceFileIndex, int32_t lineNumber,
                  int32_t entryId);
  // From names: not valid and the numbers 0 until resolved; RESOLVEWITH set
  // resolves at once through those services.
  ProgramLocation(int32_t contextWord, std::string moduleName, std::string partName,
                  uint16_t viewNumber, std::string fileName, int32_t lineNumber,
                  std::string entryBaseName, std::string entryName, SessionServices *resolveWith);

  // Looks the numbers of the session of SERVICES up from the names; sets
  // `valid`. A failure leaves the names as they were.
  void resolve(SessionServices &services);

  // Fills RECORD and hands out the context word and the entry.
  void toolkitLocation(ToolkitLocationRecord &record, int32_t &contextWordOut,
                       int32_t &entryIdOut) const;
  // The same place in the toolkit's own location form (the line word holds
  // the file index, the fourth word the line).
  tk_location toToolkit() const;

  // Every field.
  bool operator==(const ProgramLocation &other) const;

  int32_t valid = 0;
  std::string moduleName, partName, fileName, entryBaseName, entryName;
  int32_t contextWord = 0;
  int32_t moduleId = 0;
  uint16_t partId = 0;
  uint16_t viewNumber = 0;
  int32_t sourceFileIndex = 0;
  int32_t lineNumber = 0;
  int32_t entryId = 0;
};
