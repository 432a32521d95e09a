// The report of an internal inconsistency, naming the source and the line
// that found it. The data windows' code builds it.
#pragma once

void reportAssertion(const char *source, int line);
