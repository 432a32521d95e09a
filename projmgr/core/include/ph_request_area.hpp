// The request area a launcher hands to the running project manager, and the
// running-instance record that names the manager's object window. Both sides
// read and write them only through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr std::size_t PH_REQUEST_AREA_SIZE = 4096;
inline constexpr std::size_t PH_REQUEST_LIST_OFFSET = 8;
inline constexpr unsigned PH_REQUEST_MESSAGE = 30000;
inline constexpr const char *PH_ACTIVE_RECORD_NAME = "/SHAREMEM/ORXWSHR1";
inline constexpr std::size_t PH_ACTIVE_RECORD_SIZE = 8;

struct PHRequest {
  std::string projects; // each name followed by ";"
  std::string command;
  std::optional<std::string> language;
};

// Whether REQUEST fits into the area with its terminators and two offsets.
bool phRequestFits(const PHRequest &request);
// Writes REQUEST into AREA (at least PH_REQUEST_AREA_SIZE bytes); false and
// nothing written when it does not fit.
bool phWriteRequest(std::span<unsigned char> area, const PHRequest &request);
// The project list and command in AREA; nothing when the command offset or
// either text is not inside the area. The language value is not read.
std::optional<PHRequest> phReadRequest(std::span<const unsigned char> area);

// The running instance: its object window and its owner's process id.
struct PHActiveRecord {
  std::uint32_t window = 0;
  std::uint32_t ownerPid = 0;
};

void phWriteActiveRecord(std::span<unsigned char> record, const PHActiveRecord &active);
PHActiveRecord phReadActiveRecord(std::span<const unsigned char> record);
