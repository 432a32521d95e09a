// File masks and mask lists.
#include "mu_registry.hpp"

#include <iph_types.hpp>
#include <iphtrace.hpp>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {
std::string upper(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool hasWildcard(std::string_view mask) { return mask.find_first_of("*?") != mask.npos; }

} // namespace

int MU_MaskMasksEqual(IString mask1, IString mask2) {
  IPHTrace trace("MU_MaskMasksEqual(IString,IString)", 2, "");
  const std::string a = upper(mask1.view());
  const std::string b = upper(mask2.view());
  if (a == b || a == "*" || b == "*" || a == "*.*" || b == "*.*")
    return 1;
  const bool wildA = hasWildcard(a), wildB = hasWildcard(b);
  if (wildA == wildB)
    return 0;
  return wildA ? iphMaskMatch(b, a) : iphMaskMatch(a, b);
}

void MU_MaskGetNextListItem(char *list, char **cursor) {
  IPHTrace trace("MU_MaskGetNextListItem(IPH_PSZ,IPH_PSZ*)", 2, "");
  if (list != nullptr) {
    *cursor = list;
    if (*list != '\0')
      return;
  }
  if (*cursor == nullptr)
    return;
  char *next = *cursor + std::strlen(*cursor) + 1;
  *cursor = *next == '\0' ? nullptr : next;
}

char *MU_MaskIsNameInListOfMasks(const char *name, char *list) {
  char *item = nullptr;
  MU_MaskGetNextListItem(list, &item);
  for (; item != nullptr; MU_MaskGetNextListItem(nullptr, &item))
    if (MU_MaskMasksEqual(name, item))
      return item;
  return nullptr;
}

void MU_TokenizeList(char *list) {
  IPHTrace trace("MU_TokenizeList(IPH_PSZ)", 2, "");
  if (list == nullptr)
    return;
  for (char *p = list; *p != '\0'; ++p)
    if (*p == ';')
      *p = '\0';
}
