/*
 * Finds and reads the binary option file and turns it into the sort's memory sizes T1 and T2 and
 * its default temporary folder. GetProfileParms drives the work: it calls readOptionFile, which
 * gets its open file from findOptionFile and fills a record. A file that is not found is no error
 * and leads to built-in values, while any other failure ends with message 233. Folders already
 * present in the specification take precedence over the file's.
 */
#include "engine.h"

#include "workfolder.hpp"

#include <windows.h>

#include <cstdio>
#include <sys/stat.h>

namespace vlqn {
namespace {

constexpr const char *kRegistryKey = "Software\\ORX\\Velquin\\1.2.0";

struct OptionRecord {
  int16_t major = 0, minor = 0;
  int32_t level = 0;
  uint32_t memory = 0;
  uint16_t first = 0, second = 0;
  std::string text1, text2;
};

// Reads an unsigned little-endian number of at most 4 bytes, starting with the last byte: 34 12
// (hex) gives 0x1234.
uint32_t le(const unsigned char *p, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = (v << 8) | p[k];
  return v;
}

} // namespace

// Opens the option file: the registry's INIPATH first (a stale value is removed), then
// "vlqnsort.ini" beside the library. Null when none opens.
FILE *findOptionFile(const char *mode) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &key) == 0) {
    char path[MAX_PATH] = {};
    // One byte is held back because a registry string may come without its terminator; the zeroed
    // array then still ends the path.
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    LONG rc =
        RegQueryValueExA(key, "INIPATH", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(key);
    if (rc == 0 && path[0] != '\0') {
      FILE *file = std::fopen(path, mode);
      if (file != nullptr)
        return file;
      struct stat st;
      // Only a path that does not exist is removed from the registry. A file that is there but
      // cannot be opened keeps its value, and the search goes on beside the library.
      if (::stat(path, &st) != 0 && errno == ENOENT) {
        HKEY writable = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_ALL_ACCESS, &writable) == 0) {
          RegDeleteValueA(writable, "INIPATH");
          RegCloseKey(writable);
        }
      }
    }
  }
  // The module "vlqnsort.dll" is this library's: the one that holds this code (the program
  // itself where it carries the library), already loaded, not looked for by its name.
  HMODULE module = nullptr;
  // The reference count is left unchanged, so the handle must not be freed.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&findOptionFile), &module))
    return nullptr;
  char name[4096] = {};
  DWORD length = GetModuleFileNameA(module, name, sizeof name);
  // A length equal to the buffer size means that the name was cut, so it is not used.
  if (length == 0 || length >= sizeof name)
    return nullptr;
  std::string path = name;
  auto slash = path.find_last_of("/\\");
  // The slash is kept for the file name that follows; a name without one leaves the path relative
  // to the current folder.
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  path += "vlqnsort.ini";
  return std::fopen(path.c_str(), mode);
}

// Reads the option file; result bits: 1 not found, 2 invalid, 4 a text did not fit.
int readOptionFile(OptionRecord &record, size_t capacity1) {
  FILE *file = findOptionFile("rb");
  if (file == nullptr)
    return 1;
  unsigned char header[36];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) {
    std::fclose(file);
    return 2;
  }
  int16_t major = static_cast<int16_t>(le(header, 2));
  int16_t minor = static_cast<int16_t>(le(header + 2, 2));
  int16_t level = static_cast<int16_t>(le(header + 4, 2));
  uint32_t length1 = le(header + 20, 2);
  uint32_t length2 = le(header + 28, 2);
  // Major 0 needs a minor that is not negative, and 0.0 also needs a level above 0. The cap of 260
  // on both lengths bounds the allocations below.
  bool invalid = major > 1 || major < 0 || (major == 0 && minor < 0) ||
                 (major == 0 && minor == 0 && level <= 0) || length1 > 260 || length2 > 260;
  if (invalid) {
    std::fclose(file);
    return 2;
  }
  std::string text1(length1, '\0'), text2(length2, '\0');
  size_t got1 = std::fread(text1.data(), 1, length1, file);
  size_t got2 = std::fread(text2.data(), 1, length2, file);
  bool short_file = got1 != length1 || got2 != length2 || std::ferror(file);
  std::fclose(file);
  if (short_file)
    return 2;
  // The record is filled only from here on, after every read has succeeded, so results 1 and 2
  // leave it as it was.
  record.major = major;
  record.minor = minor;
  record.level = static_cast<int32_t>(le(header + 4, 4));
  record.memory = le(header + 8, 4);
  record.first = static_cast<uint16_t>(le(header + 12, 2));
  record.second = static_cast<uint16_t>(le(header + 14, 2));
  // The capacity counts a terminator: with 260, a text of 259 characters fits and one of 260 gives
  // 4.
  if (length1 + 1 > capacity1) {
    record.text1.clear();
    record.text2 = text2;
    return 4;
  }
  record.text1 = text1;
  record.text2 = text2;
  return 0;
}

int GetProfileParms(SortContext &context) {
  traceEnter("GetProfileParms");
  OptionRecord record;
  int rc = readOptionFile(record, 260);
  SortWorkArea &work = context.work;
  std::string directory;
  if (rc == 1) {
    work.T2 = 4194304;
    // The system's temporary folder rather than the current one, which the user may not be
    // able to write.
    directory = orx::temporary_folder();
  } else if (rc != 0) {
    issueMessage(233, "The Velquin option file is invalid or has been corrupted");
    traceReturn();
    return 233;
  } else {
    work.T2 = record.memory;
    directory = record.text1;
    work.option_version[0] = static_cast<uint16_t>(record.major);
    work.option_version[1] = static_cast<uint16_t>(record.minor);
    work.option_version[2] = static_cast<uint16_t>(record.level);
  }
  // T1 is a twentieth of T2 with a floor: 4194304 gives 209715, while 1000000 gives 50000 and is
  // raised to 65535.
  work.T1 = work.T2 / 20;
  if (work.T1 < 65536)
    work.T1 = 65535;
  // After this tdirs has at least one entry, which the trace below relies on when it reads
  // tdirs[0].
  if (context.spec.tdirs.empty())
    context.spec.tdirs.push_back(directory);
  if (context.spec.trace) {
    char line[512];
    traceWrite("Velquin version: 1.2.0\r\n");
    traceWrite("\r\nOption file parameters:\r\n");
    // When no option file was found, option_version still holds what it had before this call.
    std::snprintf(line, sizeof line, "   Velquin Version: %d.%d.%d\r\n", work.option_version[0],
                  work.option_version[1], work.option_version[2]);
    traceWrite(line);
    std::snprintf(line, sizeof line, "   T1=%u\r\n", work.T1);
    traceWrite(line);
    std::snprintf(line, sizeof line, "   T2=%u\r\n", work.T2);
    traceWrite(line);
    std::snprintf(line, sizeof line, "   tdir=<%s>\r\n\r\n", context.spec.tdirs[0].c_str());
    traceWrite(line);
  }
  traceReturn();
  return 0;
}

} // namespace vlqn
