// The re-entrant tokenizer and path lists with environment references.
#include "mu_registry.hpp"

#include <iphtrace.hpp>
#include <orxwenv.h>

#include <cstring>
#include <string_view>
#include <vector>

char *MU_strtok(char *text, const char *delimiters, char **cursor) {
  IPHTrace trace("MU_strtok(IPH_PSZ,IPH_PSZ,IPH_PSZ*)", 2, "");
  char *start = text != nullptr ? text : *cursor;
  start += std::strspn(start, delimiters);
  if (*start == '\0') {
    *cursor = start;
    return nullptr;
  }
  char *end = start + std::strcspn(start, delimiters);
  if (*end != '\0')
    *end++ = '\0';
  *cursor = end;
  return start;
}

const char *MU_EnvInterpretPath(const char *pathList, IString &result) {
  IPHTrace trace("MU_EnvInterpretPath(IPH_PSZ,IPH_MEMORY*)", 2, "");
  result = "";
  const size_t length = std::strlen(pathList);
  std::vector<char> work((length + 1 + 3) & ~size_t{3}, '\0');
  std::memcpy(work.data(), pathList, length);
  char *cursor = nullptr;
  bool first = true;
  for (char *token = MU_strtok(work.data(), ";\n", &cursor); token != nullptr;
       token = MU_strtok(nullptr, ";\n", &cursor)) {
    if (!first)
      result += ";";
    first = false;
    const std::string_view item(token);
    if (item.size() >= 3 && item.starts_with("$(") && item.ends_with(")")) {
      const std::string name(item.substr(2, item.size() - 3));
      if (const char *value = readenv(name.c_str(), nullptr)) {
        result += value;
        continue;
      }
    }
    result += token;
  }
  return result.data();
}
