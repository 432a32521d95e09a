/*
 * Passes the text as both source and target of the run time's translation; null or a length below
 * 1 changes nothing.
 */
#include "orxwstb.h"

#include "orxws20.h"

#define ORXWSTB_EXPORT __attribute__((visibility("default")))

extern "C" ORXWSTB_EXPORT void ORXPBA2E(char *text, int32_t length) {
  if (text && length > 0)
    pliAsciiToEbcdic(text, text, length);
}

extern "C" ORXWSTB_EXPORT void ORXPBE2A(char *text, int32_t length) {
  if (text && length > 0)
    pliEbcdicToAscii(text, text, length);
}
