// The report of an internal inconsistency: the check that failed, the source
// and the line that found it, in a message box. The caller goes on after it.
#pragma once

void reportAssertion(const char *expression, const char *source, int line);
