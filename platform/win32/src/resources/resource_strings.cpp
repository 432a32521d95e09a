// LoadStringA: strings from the compiled resource file beside a module.
#include "resources/resource_file.h"
#include "win32/library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Table = std::map<UINT, std::string>;

// The strings of one block of 16 (block number BLOCK, counted from 1).
void add_block(Table &table, uint16_t block, const std::string &b) {
  // The block is a run of length-prefixed strings: a 16-bit count of code units, then that many
  // units of two bytes each.
  size_t at = 0;
  const size_t end = b.size();
  for (UINT i = 0; i < 16 && at + 2 <= end; ++i) {
    const size_t count = win32::res::le16(b, at);
    at += 2;
    // A length that runs past the block ends the parse, and the strings stored before it stay in
    // the table.
    if (at + 2 * count > end)
      return;
    // An empty slot still uses up an id but gets no entry, so LoadStringA reports that id as not
    // found.
    if (count != 0) {
      std::string text;
      text.reserve(count);
      for (size_t k = 0; k < count; ++k) {
        const uint16_t c = win32::res::le16(b, at + 2 * k);
        text += c < 0x100 ? static_cast<char>(c) : '?';
      }
      // Block 3, slot 5 is id (3 - 1) * 16 + 5 = 37. Block 0 would wrap around, hence the filter
      // in table_of.
      table[(static_cast<UINT>(block) - 1) * 16 + i] = std::move(text);
    }
    at += 2 * count;
  }
}

std::mutex tables_lock;
std::map<const void *, Table> &tables() {
  static std::map<const void *, Table> built;
  return built;
}

// The string table of MODULE, built once per file; null when there is none.
const Table *table_of(HINSTANCE module) {
  const auto *entries = win32::res::entries_of(module);
  if (entries == nullptr)
    return nullptr;
  // Held over both search and build, so two threads cannot build one table twice. The returned
  // pointer outlives the lock because map nodes do not move and nothing here erases them.
  std::lock_guard<std::mutex> hold(tables_lock);
  auto it = tables().find(entries);
  if (it != tables().end())
    return &it->second;
  Table table;
  for (const auto &entry : *entries)
    if (entry.type == win32::res::kString && entry.id != 0)
      add_block(table, entry.id, entry.data);
  return &tables().emplace(entries, std::move(table)).first->second;
}

} // namespace

extern "C" int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  const Table *table = table_of(module);
  if (table == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  const auto it = table->find(id);
  if (it == table->end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // A longer string is cut and still counts as success: with size 5, eight characters give four
  // bytes, a terminator at buffer[4] and a result of 4.
  const size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(n);
}
