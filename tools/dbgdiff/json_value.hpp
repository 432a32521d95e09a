// The little JSON that gdb_stops.py writes: objects, arrays, strings,
// integers and true/false/null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbgdiff {

struct Json {
  enum class Kind { null, boolean, number, text, list, object } kind = Kind::null;
  bool flag = false;
  int64_t number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  bool has(const std::string &name) const { return members.count(name) != 0; }
  const Json &operator[](const std::string &name) const;
};

// The value of TEXT; a null value when it does not parse.
Json parse_json(std::string_view text);

} // namespace dbgdiff
