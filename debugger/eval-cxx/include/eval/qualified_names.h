// C++ names as the debug information writes them: with the namespaces and
// classes they are declared in before them ("zoo::Animal::Diet"), template
// arguments in angle brackets that may hold such names too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orx::cx {

// Where the last "::" outside template arguments starts; npos when none.
size_t lastScopeSeparator(std::string_view name);

// Whether QUALIFIED is NAME, or NAME with scopes before it ("zoo::small" names "small").
bool namesMember(std::string_view qualified, std::string_view name);

// The scopes around a qualified function name, innermost first, each with "::":
// "a::B::f" gives "a::B::" and "a::".
std::vector<std::string> enclosingScopes(std::string_view qualified);

} // namespace orx::cx
