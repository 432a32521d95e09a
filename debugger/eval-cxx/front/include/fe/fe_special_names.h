// The encoded names of operators and special members (special kinds 162-217).
#pragma once

namespace orx::fe {

struct FeIdent;

inline constexpr int kFeFirstSpecialKind = 162;
inline constexpr int kFeLastSpecialKind = 217;

// The encoded name of special kind KIND ("__pl" for 166), null outside 162-217.
const char *feSpecialName(int kind);
// The special kind of IDENT: 163-217 for an entry's name, 217 for any "__op" name, else 0.
int feOperatorKind(const FeIdent *ident);

} // namespace orx::fe
