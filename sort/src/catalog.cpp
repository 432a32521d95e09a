/*
 * Turns a message number into text from a catalog file on disk, or hands back the caller's default
 * text. The locale variables yield a language code, which is put into each element of the search
 * path until a file opens. The start of that file is kept in memory, and lookups walk its
 * directory there. Failures along the way lead to a null catalog or the default text, so callers
 * need no error handling.
 */
#include "catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace vlqn {
namespace {

constexpr size_t kCatalogLimit = 10480;

// Low byte first, whatever the machine's byte order: 0x34 0x12 gives 0x1234. Without the cast to
// uint8_t a byte above 0x7F could sign-extend and spoil the high half. The caller must ensure that
// at + 1 lies inside the vector.
uint16_t read16(const std::vector<char> &b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t read32(const std::vector<char> &b, size_t at) {
  return static_cast<uint32_t>(read16(b, at)) | (static_cast<uint32_t>(read16(b, at + 2)) << 16);
}

bool startsWith(const std::string &s, const char *prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

std::string vlqnLanguageCode() {
  const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char *n : names) {
    const char *v = std::getenv(n);
    if (v != nullptr && *v != '\0') {
      locale = v;
      break;
    }
  }
  // The first non-empty variable decides alone, so a value without a codeset, such as "C", gives
  // no code even if LANG has one. "en_US.UTF-8" gives "ENUSUTF-8".
  auto dot = locale.find('.');
  if (dot == std::string::npos)
    return {};
  std::string letters;
  if (startsWith(locale, "English_United States") || startsWith(locale, "en_US"))
    letters = "ENUS";
  else if (startsWith(locale, "Spanish") || startsWith(locale, "es"))
    letters = "ESES";
  else if (startsWith(locale, "Chinese") || startsWith(locale, "zh"))
    letters = "ZHCN";
  else if (startsWith(locale, "Japanese") || startsWith(locale, "ja"))
    letters = "JAJP";
  else
    return {};
  return letters + locale.substr(dot + 1);
}

// The markers %L and %N are matched without regard to case; the rest of the element keeps
// its case, since file names here are case-sensitive.
std::string vlqnMakeCatalogPath(const std::string &element, const std::string &language,
                                const std::string &name) {
  std::string lower = element;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  size_t marker = 6;
  if (lower.size() < 6 || lower.compare(lower.size() - 6, 6, "%n.cat") != 0) {
    marker = 2;
    if (lower.size() < 2 || lower.compare(lower.size() - 2, 2, "%n") != 0)
      return {};
  }
  // The marker goes together with its ".cat", so the name must bring its own extension:
  // "/m/%L/%N.cat" with "ENUSUTF-8" and "a.cat" gives "/m/ENUSUTF-8/a.cat".
  std::string path = element.substr(0, element.size() - marker);
  auto l = lower.find("%l");
  if (l != std::string::npos && l < path.size())
    path.replace(l, 2, language);
  return path + name;
}

std::unique_ptr<Catalog> Catalog::open(const std::string &name, const char *search_path) {
  std::string language = vlqnLanguageCode();
  if (language.empty() || search_path == nullptr || *search_path == '\0')
    return nullptr;
  std::string list = search_path;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(';', begin);
    if (end == std::string::npos)
      end = list.size();
    std::string path = vlqnMakeCatalogPath(list.substr(begin, end - begin), language, name);
    begin = end + 1;
    if (path.empty())
      continue;
    std::ifstream in(path, std::ios::binary);
    if (!in)
      continue;
    auto catalog = std::make_unique<Catalog>();
    catalog->bytes_.resize(kCatalogLimit);
    in.read(catalog->bytes_.data(), kCatalogLimit);
    catalog->bytes_.resize(static_cast<size_t>(in.gcount()));
    // A file shorter than the limit sets eof and fail but not bad, so it is accepted.
    if (in.bad())
      return nullptr;
    return catalog;
  }
  return nullptr;
}

const char *Catalog::get(int number, const char *default_text) const {
  if (bytes_.size() < 32)
    return default_text;
  unsigned count = read16(bytes_, 30);
  for (unsigned i = 0; i < count; ++i) {
    // Entries take 8 bytes from offset 32: the number at +0, the text's offset from the file start
    // at +4. Entry 2 starts at 48.
    size_t entry = 32 + 8 * static_cast<size_t>(i);
    if (entry + 8 > bytes_.size())
      break;
    if (read16(bytes_, entry) != number)
      continue;
    uint32_t offset = read32(bytes_, entry + 4);
    if (offset >= bytes_.size())
      return default_text;
    // A text cut by the end of the file is not used.
    if (std::memchr(bytes_.data() + offset, '\0', bytes_.size() - offset) == nullptr)
      return default_text;
    // Points into the catalog's own bytes, so it is valid only while the catalog lives.
    return bytes_.data() + offset;
  }
  return default_text;
}

std::unique_ptr<Catalog> vlqnCatalogOpen(const char *name) {
  return Catalog::open(name, std::getenv("NLSPATH"));
}

const char *vlqnCatalogGet(const Catalog *catalog, int, int number, const char *default_text) {
  return catalog == nullptr ? default_text : catalog->get(number, default_text);
}

} // namespace vlqn
