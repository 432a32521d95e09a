// `__vastart(last)`: the address just behind the last named parameter, its size rounded up to a
// whole stack word, as a `char *`.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

// Replaces the node with an ordinary expression tree over the named parameter and lets that tree's
// check supply the type and the final answer. The operand must be a name, bare or under one
// indirection, that resolves to a parameter; anything else reports 3474 and builds nothing.
constexpr uint8_t kIndirectKind = 30;
constexpr uint8_t kNameKind = 42;
constexpr uint32_t kStackWord = 4;

} // namespace

bool FeVaStartExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  FeExpr *last = operand;
  // One indirection is peeled off, so that the address and the size below are taken of the name
  // itself.
  if (last && last->kindCode() == kIndirectKind)
    last = static_cast<FeIndirectExpr *>(last)->operand;
  auto *name = last && last->kindCode() == kNameKind ? static_cast<FeNameExpr *>(last) : nullptr;
  FeDecl *decl = name ? name->resolvedDecl() : nullptr;
  if (!decl || !(decl->flags & kFeDeclParameter)) {
    feReportAtNode(*this, 3474);
    return false;
  }
  // (char *)&last + ((sizeof last + 3) / 4) * 4
  FeExprRef self(this);
  FeType *charPointer = FeType::pointerTo(feBuiltinType('c'), nullptr);
  // The cast to `char *` makes the later addition count in bytes instead of in units of the
  // parameter's size.
  FeExpr *address =
      makeCastExpr(scope, position, charPointer, makeAddressOfExpr(scope, position, name));
  // Adding 3 before the integer division rounds up: size 1 gives 4 / 4 = 1 word, or 4 bytes, and
  // size 6 gives 9 / 4 = 2 words, or 8 bytes. A size of 8 stays 8.
  FeExpr *rounded = makeAddExpr(scope, position, makeSizeofExpr(scope, position, name),
                                feIntConstant(scope, position, kStackWord - 1));
  FeExpr *words = makeBinary<FeDivideExpr>(scope, position, rounded,
                                           feIntConstant(scope, position, kStackWord));
  FeExpr *bytes = makeBinary<FeMultiplyExpr>(scope, position, words,
                                             feIntConstant(scope, position, kStackWord));
  feStoreExpr(holder, makeAddExpr(scope, position, address, bytes));
  return holder->check(mode, holder) && holder && holder->type;
}

} // namespace orx::fe
