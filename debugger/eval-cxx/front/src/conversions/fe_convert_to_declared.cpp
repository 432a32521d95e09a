// The conversion of an initializer or an argument to its declared type, with the summary that
// places the errors of a numbered argument's conversion on that argument.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {
namespace {

// Converts an initializer or argument in place to its declared type and reports a failure. It
// compares the error count before and after the conversion, so that errors from a numbered
// argument are followed by a summary naming that argument. A class argument that is not taken by
// value is finally replaced by its address.
constexpr int kDefaultFailure = 3055;

// Messages of severity 8 and above.
uint32_t errorCount() {
  const FeMessageCounts &c = feMessageCounts();
  return c.byClass[2] + c.byClass[3] + c.byClass[4];
}

} // namespace

bool feConvertToDeclared(const FeConversionTarget &target, FeExpr *&slot, int argNumber,
                         const char *functionText, const FeDecl *named) {
  // With no type on either side there is nothing to convert, and that counts as success.
  if (!target.type || !slot || !slot->type)
    return true;
  // Only a default: the conversion gets a pointer to it and may put a more specific number there.
  int message = kDefaultFailure;
  const uint32_t before = errorCount();
  const int rank = target.type->implicitRank(kFeConvReferenceInit | kFeConvCopyMayGo, slot,
                                             target.typeSpelling, true, &message);
  const bool ok = rank > 0;
  // An expression whose type was cleared has had its error reported already, so no second message
  // is added.
  if (!ok && slot && slot->type) {
    const char *name = named && named->ident ? named->ident->text : nullptr;
    const char *targetText = name ? target.type->declText(name, slot->scope)
                                  : feTypeTextVia(target.type, target.typeSpelling);
    feReportAtNode(*slot, message, slot->type->declText(nullptr, slot->scope), targetText);
  }
  if (!slot)
    return false;
  // The count includes the failure message just reported. Going from 3 errors to 5 gives 2, which
  // selects a summary with a count.
  const uint32_t grown = errorCount() - before;
  if (argNumber > 0 && grown > 0) {
    const std::string arg = std::to_string(argNumber);
    const std::string count = std::to_string(grown);
    FeExpr &at = *slot;
    if (functionText && grown == 1)
      feReportAtNode(at, 3306, arg.c_str(), functionText);
    else if (functionText)
      feReportAtNode(at, 3373, count.c_str(), arg.c_str(), functionText);
    else if (grown == 1)
      feReportAtNode(at, 3283, arg.c_str());
    else
      feReportAtNode(at, 3372, count.c_str(), arg.c_str());
    return ok;
  }
  if (!ok)
    return false;
  if (FeClassType *cls = feClassOrReferredClass(target.type);
      cls && !target.type->isReference() && !feClassTakesByValue(*cls, argNumber)) {
    // The address is built around the converted expression, so this must follow the conversion,
    // and the new node needs its own check.
    FeExpr *e = slot;
    feStoreExpr(slot, makeAddressOfExpr(e->scope, e->position, e));
    slot->check(kFeModeFetched, slot);
  }
  return true;
}

} // namespace orx::fe
