// Walking the names of a target or dependency list.
#pragma once

#include <iphoptrec.hpp>

#include <cstring>

// Calls FN with each name of LIST, at most its count; a null list has none.
template <typename List, typename Fn> void forEachName(const List *list, Fn fn) {
  if (list == nullptr)
    return;
  char *name = const_cast<char *>(list->cBuffer);
  for (IPH_ULONG i = 0; i < list->ulNumOfEntries; ++i, name += std::strlen(name) + 1)
    fn(name);
}
