// Whether a text is well-formed UTF-8, sixteen bytes at a time where the processor can.
#pragma once

#include <cstddef>

namespace vlqn {

// True when [P, E) is well-formed UTF-8: no shorter forms, no surrogates, nothing past
// U+10FFFF, no character cut at E. False says nothing more: the caller looks again.
bool wellFormedUtf8Text(const char *p, const char *e);

// The length of the well-formed UTF-8 character at P (LEFT bytes before the end), 0 for
// anything else.
size_t utf8CharacterLength(const unsigned char *p, size_t left);

} // namespace vlqn
