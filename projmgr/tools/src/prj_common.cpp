// Helpers shared by the Prj functions.
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iphtrace.hpp>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace prj {
// Small helpers behind the Prj functions, for tracing, strings and handles; heapCopy uses malloc
// so that PrjFreeMemory can release its result with free.
void traceException(IPHTrace &trace, const char *scope, const IException *exception,
                    const char *context) {
  traceCaught(trace, scope, kComponent, exception, context);
}

char *heapCopy(const IString &text) {
  auto *copy = static_cast<char *>(std::malloc(text.length() + 1));
  if (copy != nullptr)
    std::memcpy(copy, text.data(), text.length() + 1);
  return copy;
}

IString environmentValue(const char *name) {
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0)
    return IString();
  std::string value(needed, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  // The first call counts the terminator, the second does not: "abc" gives 4, then 3. A length not
  // below needed means the value grew in between, and the result is empty.
  value.resize(length < needed ? length : 0);
  return IString(std::move(value));
}

PPRJMENU record(LHANDLE handle) { return static_cast<PPRJMENU>(handle); }
} // namespace prj

extern "C" void PrjFreeMemory(char *memory) {
  IPHTrace trace("PrjFreeMemory(char*)", 3, prj::kComponent);
  std::free(memory);
}
