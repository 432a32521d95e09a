/*
 * Appends a line to the file named by ORX_CLASSLIB_TRACE when a scope is entered and left,
 * indented by a depth kept per thread. Nothing is written while the variable is unset or empty.
 */
#include "itrace.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

thread_local int depth = 0;
std::mutex file_lock;

void append(const std::string &line) {
  const char *name = std::getenv("ORX_CLASSLIB_TRACE");
  if (name == nullptr || *name == '\0')
    return;
  const std::string indented = std::string(2 * static_cast<size_t>(depth), ' ') + line + "\n";
  // One lock covers open, write and close, so lines of different threads do not mix.
  std::lock_guard hold(file_lock);
  if (FILE *file = std::fopen(name, "a")) {
    std::fputs(indented.c_str(), file);
    std::fclose(file);
  }
}

} // namespace

bool ITrace::isTraceEnabled() {
  const char *name = std::getenv("ORX_CLASSLIB_TRACE");
  return name != nullptr && *name != '\0';
}

// traced_ keeps this first answer, so each ++depth gets its --depth even if the variable changes
// meanwhile.
ITrace::ITrace(const char *scope) : scope_(scope ? scope : ""), traced_(isTraceEnabled()) {
  if (!traced_)
    return;
  append("+" + scope_);
  ++depth;
}

ITrace::~ITrace() {
  if (!traced_)
    return;
  --depth;
  append("-" + scope_);
}

void ITrace::write(const char *text) {
  if (isTraceEnabled())
    append(text ? text : "");
}
