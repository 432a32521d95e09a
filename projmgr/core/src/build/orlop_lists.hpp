// Walking the names of a target or dependency list, and file names as the
// engine compares them.
#pragma once

#include <iph_plain_exports.hpp>

#include <cstring>
#include <string>
#include <string_view>

// Calls FN with each name of LIST, at most its count; a null list has none.
template <typename List, typename Fn> void forEachName(const List *list, Fn fn) {
  if (list == nullptr)
    return;
  char *name = const_cast<char *>(list->cBuffer);
  for (IPH_ULONG i = 0; i < list->ulNumOfEntries; ++i, name += std::strlen(name) + 1)
    fn(name);
}

// NAME with ASCII capitals made small: names equal without regard to case
// (as strcasecmp finds them) have the same folded form.
inline std::string foldedName(std::string_view name) {
  std::string result(name);
  for (char &c : result)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return result;
}
