// Whether a text is well-formed UTF-8, sixteen bytes at a time where the processor can.
#pragma once

#include <cstddef>

namespace vlqn {

// True when [P, E) is well-formed UTF-8: no shorter forms, no surrogates, nothing past
// U+10FFFF, no character cut at E. False says nothing more: the caller looks again.
bool wellFormedUtf8Text(const char *p, const char *e);

} // namespace vlqn
