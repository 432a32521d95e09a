// The registry as folders and value files in the configuration folder.
//
// A value file holds one line per value, every field in hexadecimal:
//   <type> <name bytes> <data bytes>
// (an empty field is "-"), so names and data may hold any byte.
#include "files/path_resolve.h"
#include "registry_call_log.h"

#include "win32/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

// Keeps the registry on disk: a key is a folder, its subkeys are folders inside it, and its values
// are the lines of a file named "values". A handle is a number that one locked table maps to a
// folder, while predefined keys have fixed folders and never enter the table. Calls turn the
// handle into its folder first and then work on the disk, so processes that share the
// configuration folder see each other's changes. Value changes lock the folder, read the whole
// list, alter it and replace the file. Open, query and close calls are also reported to the call
// log while it records.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct OpenKeys {
  std::mutex lock;
  // Folder by handle. Opening one key twice gives two entries, each closed on its own.
  std::map<uintptr_t, std::string> folders;
  uintptr_t next = 0x10000;
};

OpenKeys &open_keys() {
  static OpenKeys keys;
  return keys;
}

// Null for any key that is not predefined; callers also use it to tell the two kinds apart.
const char *root_name(HKEY key) {
  if (key == HKEY_CLASSES_ROOT)
    return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER)
    return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE)
    return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS)
    return "HKEY_USERS";
  if (key == HKEY_PERFORMANCE_DATA)
    return "HKEY_PERFORMANCE_DATA";
  return nullptr;
}

// The folder of an open or predefined key; empty when the handle is unknown.
std::string folder_of(HKEY key) {
  // The folder of a predefined key may not exist yet; callers that write make it first.
  if (const char *root = root_name(key))
    return config_directory() + "/registry/" + root;
  OpenKeys &keys = open_keys();
  // The path is returned as a copy, so it stays valid when another thread closes the key after the
  // lock is gone.
  std::lock_guard guard(keys.lock);
  auto it = keys.folders.find(reinterpret_cast<uintptr_t>(key));
  return it == keys.folders.end() ? std::string() : it->second;
}

HKEY remember(const std::string &folder) {
  OpenKeys &keys = open_keys();
  std::lock_guard guard(keys.lock);
  const uintptr_t id = keys.next;
  // A number is not given out again after its key is closed, so a stale handle is unknown instead
  // of naming some other key.
  keys.next += 4;
  keys.folders.emplace(id, folder);
  return reinterpret_cast<HKEY>(id);
}

// Key names may hold '/', which a folder name cannot.
std::string encode_component(std::string_view name) {
  std::string out;
  for (char c : name) {
    // '%' is escaped as well, so different names stay different: "a/b" becomes "a%2Fb", and a key
    // really named "a%2Fb" becomes "a%252Fb".
    if (c == '/' || c == '%') {
      // Room for '%', two digits and the NUL.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X",
                    static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> split_key_path(std::string_view sub_key) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= sub_key.size()) {
    size_t next = sub_key.find('\\', pos);
    if (next == std::string_view::npos)
      next = sub_key.size();
    // Empty parts are dropped, so leading, trailing and doubled backslashes do not matter.
    if (next > pos)
      parts.push_back(encode_component(sub_key.substr(pos, next - pos)));
    pos = next + 1;
  }
  return parts;
}

// Makes FOLDER and the folders above it.
void make_folders(const std::string &folder) {
  // Starts behind the leading '/': "/a/b" makes "/a" and then "/a/b". The result of mkdir is not
  // looked at, since most folders usually exist already; a failure shows when the folder is used.
  size_t pos = 1;
  while (pos <= folder.size()) {
    size_t next = folder.find('/', pos);
    if (next == std::string::npos)
      next = folder.size();
    ::mkdir(folder.substr(0, next).c_str(), 0777);
    pos = next + 1;
  }
}

bool is_directory(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the entry itself, so a link counts even when its target is gone.
bool present(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The folder of SUB_KEY below BASE, matching names without regard to case: each name is
// looked for in the folder found before it, and below a folder that is missing the names
// are taken as they are (nothing there exists in any spelling). BASE is spelt as it is on
// disk already: a root key's folder as this layer makes it, an open key's as it was found.
std::string child_folder(const std::string &base, std::string_view sub_key) {
  std::string folder = base;
  bool found = present(folder);
  for (const auto &part : split_key_path(sub_key)) {
    std::string next = folder + "/" + part;
    // The exact spelling is tried first, and the folder is listed only when that fails.
    if (found && !present(next)) {
      found = false;
      const std::vector<std::string> entries = folder_entries(folder);
      if (const std::string *match = first_equal_nocase(entries, part)) {
        next = folder + "/" + *match;
        found = true;
      }
    }
    folder = std::move(next);
  }
  return folder;
}

std::string hex(std::string_view bytes) {
  if (bytes.empty())
    return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // unsigned char keeps both digit indexes within 0 to 15 for bytes above 127: 0xE9 gives "e9".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The value of a hexadecimal digit, -1 for another character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Undoes hex. On false, bytes may already hold the part decoded before the bad digit, so callers
// must drop it.
bool unhex(const std::string &text, std::string &bytes) {
  bytes.clear();
  if (text == "-")
    return true;
  if (text.size() % 2 != 0)
    return false;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes += static_cast<char>(high << 4 | low);
  }
  return true;
}

// The bytes of the file PATH; empty when it cannot be read.
std::string file_text(const std::string &path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    // Zero is the end of the file; an error also ends the loop and leaves what was read so far.
    if (got <= 0)
      break;
    text.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

// The first COUNT words of LINE, split at white space; fewer when the line has fewer.
size_t line_words(std::string_view line, std::string *words, size_t count) {
  // Space and the characters from tab to carriage return, so a '\r' at the end of a line does not
  // stick to the last word.
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t n = 0, at = 0;
  while (n < count) {
    while (at < line.size() && blank(line[at]))
      ++at;
    if (at == line.size())
      break;
    const size_t start = at;
    while (at < line.size() && !blank(line[at]))
      ++at;
    words[n++] = std::string(line.substr(start, at - start));
  }
  return n;
}

std::vector<Value> read_values(const std::string &folder) {
  std::vector<Value> values;
  const std::string text = file_text(folder + "/values");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    // A view into text, which therefore has to stay unchanged throughout the loop.
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    std::string fields[3]; // type, name, data
    Value value;
    // For "1 6e 6162" the type is 1, the name "n" and the data "ab". Words after the third are
    // ignored.
    if (line_words(line, fields, 3) != 3 || !unhex(fields[1], value.name) ||
        !unhex(fields[2], value.data))
      continue; // a damaged line is skipped, the others still count
    value.type = static_cast<DWORD>(std::strtoul(fields[0].c_str(), nullptr, 16));
    values.push_back(std::move(value));
  }
  return values;
}

// Writes the values aside and renames the file over the old one.
LONG write_values(const std::string &folder, const std::vector<Value> &values) {
  // The process id and the address of the list make the name differ between processes and between
  // threads that write at the same time.
  const std::string temp = folder + "/values.tmp." +
                           std::to_string(::getpid()) + "." +
                           std::to_string(reinterpret_cast<uintptr_t>(&values));
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::trunc);
    for (const auto &value : values) {
      char type[16];
      std::snprintf(type, sizeof type, "%x", value.type);
      out << type << ' ' << hex(value.name) << ' ' << hex(value.data) << '\n';
    }
    // Buffered output can fail as late as the flush, so the stream is tested after it and the old
    // file stays when the disk is full.
    out.flush();
    if (!out) {
      ::unlink(temp.c_str());
      return ERROR_CANTWRITE;
    }
  }
  // The rename swaps the file in one step, so queries can read without taking the folder lock.
  if (::rename(temp.c_str(), (folder + "/values").c_str()) != 0) {
    ::unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

// Holds an exclusive lock on a key's folder for a read-modify-write.
class FolderLock {
public:
  // Locks the folder because write_values replaces the "values" file, and a lock on that file
  // would go with the old one.
  explicit FolderLock(const std::string &folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0)
      ::close(fd_); // releases the lock
  }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;
  bool held() const { return fd_ >= 0; }

private:
  int fd_;
};

// The first value with that name in any case, or end. The iterator allows changes in place and is
// invalid once the list grows.
std::vector<Value>::iterator find_value(std::vector<Value> &values,
                                        std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it)
    if (equal_nocase(it->name, name))
      return it;
  return values.end();
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD,
                                REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                                LPDWORD disposition) {
  if (result == nullptr)
    return ERROR_INVALID_PARAMETER;
  const std::string base = folder_of(key);
  if (base.empty())
    return ERROR_INVALID_HANDLE;
  // Makes a predefined key's folder on first use.
  make_folders(base);
  std::string folder = base;
  bool created = false;
  for (const auto &part : split_key_path(sub_key ? sub_key : "")) {
    // Looked up level by level, after the level above has been made, so an existing key is found
    // in its own spelling.
    folder = resolve_case(folder + "/" + part);
    // mkdir itself tells whether the key is new, with no gap between a test and the creation. For
    // "A\B" with only A present it fails with EEXIST on A and succeeds on B, so the call reports a
    // new key.
    if (::mkdir(folder.c_str(), 0777) == 0)
      created = true;
    else if (errno != EEXIST || !is_directory(folder))
      return ERROR_CANTWRITE;
  }
  *result = remember(folder);
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

namespace {

LONG open_key(HKEY key, LPCSTR sub_key, PHKEY result) {
  if (result == nullptr)
    return ERROR_INVALID_PARAMETER;
  const std::string base = folder_of(key);
  if (base.empty())
    return ERROR_INVALID_HANDLE;
  const std::string folder = child_folder(base, sub_key ? sub_key : "");
  // A predefined key opens even before its folder exists; any other key must be there. On failure
  // the result is set to null.
  if (!is_directory(folder) && !(root_name(key) != nullptr && folder == base)) {
    *result = nullptr;
    return ERROR_FILE_NOT_FOUND;
  }
  *result = remember(folder);
  return ERROR_SUCCESS;
}

LONG close_key(HKEY key) {
  // Predefined keys are not in the table, so closing one succeeds and changes nothing.
  if (root_name(key) != nullptr)
    return ERROR_SUCCESS;
  OpenKeys &keys = open_keys();
  std::lock_guard guard(keys.lock);
  // erase answers how many entries went, so closing a handle a second time is an invalid handle.
  return keys.folders.erase(reinterpret_cast<uintptr_t>(key))
             ? ERROR_SUCCESS
             : ERROR_INVALID_HANDLE;
}

} // namespace

extern "C" LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type,
                               const BYTE *data, DWORD size) {
  const std::string folder = folder_of(key);
  if (folder.empty())
    return ERROR_INVALID_HANDLE;
  if (data == nullptr && size != 0)
    return ERROR_NOACCESS;
  // Only predefined keys get their folder made here. For another key a missing folder means that
  // it was deleted while the handle stayed open.
  if (root_name(key) != nullptr)
    make_folders(folder);
  if (!is_directory(folder))
    return ERROR_KEY_DELETED;
  // Taken before the values are read; otherwise two writers could start from the same list and the
  // later one would drop the other's value.
  FolderLock lock(folder);
  if (!lock.held())
    return ERROR_CANTWRITE;
  std::vector<Value> values = read_values(folder);
  const std::string value_name = name ? name : "";
  // An existing value keeps its stored spelling and its place in the file; only type and data are
  // replaced. A null name stands for the empty name.
  auto it = find_value(values, value_name);
  if (it == values.end()) {
    values.push_back(Value{value_name, type, {}});
    // push_back may move the list, so the iterator is taken anew.
    it = values.end() - 1;
  }
  it->type = type;
  it->data.assign(reinterpret_cast<const char *>(data), size);
  return write_values(folder, values);
}

namespace {

LONG query_value(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data,
                 LPDWORD size) {
  const std::string folder = folder_of(key);
  if (folder.empty())
    return ERROR_INVALID_HANDLE;
  if (data != nullptr && size == nullptr)
    return ERROR_INVALID_PARAMETER;
  std::vector<Value> values = read_values(folder);
  auto it = find_value(values, name ? name : "");
  if (it == values.end())
    return ERROR_FILE_NOT_FOUND;
  // The type is filled in before the size checks, so the caller gets it even with ERROR_MORE_DATA.
  if (type != nullptr)
    *type = it->type;
  const auto needed = static_cast<DWORD>(it->data.size());
  if (size == nullptr)
    return ERROR_SUCCESS;
  // Without a buffer the call only reports the size needed.
  if (data == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // Nothing is copied in part: a value of 4 bytes with *size 2 leaves data alone, sets *size to 4
  // and answers ERROR_MORE_DATA.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, it->data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

// A key's path below the registry folder, as the call log shows it.
std::string logged_path(HKEY key) {
  const std::string folder = folder_of(key);
  const std::string top = config_directory() + "/registry/";
  // Cuts the common front, leaving for example "HKEY_CURRENT_USER/A". An unknown handle gives an
  // empty path.
  return folder.compare(0, top.size(), top) == 0 ? folder.substr(top.size())
                                                  : folder;
}

} // namespace

extern "C" LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM,
                              PHKEY result) {
  const LONG answer = open_key(key, sub_key, result);
  if (registry_log::recording())
    registry_log::record(
        {"RegOpenKeyExA", logged_path(key), sub_key ? sub_key : "", {}, answer});
  return answer;
}

extern "C" LONG RegCloseKey(HKEY key) {
  // Read before the close, because close_key removes the handle and the path could no longer be
  // found.
  const std::string path =
      registry_log::recording() ? logged_path(key) : std::string();
  const LONG answer = close_key(key);
  if (registry_log::recording())
    registry_log::record({"RegCloseKey", path, "", {}, answer});
  return answer;
}

extern "C" LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type,
                                 LPBYTE data, LPDWORD size) {
  // The buffer size the caller passed in, saved because query_value overwrites *size. It stays
  // empty for a call that only asks for the size.
  std::optional<DWORD> given;
  if (data != nullptr && size != nullptr)
    given = *size;
  const LONG answer = query_value(key, name, type, data, size);
  if (registry_log::recording())
    registry_log::record({"RegQueryValueExA", logged_path(key),
                          name ? name : "", given, answer});
  return answer;
}

extern "C" LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  const std::string folder = folder_of(key);
  if (folder.empty())
    return ERROR_INVALID_HANDLE;
  if (!is_directory(folder))
    return ERROR_FILE_NOT_FOUND;
  FolderLock lock(folder);
  std::vector<Value> values = read_values(folder);
  auto it = find_value(values, name ? name : "");
  if (it == values.end())
    return ERROR_FILE_NOT_FOUND;
  // Removing the last value leaves an empty "values" file, and the key itself remains.
  values.erase(it);
  return write_values(folder, values);
}

extern "C" LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  const std::string base = folder_of(key);
  if (base.empty())
    return ERROR_INVALID_HANDLE;
  // A key cannot be deleted through its own handle; a subkey has to be named.
  if (sub_key == nullptr || *sub_key == '\0')
    return ERROR_ACCESS_DENIED;
  const std::string folder = child_folder(base, sub_key);
  if (!is_directory(folder))
    return ERROR_FILE_NOT_FOUND;
  {
    FolderLock lock(folder);
    struct stat st {};
    std::vector<std::string> others;
    if (DIR *d = ::opendir(folder.c_str())) {
      while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != "values")
          others.push_back(name);
      }
      ::closedir(d);
    }
    // Every entry is tested before the first one is removed, so a key with subkeys is refused with
    // its values intact.
    for (const auto &name : others)
      if (::stat((folder + "/" + name).c_str(), &st) == 0 &&
          S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    for (const auto &name : others)
      ::unlink((folder + "/" + name).c_str()); // left-over temporary files
    ::unlink((folder + "/values").c_str());
  }
  // rmdir removes only an empty folder, so a subkey made in the meantime makes the call fail
  // instead of being lost.
  if (::rmdir(folder.c_str()) != 0)
    return ERROR_ACCESS_DENIED;
  // Handles still open on the key stay in the table until closed; setting a value through one then
  // answers ERROR_KEY_DELETED.
  return ERROR_SUCCESS;
}
