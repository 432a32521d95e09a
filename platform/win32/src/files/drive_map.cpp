// Drive letters mapped to folders of the Linux file tree.
#include "files/path_resolve.h"

#include "win32/file.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace win32 {
namespace {

struct DriveMap {
  std::mutex mutex;
  std::array<std::optional<std::string>, 26> folders;
  std::array<std::optional<std::string>, 26> labels;
  std::array<bool, 26> noMedium{};
};

int letter_index(char letter) {
  if (letter >= 'a' && letter <= 'z')
    return letter - 'a';
  if (letter >= 'A' && letter <= 'Z')
    return letter - 'A';
  return -1;
}

// The absolute form of a drive's folder, without trailing slashes.
std::string drive_folder(const std::string &posix) {
  std::string path = make_absolute(posix);
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// ORX_DRIVE_MAP: "LETTER=FOLDER" entries separated by ';', so that started
// programs see the drives of their starter; "LETTER=" is a removable drive
// without a medium.
void read_environment(DriveMap &map) {
  const char *value = std::getenv("ORX_DRIVE_MAP");
  if (value == nullptr)
    return;
  for (const std::string &entry : split_path_list(value)) {
    const int index = entry.size() >= 2 && entry[1] == '=' ? letter_index(entry[0]) : -1;
    if (index < 0)
      continue;
    if (entry.size() == 2) {
      map.noMedium[index] = true;
      continue;
    }
    map.folders[index] = drive_folder(entry.substr(2));
  }
}

DriveMap &drive_map() {
  static DriveMap map;
  static std::once_flag read;
  std::call_once(read, [] { read_environment(map); });
  return map;
}

// Below a character device nothing can be found: the names on a drive
// without a medium.
constexpr const char *kNoMediumFolder = "/dev/null/no-medium";

} // namespace

bool mapped_drive_folder(char letter, std::string &folder) {
  const int index = letter_index(letter);
  if (index < 0)
    return false;
  DriveMap &map = drive_map();
  std::lock_guard lock(map.mutex);
  if (map.noMedium[index]) {
    folder = kNoMediumFolder;
    return true;
  }
  if (!map.folders[index])
    return false;
  folder = *map.folders[index];
  return true;
}

bool drive_without_medium(char letter) {
  const int index = letter_index(letter);
  if (index < 0)
    return false;
  DriveMap &map = drive_map();
  std::lock_guard lock(map.mutex);
  return map.noMedium[index];
}

bool drive_label(char letter, std::string &label) {
  const int index = letter_index(letter);
  if (index < 0)
    return false;
  DriveMap &map = drive_map();
  std::lock_guard lock(map.mutex);
  if (!map.labels[index])
    return false;
  label = *map.labels[index];
  return true;
}

} // namespace win32

using namespace win32;

namespace {

// Runs CHANGE(map, index) under the map's lock for drive LETTER; FALSE with
// ERROR_INVALID_PARAMETER for a bad letter.
template <typename Change> BOOL change_drive(char letter, Change &&change) {
  const int index = letter_index(letter);
  if (index < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DriveMap &map = drive_map();
  std::lock_guard lock(map.mutex);
  change(map, index);
  return TRUE;
}

} // namespace

extern "C" BOOL WINAPI OrxSetDriveLabel(char letter, LPCSTR label) {
  return change_drive(letter, [label](DriveMap &map, int index) {
    if (label == nullptr)
      map.labels[index].reset();
    else
      map.labels[index] = label;
  });
}

extern "C" BOOL WINAPI OrxMapDrive(char letter, LPCSTR folder) {
  if (folder != nullptr && *folder == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::string> path =
      folder ? std::optional(drive_folder(to_posix(folder))) : std::nullopt;
  return change_drive(letter, [&path](DriveMap &map, int index) {
    map.noMedium[index] = false;
    map.folders[index] = path;
  });
}

extern "C" BOOL WINAPI OrxSetDriveNoMedium(char letter, BOOL none) {
  return change_drive(letter,
                      [none](DriveMap &map, int index) { map.noMedium[index] = none != FALSE; });
}

extern "C" DWORD WINAPI OrxMappedDrives(void) {
  DriveMap &map = drive_map();
  std::lock_guard lock(map.mutex);
  DWORD bits = 0;
  for (size_t i = 0; i < map.folders.size(); ++i)
    if (map.folders[i] || map.noMedium[i])
      bits |= 1u << i;
  return bits;
}

extern "C" DWORD WINAPI GetLogicalDrives(void) {
  // The file tree itself stands as C:.
  return OrxMappedDrives() | (1u << 2);
}
