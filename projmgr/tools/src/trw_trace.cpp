// The trace lines of an exception caught at a boundary of this library.
#include "trw_trace.hpp"

void traceCaught(IPHTrace &trace, const char *scope, const char *component,
                 const IException *exception, const char *context) {
  if (exception != nullptr) {
    trace.write("Program exception occured.").write(*exception);
    if (context != nullptr)
      trace.write(context);
    return;
  }
  IPHTrace unknown(scope, 1, component);
  unknown.write("Received an unknown exception.");
  if (context != nullptr)
    unknown.write(context);
}
