/*
 * Splits and matches qualified C++ names at the "::" separators that lie outside template
 * arguments and parameter lists.
 */
#include "eval/qualified_names.h"

namespace orx::cx {

// Gives the index of the separator's first colon, or npos when no "::" lies at depth 0.
size_t lastScopeSeparator(std::string_view name) {
  size_t found = std::string_view::npos;
  int depth = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(')
      ++depth;
    else if ((c == '>' || c == ')') && depth > 0)
      --depth;
    else if (c == ':' && name[i + 1] == ':' && depth == 0)
      found = i++;
  }
  return found;
}

bool namesMember(std::string_view qualified, std::string_view name) {
  if (qualified == name)
    return true;
  // The two extra characters guarantee that scope.size() - 2 below cannot wrap.
  if (qualified.size() < name.size() + 2 ||
      qualified.compare(qualified.size() - name.size(), name.size(), name) != 0)
    return false;
  const std::string_view scope = qualified.substr(0, qualified.size() - name.size());
  if (scope.substr(scope.size() - 2) != "::")
    return false;
  // Not a "::" inside template arguments.
  int depth = 0;
  // "C>" against "A<B::C>" leaves the scope "A<B::" at depth 1, so it is refused.
  for (const char c : scope)
    depth += c == '<' || c == '(' ? 1 : c == '>' || c == ')' ? -1 : 0;
  return depth == 0;
}

// Innermost first: "a::b<c::d>::e" gives "a::b<c::d>::", then "a::"; an unqualified name gives an
// empty list.
std::vector<std::string> enclosingScopes(std::string_view qualified) {
  std::vector<std::string> out;
  for (size_t at = lastScopeSeparator(qualified); at != std::string_view::npos;
       at = lastScopeSeparator(qualified)) {
    qualified = qualified.substr(0, at);
    out.emplace_back(std::string(qualified) + "::");
  }
  return out;
}

} // namespace orx::cx
