// Least body of the assertion report until the data windows build it.
#include "assertion_report.hpp"

void reportAssertion(const char *, int) {}
