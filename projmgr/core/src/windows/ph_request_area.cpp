/*
 * Packs a request into a fixed-size memory area and unpacks it again, and does the same for the
 * small record of the active window. Two words at the start of the area give the offsets of the
 * command and of the optional language text; the NUL-terminated texts follow from
 * PH_REQUEST_LIST_OFFSET. Writing checks the whole request before the first byte is stored, and
 * reading checks each offset it uses.
 */
#include "ph_request_area.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Lowest byte first, whatever the machine's own order: 0x1234 is stored as 34 12 00 00.
void putWord(unsigned char *at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t getWord(const unsigned char *at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{at[i]} << (8 * i);
  return value;
}

// The NUL-terminated text at OFFSET, when its terminator lies inside AREA.
std::optional<std::string> textAt(std::span<const unsigned char> area, std::size_t offset) {
  // An offset into the leading words is refused as well as one at or past the end.
  if (offset < PH_REQUEST_LIST_OFFSET || offset >= area.size())
    return std::nullopt;
  const auto end = std::find(area.begin() + static_cast<std::ptrdiff_t>(offset), area.end(), 0);
  if (end == area.end())
    return std::nullopt;
  return std::string(area.begin() + static_cast<std::ptrdiff_t>(offset), end);
}

// Each text counts one more for its NUL: projects "A.pxp" and command "DUMP" need 6 + 5 bytes
// after the list offset.
std::size_t requestSize(const PHRequest &request) {
  return PH_REQUEST_LIST_OFFSET + request.projects.size() + 1 + request.command.size() + 1 +
         (request.language ? request.language->size() + 1 : 0);
}

} // namespace

bool phRequestFits(const PHRequest &request) {
  // A NUL inside a text would cut it short on the other side.
  auto clean = [](const std::string &text) { return text.find('\0') == std::string::npos; };
  return requestSize(request) <= PH_REQUEST_AREA_SIZE && clean(request.projects) &&
         clean(request.command) && (!request.language || clean(*request.language));
}

bool phWriteRequest(std::span<unsigned char> area, const PHRequest &request) {
  if (area.size() < PH_REQUEST_AREA_SIZE || !phRequestFits(request))
    return false;
  std::size_t at = PH_REQUEST_LIST_OFFSET;
  auto append = [&](const std::string &text) {
    std::memcpy(area.data() + at, text.data(), text.size());
    at += text.size();
    area[at++] = 0;
  };
  append(request.projects);
  // The command starts right behind the projects' NUL, so its offset is known only now.
  putWord(area.data(), static_cast<std::uint32_t>(at));
  append(request.command);
  // Without a language value word 1 is 0; nobody reads it then.
  putWord(area.data() + 4, request.language ? static_cast<std::uint32_t>(at) : 0);
  if (request.language)
    append(*request.language);
  return true;
}

std::optional<PHRequest> phReadRequest(std::span<const unsigned char> area) {
  if (area.size() < PH_REQUEST_LIST_OFFSET)
    return std::nullopt;
  area = area.first(std::min(area.size(), PH_REQUEST_AREA_SIZE));
  auto projects = textAt(area, PH_REQUEST_LIST_OFFSET);
  auto command = textAt(area, getWord(area.data()));
  if (!projects || !command)
    return std::nullopt;
  // The language is not read back; the result leaves it unset even when one was written.
  return PHRequest{std::move(*projects), std::move(*command), std::nullopt};
}

void phWriteActiveRecord(std::span<unsigned char> record, const PHActiveRecord &active) {
  if (record.size() < PH_ACTIVE_RECORD_SIZE)
    return;
  putWord(record.data(), active.window);
  putWord(record.data() + 4, active.ownerPid);
}

PHActiveRecord phReadActiveRecord(std::span<const unsigned char> record) {
  // Too short a record yields a default one; the writer leaves such a record untouched.
  if (record.size() < PH_ACTIVE_RECORD_SIZE)
    return {};
  return PHActiveRecord{getWord(record.data()), getWord(record.data() + 4)};
}
