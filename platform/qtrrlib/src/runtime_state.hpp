// Shared state of the run-time stand-in.
#pragma once

#include <cstdint>

namespace qtr {

// Calls of one service; each registers itself at its first call.
struct ServiceCounter {
  explicit ServiceCounter(const char *serviceName);
  const char *name;
  int32_t calls = 0;
  ServiceCounter *next = nullptr;
};

// Every service starts here: it is counted, and a test may make it end the run
// unit.
void enterService(ServiceCounter &counter);

// True when a test has armed a failing conversion and this is it.
bool conversionFails();

// Ends the run unit: level words of the active programs are reset and the
// restart point is resumed with RESUME.
[[noreturn]] void endRunUnit(uint32_t resume);

} // namespace qtr

#define QTR_ENTER(service)                                                                         \
  do {                                                                                             \
    static qtr::ServiceCounter counter_(service);                                                  \
    qtr::enterService(counter_);                                                                   \
  } while (0)
