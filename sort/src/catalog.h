// The message catalog "vlqnsort.cat", found through NLSPATH.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlqn {

class Catalog {
public:
  // Null when the locale gives no language code or no element of the search path opens.
  static std::unique_ptr<Catalog> open(const std::string &name, const char *search_path);
  // The text of NUMBER, or DEFAULT_TEXT when the catalog has none.
  const char *get(int number, const char *default_text) const;

private:
  std::vector<char> bytes_;
};

std::unique_ptr<Catalog> vlqnCatalogOpen(const char *name);
const char *vlqnCatalogGet(const Catalog *catalog, int set, int number, const char *default_text);
// The language code of the user's locale (ENUS + codeset ...), empty when none.
std::string vlqnLanguageCode();
// The file name one NLSPATH element gives, empty when the element does not qualify.
std::string vlqnMakeCatalogPath(const std::string &element, const std::string &language,
                                const std::string &name);

} // namespace vlqn
