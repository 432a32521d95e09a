// The code-page translation library: translates a text in place.
#pragma once

#include <cstdint>

extern "C" {
// ASCII to EBCDIC.
void ORXPBA2E(char *text, int32_t length);
// EBCDIC to ASCII.
void ORXPBE2A(char *text, int32_t length);
}
