// The trace lines of an exception caught at a boundary of this library.
#pragma once

#include <iexcept.hpp>
#include <iphtrace.hpp>

#include <utility>

// "Program exception occured." and the exception's lines in TRACE; for any
// other exception "Received an unknown exception." in a level-1 scope SCOPE;
// then CONTEXT when given.
void traceCaught(IPHTrace &trace, const char *scope, const char *component,
                 const IException *exception, const char *context = nullptr);

// WORK's result; FALLBACK after an exception, traced as above.
template <typename Work, typename Result = decltype(std::declval<Work>()())>
Result guarded(IPHTrace &trace, const char *scope, const char *component, Work work,
               const char *context = nullptr, Result fallback = Result{}) {
  try {
    return work();
  } catch (const IException &exception) {
    traceCaught(trace, scope, component, &exception, context);
  } catch (...) {
    traceCaught(trace, scope, component, nullptr, context);
  }
  return fallback;
}
