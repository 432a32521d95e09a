// The compiled resource file (NAME.res) beside a module: its entries by type
// and name, read once per file.
#pragma once

#include "win32/base.h"

#include <cstdint>
#include <string>
#include <vector>

struct HICON__;

namespace win32::res {

constexpr uint16_t kMenu = 4;
constexpr uint16_t kString = 6;
constexpr uint16_t kAccelerator = 9;
constexpr uint16_t kBitmap = 2;
constexpr uint16_t kIcon = 3;
constexpr uint16_t kGroupIcon = 14;

struct Entry {
  uint16_t type = 0; // 0 when the type is a name
  uint16_t id = 0;   // 0 when the name is a name
  std::string name;  // the name, upper-cased, when it is not a number
  std::string data;
};

// The entries of MODULE's resource file; null when it has none (the last
// error ERROR_RESOURCE_DATA_NOT_FOUND).
const std::vector<Entry> *entries_of(HINSTANCE module);

// The entry of TYPE called NAME (a number below 0x10000 or a text, compared
// without case); null with ERROR_RESOURCE_DATA_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND.
const Entry *find(HINSTANCE module, uint16_t type, const char *name);

// The image of an icon LoadIconA answered (as stored: a device-independent
// bitmap of doubled height, or PNG) and its size; for a system icon the
// image is empty and SYSTEM is its IDI_ number. False for no such icon.
bool icon_image(HICON__ *icon, std::string &image, int &width, int &height, int &system);

inline uint16_t le16(const std::string &b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

inline uint32_t le32(const std::string &b, size_t at) {
  return static_cast<uint32_t>(le16(b, at)) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}

} // namespace win32::res
