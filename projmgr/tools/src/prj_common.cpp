// Helpers shared by the Prj functions.
#include "prjmenu.hpp"

#include <iphtrace.hpp>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace prj {
void traceException(IPHTrace &trace, const char *scope, const IException *exception,
                    const char *context) {
  if (exception != nullptr) {
    trace.write("Program exception occured.").write(*exception);
    if (context != nullptr)
      trace.write(context);
    return;
  }
  IPHTrace unknown(scope, 1, kComponent);
  unknown.write("Received an unknown exception.");
  if (context != nullptr)
    unknown.write(context);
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
  value.resize(length < needed ? length : 0);
  return IString(std::move(value));
}

PPRJMENU record(LHANDLE handle) { return static_cast<PPRJMENU>(handle); }
} // namespace prj

extern "C" void PrjFreeMemory(char *memory) {
  IPHTrace trace("PrjFreeMemory(char*)", 3, prj::kComponent);
  std::free(memory);
}
