// Reading compiled resource files: a sequence of entries, each a header
// (sizes, type, name, flags) and its data, aligned to 4 bytes.
#include "resources/resource_file.h"

#include "files/path_resolve.h"
#include "win32/library.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace win32::res {

namespace {

// A type or name field: 0xFFFF and a number, or a NUL-ended UTF-16 name.
bool read_id(const std::string &b, size_t &at, size_t end, uint16_t &id, std::string &name) {
  // END is the end of the header, so a damaged field cannot run on into the entry's data.
  if (at + 2 > end)
    return false;
  if (le16(b, at) == 0xFFFF) {
    if (at + 4 > end)
      return false;
    id = le16(b, at + 2);
    at += 4;
    return true;
  }
  id = 0;
  name.clear();
  while (at + 2 <= end) {
    const uint16_t c = le16(b, at);
    at += 2;
    if (c == 0)
      return true;
    // Names are stored in upper case because find compares them with an upper-case copy of the
    // wanted name. Units outside ASCII become '?'.
    name += c < 0x80 ? static_cast<char>(std::toupper(c)) : '?';
  }
  return false;
}

// Splits the file into entries, each with its own copy of the data. False means a size or field
// does not fit; entries read so far are then left in ENTRIES, and the caller drops them.
bool parse(const std::string &bytes, std::vector<Entry> &entries) {
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const uint32_t data_size = le32(bytes, at);
    const uint32_t header_size = le32(bytes, at + 4);
    // The order matters: only when the header is known to fit can the remaining size be reduced by
    // it without wrapping below zero.
    if (header_size < 8 || header_size > bytes.size() - at ||
        data_size > bytes.size() - at - header_size)
      return false;
    size_t field = at + 8;
    const size_t header_end = at + header_size;
    Entry entry;
    std::string type_name;
    if (!read_id(bytes, field, header_end, entry.type, type_name) ||
        !read_id(bytes, field, header_end, entry.id, entry.name))
      return false;
    const size_t data = at + header_size;
    entry.data = bytes.substr(data, data_size);
    // The first entry of a file is an empty marker of type 0.
    if (entry.type != 0 || !type_name.empty())
      entries.push_back(std::move(entry));
    // Rounds up to the next multiple of 4, so data ending at 45 is followed by an entry at 48.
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
    // Directory order is not defined, so the first name differing only in case is just kept in
    // reserve until an exact match turns up or the folder ends.
    if (best.empty() && win32::equal_nocase(name, wanted))
      best = name;
  }
  ::closedir(dir);
  if (best.empty())
    return false;
  found = folder + "/" + best;
  return true;
}

std::mutex files_lock;
std::map<std::string, std::unique_ptr<std::vector<Entry>>> &files() {
  static std::map<std::string, std::unique_ptr<std::vector<Entry>>> loaded;
  return loaded;
}

} // namespace

// Works in two cached steps: module path to .res path in FOUND, then .res path to entries in
// files(). The returned vector is not changed after it is stored, so pointers to its entries stay
// valid after the lock is released.
const std::vector<Entry> *entries_of(HINSTANCE module) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The file found for a module is kept: a program asks for thousands of texts.
  static std::map<std::string, std::string> found;
  std::string res;
  {
    std::lock_guard<std::mutex> hold(files_lock);
    auto known = found.find(path);
    if (known != found.end())
      res = known->second;
  }
  if (res.empty()) {
    // The folder is searched without the lock. Two threads may both do it, and emplace then keeps
    // the first result. A failed search is not remembered.
    if (!find_res(path, res)) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    // This lock must end with the block, since the same mutex is locked again right after it and
    // cannot be taken twice by one thread.
    std::lock_guard<std::mutex> hold(files_lock);
    found.emplace(path, res);
  }
  std::lock_guard<std::mutex> hold(files_lock);
  auto it = files().find(res);
  if (it != files().end())
    return it->second.get();
  std::ifstream in(res, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto entries = std::make_unique<std::vector<Entry>>();
  if ((!in.good() && !in.eof()) || !parse(bytes, *entries)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return files().emplace(res, std::move(entries)).first->second.get();
}

// A value of NAME below 0x10000 is a resource number, not a pointer, and must not be read as text.
const Entry *find(HINSTANCE module, uint16_t type, const char *name) {
  const std::vector<Entry> *entries = entries_of(module);
  if (entries == nullptr)
    return nullptr;
  const auto number = reinterpret_cast<uintptr_t>(name);
  std::string wanted;
  if (number >= 0x10000 && name != nullptr) {
    // "#101" is another way to write number 101, so the search starts over with that number.
    if (name[0] == '#')
      return find(module, type,
                  reinterpret_cast<const char *>(std::strtoul(name + 1, nullptr, 10)));
    for (const char *p = name; *p; ++p)
      wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  for (const Entry &entry : *entries) {
    if (entry.type != type)
      continue;
    // An entry with a name has id 0, so the name must be empty before the id counts. The first
    // match in file order wins.
    if (number < 0x10000 ? (entry.name.empty() && entry.id == number)
                         : (!entry.name.empty() && entry.name == wanted))
      return &entry;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

} // namespace win32::res
