/*
 * Loads the performance counter titles from the registry into one text block and maps each title
 * index to its name inside that block. The read goes in a fixed order: the last index first, since
 * indexing filters by it, then the raw text, then the index built over it. A lookup scans the
 * finished map, so it finds nothing until a read has succeeded.
 */
#include "counter_titles.hpp"

#include "win32/debug.h"
#include "win32/registry.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char *kPerflibKey = "software\\microsoft\\windows nt\\currentversion\\perflib";
constexpr const char *kEnglishTitlesKey =
    "software\\microsoft\\windows nt\\currentversion\\perflib\\009";

// Closes a key it was given when it goes.
class Open_Key {
public:
  Open_Key() = default;
  Open_Key(const Open_Key &) = delete;
  Open_Key &operator=(const Open_Key &) = delete;
  ~Open_Key() {
    if (key_ != nullptr)
      RegCloseKey(key_);
  }
  PHKEY out() { return &key_; }
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
};

// Accepts a value of exactly four bytes, assembled low byte first; on failure the output is left
// untouched.
bool read_u32(HKEY key, const char *name, uint32_t &value) {
  uint8_t bytes[4] = {};
  DWORD size = sizeof bytes;
  if (RegQueryValueExA(key, name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS ||
      size != sizeof bytes)
    return false;
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

} // namespace

bool Counter_Titles::read(HKEY machine_key, HKEY performance_key) {
  text_.clear();
  names_.clear();
  Open_Key perflib;
  if (RegOpenKeyExA(machine_key, kPerflibKey, 0, KEY_READ, perflib.out()) != ERROR_SUCCESS)
    return false;
  if (!read_u32(perflib.get(), "Last Counter", last_index_))
    return false;
  DWORD version_size = 0;
  // Asks only whether the value exists, passing no buffer; its presence decides which key and
  // value name hold the text.
  const bool has_version = RegQueryValueExA(perflib.get(), "Version", nullptr, nullptr, nullptr,
                                            &version_size) == ERROR_SUCCESS;
  if (has_version)
    return read_text(performance_key, "Counter 009");
  Open_Key english;
  if (RegOpenKeyExA(machine_key, kEnglishTitlesKey, 0, KEY_READ, english.out()) != ERROR_SUCCESS)
    return false;
  return read_text(english.get(), "Counters");
}

bool Counter_Titles::read_text(HKEY key, const char *value) {
  DWORD size = 0;
  if (RegQueryValueExA(key, value, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return false;
  try {
    text_.assign(size, '\0');
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE *>(text_.data()),
                       &size) != ERROR_SUCCESS) {
    text_.clear();
    return false;
  }
  // The second query may report fewer bytes than the first. The size must be settled before
  // indexing, because names_ points into this buffer and resizing it later could leave those
  // pointers dangling.
  text_.resize(size);
  index_text();
  return true;
}

// Pairs of NUL-terminated strings, number then name, up to an empty string
// or the end of the text.
void Counter_Titles::index_text() {
  // With a last index of 10, "4\0Memory\0\0" gives names_[4] = "Memory" and stops at the empty
  // string. A name lacking its NUL is dropped, since lookups treat names as C strings.
  const char *const end = text_.data() + text_.size();
  const char *at = text_.data();
  while (at < end && *at != '\0') {
    const char *number_end = static_cast<const char *>(std::memchr(at, '\0', end - at));
    if (number_end == nullptr || number_end + 1 >= end)
      return;
    const char *name = number_end + 1;
    const char *name_end = static_cast<const char *>(std::memchr(name, '\0', end - name));
    if (name_end == nullptr)
      return;
    const long number = std::atol(at);
    if (number >= 0 && static_cast<unsigned long>(number) <= last_index_)
      names_[static_cast<uint32_t>(number)] = name;
    at = name_end + 1;
  }
}

long Counter_Titles::index_of(const char *name) const {
  // The map iterates in ascending index order, so the first match is the lowest.
  for (const auto &[index, title] : names_)
    if (lstrcmpiA(title, name) == 0)
      return static_cast<long>(index);
  return -1;
}
