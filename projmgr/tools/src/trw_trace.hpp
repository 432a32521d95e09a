// The trace lines of an exception caught at a boundary of this library.
#pragma once

#include <iexcept.hpp>
#include <iphtrace.hpp>

// "Program exception occured." and the exception's lines in TRACE; for any
// other exception "Received an unknown exception." in a level-1 scope SCOPE;
// then CONTEXT when given.
void traceCaught(IPHTrace &trace, const char *scope, const char *component,
                 const IException *exception, const char *context = nullptr);

// WORK's result; 0 after an exception, traced as above.
template <typename Work>
int guarded(IPHTrace &trace, const char *scope, const char *component, Work work,
            const char *context = nullptr) {
  try {
    return work();
  } catch (const IException &exception) {
    traceCaught(trace, scope, component, &exception, context);
  } catch (...) {
    traceCaught(trace, scope, component, nullptr, context);
  }
  return 0;
}
