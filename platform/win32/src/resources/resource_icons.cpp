// Icons of a module's resource file, loaded by name and shared.
#include "resources/resource_file.h"

#include "windows.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Loads icons and hands out the address of a cached Icon as the handle. LoadIconA finds the icon
// group in the module's resources, lets pick_member choose one image, measures it with image_size
// and stores a copy; system icons get an entry without an image. OrxGetIconSize and icon_image
// search the cache for the handle instead of following it, so an unknown value is refused without
// being read. The cache is shared by all threads under its mutex, and nothing here removes an
// icon.
struct Icon {
  int width = 0;
  int height = 0;
  std::string image; // the image as stored: a device-independent bitmap or PNG
  int system = 0;    // IDI_ number of a system icon (no image)
};

// The key is the address of the group entry and the member number, which relies on resource
// entries staying in place. System icons use a null address and their own number.
struct IconCache {
  std::mutex mutex;
  std::map<std::pair<const void *, uint16_t>, std::unique_ptr<Icon>> icons;
};

IconCache &cache() {
  static IconCache c;
  return c;
}

// PNG stores numbers with the high byte first, unlike the resource file: 00 00 01 00 is 256.
uint32_t be32(const std::string &b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The width and height of an icon image: PNG, or a bitmap of doubled height
// (colour over mask).
bool image_size(const std::string &image, int &width, int &height) {
  // 24 bytes cover the 8-byte signature, the length and type of the first chunk, and its width and
  // height at 16 and 20.
  if (image.size() >= 24 && image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    width = static_cast<int>(be32(image, 16));
    height = static_cast<int>(be32(image, 20));
    return true;
  }
  if (image.size() < 40 || win32::res::le32(image, 0) < 40)
    return false;
  width = static_cast<int>(win32::res::le32(image, 4));
  // A stored height of 64 means 32 rows of colour and 32 of mask, so the icon is 32 high.
  height = static_cast<int>(win32::res::le32(image, 8)) / 2;
  return width > 0 && height > 0;
}

// The group member nearest 32 pixels wide (0 stands for 256); 0 when none.
uint16_t pick_member(const std::string &group) {
  if (group.size() < 6)
    return 0;
  const size_t count = win32::res::le16(group, 4);
  uint16_t best = 0;
  int best_distance = 0;
  // A group is a 6-byte header and 14 bytes per member. With a count of 3 but only 34 bytes, the
  // loop stops after two members.
  for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
    const size_t at = 6 + 14 * i;
    const int width = static_cast<unsigned char>(group[at]) == 0 ? 256 : group[at];
    const int distance = width > 32 ? width - 32 : 32 - width;
    // On a tie the earlier member stays: 16 and 48 are both 16 away from 32.
    if (best == 0 || distance < best_distance) {
      best = win32::res::le16(group, at + 12);
      best_distance = distance;
    }
  }
  return best;
}

// The system icons of LoadIconA(NULL, IDI_...): drawn by the drawing
// library, one shared handle each.
constexpr uintptr_t kFirstSystemIcon = 32512, kLastSystemIcon = 32516;

HICON system_icon(uintptr_t number) {
  IconCache &c = cache();
  std::lock_guard lock(c.mutex);
  // Asking again for the same number finds the filled slot and returns the same handle.
  auto &slot = c.icons[{nullptr, static_cast<uint16_t>(number)}];
  if (!slot) {
    slot = std::make_unique<Icon>();
    slot->width = slot->height = 32;
    slot->system = static_cast<int>(number);
  }
  return reinterpret_cast<HICON>(slot.get());
}

} // namespace

extern "C" HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name) {
  const uintptr_t number = reinterpret_cast<uintptr_t>(name);
  if (module == nullptr && number >= kFirstSystemIcon && number <= kLastSystemIcon)
    return system_icon(number);
  const auto *group = win32::res::find(module, win32::res::kGroupIcon, name);
  if (!group)
    return nullptr;
  const uint16_t member = pick_member(group->data);
  const auto *image =
      member == 0 ? nullptr : win32::res::find(module, win32::res::kIcon, MAKEINTRESOURCEA(member));
  auto icon = std::make_unique<Icon>();
  // Checked before the cache is touched, so a failed load leaves no empty slot behind.
  if (!image || !image_size(image->data, icon->width, icon->height)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  icon->image = image->data;
  IconCache &c = cache();
  std::lock_guard lock(c.mutex);
  auto &slot = c.icons[{group, member}];
  // If the icon was loaded before, the new copy is dropped and the first handle is returned again.
  if (!slot)
    slot = std::move(icon);
  return reinterpret_cast<HICON>(slot.get());
}

extern "C" BOOL WINAPI OrxGetIconSize(HICON handle, int *width, int *height) {
  IconCache &c = cache();
  std::lock_guard lock(c.mutex);
  for (const auto &[key, icon] : c.icons) {
    if (reinterpret_cast<HICON>(icon.get()) != handle)
      continue;
    // Either pointer may be null when the caller wants only one of the sizes.
    if (width)
      *width = icon->width;
    if (height)
      *height = icon->height;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// Copies the icon out under the lock. For a system icon IMAGE comes back empty and SYSTEM holds
// its number; for an unknown handle the outputs stay as they were and the last error is not set.
bool win32::res::icon_image(HICON handle, std::string &image, int &width, int &height,
                            int &system) {
  IconCache &c = cache();
  std::lock_guard lock(c.mutex);
  for (const auto &[key, icon] : c.icons) {
    if (reinterpret_cast<HICON>(icon.get()) != handle)
      continue;
    image = icon->image;
    width = icon->width;
    height = icon->height;
    system = icon->system;
    return true;
  }
  return false;
}
