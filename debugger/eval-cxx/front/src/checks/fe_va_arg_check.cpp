// `__vaarg(ap)` of argument type T, the type the node is made with: the argument pointer moves
// past the argument. An argument narrower than int was passed as an int and is read as one,
// `*(int *)((ap += 4) - 4)`; any other is the place it holds, `(ap += ((sizeof T + 3) / 4) * 4) -
// sizeof T`.
#include "fe/fe_check.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

constexpr uint32_t kStackWord = 4;

bool promotedToInt(FeType *t) {
  FeType *u = t ? t->unqualified() : nullptr;
  return u && (u->kindWord & kFeKindIntegralMask) && u->size() < kStackWord;
}

} // namespace

bool FeVaArgExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  FeType *argument = type;
  type = nullptr;
  if (!operand || !operand->check(0, operand) || !operand->type)
    return false;
  if (!argument || argument->unqualified()->size() == 0) {
    feReportAtNode(*this, 3474);
    return false;
  }
  FeExprRef self(this);
  const auto size = static_cast<int64_t>(argument->unqualified()->size());
  auto constant = [&](int64_t value) { return feIntConstant(scope, position, value); };
  FeExpr *replacement = nullptr;
  if (promotedToInt(argument)) {
    FeExpr *moved = makeBinary<FeAddAssignExpr>(scope, position, operand, constant(kStackWord));
    FeExpr *at = makeSubtractExpr(scope, position, moved, constant(kStackWord));
    FeType *intPointer = FeType::pointerTo(feBuiltinType('i'), nullptr);
    replacement = makeIndirectExpr(scope, position, makeCastExpr(scope, position, intPointer, at));
  } else {
    const int64_t rounded = (size + kStackWord - 1) / kStackWord * kStackWord;
    FeExpr *moved = makeBinary<FeAddAssignExpr>(scope, position, operand, constant(rounded));
    replacement = makeSubtractExpr(scope, position, moved, constant(size));
  }
  feStoreExpr(holder, replacement);
  return holder->check(mode, holder) && holder && holder->type;
}

} // namespace orx::fe
