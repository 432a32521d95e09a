// Least stand-in until the conversion checks of "C++ front end: the expression parser, type-ids,
// types and conversions" are built: the implicit-conversion rank (exact, arithmetic or nothing).
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

// The implicit-conversion rank until the conversion checks are built: an exact match, an
// arithmetic conversion or nothing.
int feImplicitRank(FeType *target, FeType *source) {
  if (!target || !source)
    return 0;
  if (const int rank = feArithmeticRank(target, source); rank >= 0)
    return rank;
  if (feConversionRank(target, source) == 18)
    return 18;
  return target->isVoidOrArithmetic() && source->isVoidOrArithmetic() && !target->isVoid() &&
                 !source->isVoid()
             ? 10
             : 0;
}

} // namespace orx::fe
