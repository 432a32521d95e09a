// _SysGetMessage: message texts from a catalog file, with inserts filled in.
#include "crtsys.h"

#include "msgcat.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::string catalogName(const char *file) {
  std::string name = file ? file : "";
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.erase(dot);
  return name + ".msg";
}

int store(const std::string &text, char **buffer, unsigned *size, unsigned *length, int rc) {
  if (!buffer || !size || !length)
    return 1;
  if (!*buffer || *size < text.size() + 1) {
    char *grown = static_cast<char *>(std::realloc(*buffer, text.size() + 1));
    if (!grown)
      return 1;
    *buffer = grown;
    *size = static_cast<unsigned>(text.size() + 1);
  }
  std::memcpy(*buffer, text.c_str(), text.size() + 1);
  *length = static_cast<unsigned>(text.size());
  return rc;
}

// A catalog is read once and kept for the life of the process, as a loaded message module
// would be: programs that report thousands of messages must not reread the file for each.
std::mutex catalogs_mutex;

// The catalogs opened, kept for the process and closed at its end.
struct CatalogCache : std::map<std::string, msgcat_t> {
  ~CatalogCache() {
    for (auto &entry : *this)
      msgcat_close(entry.second);
  }
};

msgcat_t cachedCatalog(const std::string &name) {
  static CatalogCache catalogs;
  std::lock_guard guard(catalogs_mutex);
  auto it = catalogs.find(name);
  if (it != catalogs.end())
    return it->second;
  msgcat_t cat = msgcat_open(name.c_str());
  if (cat) // a missing file is looked for again next time
    catalogs.emplace(name, cat);
  return cat;
}

} // namespace

extern "C" int _SysGetMessage(char **inserts, unsigned count, char **buffer, unsigned *buffer_size,
                              unsigned long identifier, const char *file, unsigned *length) {
  std::string catalog = catalogName(file);
  long number = static_cast<long>(identifier) - static_cast<long>(SYS_MESSAGE_BASE);
  msgcat_t cat = cachedCatalog(catalog);
  if (!cat)
    return store("message file " + catalog + " not found", buffer, buffer_size, length, 2);
  const char *text = msgcat_get(cat, 1, static_cast<int>(number));
  if (!text)
    return store("message " + std::to_string(number) + " not found in " + catalog, buffer,
                 buffer_size, length, 3);
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      unsigned k = static_cast<unsigned>(p[1] - '1');
      if (k < count && inserts && inserts[k])
        out += inserts[k];
      ++p;
      continue;
    }
    out.push_back(*p);
  }
  return store(out, buffer, buffer_size, length, 0);
}
