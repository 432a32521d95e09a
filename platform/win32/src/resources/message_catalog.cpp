// Message files ("NAME.msg"), parsed once per change of the file.
#include "message_catalog.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace win32 {
namespace {

// Looks up numbered texts in a message file and keeps the parsed file in memory. catalog_message
// compares the file's size and modification time with those in its Catalog, has parse_catalog read
// the file again when either differs, and then searches the map. One lock covers the check, the
// parsing and the lookup, and callers get a copy of the text, so a later reload cannot pull it
// away from them.
struct Catalog {
  timespec modified{};
  off_t size = -1;
  std::map<DWORD, std::string> texts;
};

std::map<DWORD, std::string> parse_catalog(const std::string &path) {
  std::map<DWORD, std::string> texts;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string *current = nullptr;
  while (std::getline(in, line)) {
    // The file is read in binary, so the CR of a CR LF line end is still there.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#')
      continue;
    // An indented line continues the message above: "5 Hello" and then "  World" give
    // "Hello\r\nWorld". Blank and comment lines in between do not end the message.
    if (line[0] == ' ' || line[0] == '\t') {
      if (current != nullptr) {
        const size_t start = line.find_first_not_of(" \t");
        *current += "\r\n";
        if (start != std::string::npos)
          *current += line.substr(start);
      }
      continue;
    }
    char *end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so "010" is message 8.
    const unsigned long number = std::strtoul(line.c_str(), &end, 0);
    if (end == line.c_str() || (*end != '\0' && *end != ' ' && *end != '\t') ||
        number > 0xFFFFFFFFul) {
      current = nullptr; // not a message line: ignored, with its continuations
      continue;
    }
    // Only one separator is skipped; further blanks belong to the text.
    std::string text = *end == '\0' ? std::string() : std::string(end + 1);
    auto [it, inserted] =
        texts.emplace(static_cast<DWORD>(number), std::move(text));
    current = inserted ? &it->second : nullptr; // the first definition counts
  }
  return texts;
}

} // namespace

std::optional<std::string> catalog_message(const std::string &path,
                                           DWORD number) {
  static std::mutex lock;
  static std::map<std::string, Catalog> catalogs;
  struct stat st {};
  // The file is examined before it is parsed. If it changes in between, the older stamp is stored
  // and the next call sees a difference.
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  std::lock_guard guard(lock);
  Catalog &catalog = catalogs[path];
  // A new Catalog has size -1, which no file has, so even an empty file is parsed on first use.
  if (catalog.size != st.st_size ||
      catalog.modified.tv_sec != st.st_mtim.tv_sec ||
      catalog.modified.tv_nsec != st.st_mtim.tv_nsec) {
    catalog.texts = parse_catalog(path);
    catalog.size = st.st_size;
    catalog.modified = st.st_mtim;
  }
  auto it = catalog.texts.find(number);
  if (it == catalog.texts.end())
    return std::nullopt;
  return it->second;
}

} // namespace win32
