/*
 * Splits a ';' list, keeps the items the host's file search finds, and holds one list for the
 * whole process. The two halves are not linked here: the filter only returns its result, and the
 * stored list stays empty until set_repository_paths is called.
 */
#include "repository_paths.hpp"

#include "host/cul_os_services.hpp"

#include <string_view>

namespace tov {

namespace {

std::optional<std::string> &paths() {
  static std::optional<std::string> list;
  return list;
}

} // namespace

std::optional<std::string> filter_repository_paths(const char *value, CUL_OS_Services *services) {
  if (value == nullptr)
    return std::nullopt;
  // The whole text: a long value is measured in full.
  std::string_view text(value);
  std::string kept;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view item = text.substr(start, end - start);
    // Empty items, as in "a;;b" or after a last ';', are skipped; without services nothing is
    // kept.
    if (!item.empty() && services != nullptr) {
      IString found;
      services->search_file(found, IString(std::string(item)), IString());
      if (!found.isEmpty()) {
        if (!kept.empty())
          kept += ';';
        // The item is kept as it was written, not as the path the search found.
        kept += item;
      }
    }
    start = end + 1;
  }
  if (kept.empty())
    return std::nullopt;
  return kept;
}

const std::optional<std::string> &repository_paths() { return paths(); }

void set_repository_paths(std::optional<std::string> list) { paths() = std::move(list); }

} // namespace tov
