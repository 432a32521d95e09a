// LoadStringA: strings from the compiled resource file beside a module.
#include "path_resolve.h"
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

constexpr uint16_t kStringTable = 6;

using Table = std::map<UINT, std::string>;

// Bytes go through unsigned char first, or a byte of 0x80 and up could be sign-extended and spoil
// the higher bits. The caller must make sure that at + 4 bytes exist.
uint32_t le32(const std::string &b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t le16(const std::string &b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

// A type or name field: 0xFFFF and a number, or a NUL-ended UTF-16 name.
// Answers the number (0 for a name) and moves AT behind the field.
bool read_id(const std::string &b, size_t &at, size_t end, uint16_t &id) {
  if (at + 2 > end)
    return false;
  if (le16(b, at) == 0xFFFF) {
    if (at + 4 > end)
      return false;
    id = le16(b, at + 2);
    at += 4;
    return true;
  }
  // A name is only skipped here, so a caller cannot tell it from the number 0.
  id = 0;
  while (at + 2 <= end) {
    const uint16_t c = le16(b, at);
    at += 2;
    if (c == 0)
      return true;
  }
  return false;
}

// The strings of one block of 16 (block number BLOCK, counted from 1).
void add_block(Table &table, uint16_t block, const std::string &b, size_t at, size_t end) {
  for (UINT i = 0; i < 16 && at + 2 <= end; ++i) {
    const size_t count = le16(b, at);
    at += 2;
    // A string that runs past the block ends the block; the strings before it stay in the table.
    if (at + 2 * count > end)
      return;
    if (count != 0) {
      std::string text;
      text.reserve(count);
      for (size_t k = 0; k < count; ++k) {
        const uint16_t c = le16(b, at + 2 * k);
        // One unit becomes one byte: codes below 0x100 keep their value, others turn into '?'.
        text += c < 0x100 ? static_cast<char>(c) : '?';
      }
      // Block 7, slot 5 gives (7 - 1) * 16 + 5 = 101. A number met twice keeps the later text.
      table[(static_cast<UINT>(block) - 1) * 16 + i] = std::move(text);
    }
    at += 2 * count;
  }
}

bool parse_res(const std::string &bytes, Table &table) {
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const uint32_t data_size = le32(bytes, at);
    const uint32_t header_size = le32(bytes, at + 4);
    // The 8 bytes are the two size fields, so a smaller header is malformed. The check also makes
    // each round move forward.
    if (header_size < 8 || at + header_size + data_size > bytes.size())
      return false;
    size_t field = at + 8;
    const size_t header_end = at + header_size;
    uint16_t type = 0, name = 0;
    if (!read_id(bytes, field, header_end, type) || !read_id(bytes, field, header_end, name))
      return false;
    const size_t data = at + header_size;
    // Block numbers start at 1; block 0 would wrap around in the subtraction in add_block.
    if (type == kStringTable && name != 0)
      add_block(table, name, bytes, data, data + data_size);
    // Entries start on multiples of 4: data ending at 45 puts the next one at 48, data ending at
    // 44 leaves it at 44.
    at = (data + data_size + 3) & ~static_cast<size_t>(3);
  }
  return true;
}

// NAME.res for the module file PATH: the same folder and base name.
bool find_res(const std::string &module_path, std::string &found) {
  const size_t slash = module_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : module_path.substr(0, slash);
  std::string base = slash == std::string::npos ? module_path : module_path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // A leading dot belongs to the name and is not taken for an extension.
  if (dot != std::string::npos && dot != 0)
    base.resize(dot);
  const std::string wanted = base + ".res";
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return false;
  std::string best;
  while (const dirent *entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == wanted) {
      best = name;
      break;
    }
    // A name that differs only in case is a fallback; the search goes on because an exact match
    // still wins.
    if (best.empty() && win32::equal_nocase(name, wanted))
      best = name;
  }
  ::closedir(dir);
  if (best.empty())
    return false;
  found = folder + "/" + best;
  return true;
}

std::mutex tables_lock;
std::map<std::string, Table> &tables() {
  static std::map<std::string, Table> loaded;
  return loaded;
}

// The table of MODULE, read once per file; null when there is none.
const Table *table_of(HINSTANCE module) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path)
    return nullptr;
  std::string res;
  if (!find_res(path, res))
    return nullptr;
  std::lock_guard<std::mutex> hold(tables_lock);
  auto it = tables().find(res);
  // The pointer is used after the lock is released. That works because map nodes do not move and
  // no code here erases or changes a stored table.
  if (it != tables().end())
    return &it->second;
  std::ifstream in(res, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Table table;
  // A failed open sets the fail bit without the end-of-file bit. Nothing is stored then, so the
  // next call tries again.
  if (!in.good() && !in.eof())
    return nullptr;
  if (!parse_res(bytes, table))
    return nullptr;
  return &tables().emplace(res, std::move(table)).first->second;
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
  // SIZE counts the terminator: with size 5, "Welcome" is cut to "Welc" and 4 is returned.
  const size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(n);
}
