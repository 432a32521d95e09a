// Named-object namespaces of a test's own.
#pragma once

#include <cstdlib>
#include <string>

// The test's namespace (the test main's) with WHAT after it: the named objects that the
// programs a test runs there leave go with the test, which removes the namespaces made from
// its own.
inline std::string ownNamespace(const std::string &what) {
  const char *space = std::getenv("ORX_OBJECT_NAMESPACE");
  return std::string(space != nullptr && *space != '\0' ? space : "test") + "-" + what;
}
