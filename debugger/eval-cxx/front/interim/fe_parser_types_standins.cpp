// Least stand-ins until "C++ front end: the expression parser, type-ids, types and conversions"
// unique identifiers (a running number), the parser's context (a plain record), the
// type correspondence (18 for one type object, else 0) and base paths (a walk of the direct bases
// that reports nothing).
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

FeIdent *feUniqueIdent() {
  static unsigned next = 0;
  const std::string name = "__" + std::to_string(next++);
  return identLookup(name.c_str(), static_cast<int32_t>(name.size()), true);
}

FeParserContext &feParserContext() {
  static FeParserContext context;
  return context;
}

// The implicit-conversion rank until the conversion checks are built: an exact match, an
// arithmetic conversion or nothing.
int feImplicitRank(FeType *target, FeType *source) {
  if (!target || !source)
    return 0;
  if (feConversionRank(target, source) == 18)
    return 18;
  return target->isVoidOrArithmetic() && source->isVoidOrArithmetic() && !target->isVoid() &&
                 !source->isVoid()
             ? 10
             : 0;
}

namespace {

// How many ways lead from CLS to BASE, and whether one goes through a virtual base.
unsigned countPaths(const FeClassType &cls, const FeClassType *base, bool &viaVirtual) {
  unsigned n = 0;
  for (const FeBaseEntry &e : cls.bases) {
    bool below = e.isVirtual();
    const unsigned here = e.base == base ? 1 : countPaths(*e.base, base, below);
    if (here && below)
      viaVirtual = true;
    n += here;
  }
  return n;
}

} // namespace

const FeBaseEntry *FeClassType::findBasePath(const FeClassType *base, const FeSrcPos *,
                                             bool *virtualPath, bool *ambiguous, bool) const {
  for (const FeBaseEntry &e : bases) {
    bool viaVirtual = e.isVirtual();
    if (e.base != base && !countPaths(*e.base, base, viaVirtual))
      continue;
    bool anyVirtual = false;
    const unsigned ways = countPaths(*this, base, anyVirtual);
    if (virtualPath)
      *virtualPath = viaVirtual;
    if (ambiguous)
      *ambiguous = ways > 1 && !anyVirtual;
    return &e;
  }
  return nullptr;
}

} // namespace orx::fe
