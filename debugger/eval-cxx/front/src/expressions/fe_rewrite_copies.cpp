// The one-time rewrite walk over the nodes an inline copy must adapt: temporaries take
// declarations of the copy's scope, class conversions mark the copied function, and `this`
// becomes the value the call gives for it.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"

#include <memory>

namespace orx::fe {
namespace {

// A declaration like DECL (not completed) for the copy.
std::unique_ptr<FeDecl> copyOf(const FeDecl &decl) {
  if (auto *member = dynamic_cast<const FeMemberVarDecl *>(&decl))
    return std::make_unique<FeMemberVarDecl>(*member);
  if (auto *var = dynamic_cast<const FeVarDecl *>(&decl))
    return std::make_unique<FeVarDecl>(*var);
  return nullptr;
}

void markFunction(FeRewriteRecord *record) {
  if (record && record->declaration)
    record->declaration->thirdFlags |= kFeDeclCopyConverts;
}

} // namespace

void FeTypedLeafExpr::rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&) {
  if (operand) {
    operand->rewriteOnce(word, record, operand);
    return;
  }
  if (!decl || !decl->ident || !record)
    return;
  int tag = 0;
  if (FeBinding *b = decl->ident->findInScope(record->scope, &tag); b && b->decl && !tag) {
    decl = b->decl;
    return;
  }
  std::unique_ptr<FeDecl> copy = copyOf(*decl);
  if (!copy)
    return;
  copy->complete();
  FeDecl *d = copy.release();
  feEnterDecl(d, record->scope, false, 0);
  decl = d;
}

void FeBasePathConvertExpr::rewriteOnce(uintptr_t, FeRewriteRecord *record, FeExpr *&) {
  markFunction(record);
}

void FeReversePathConvertExpr::rewriteOnce(uintptr_t, FeRewriteRecord *record, FeExpr *&) {
  markFunction(record);
}

void FeThisExpr::rewriteOnce(uintptr_t, FeRewriteRecord *record, FeExpr *&slot) {
  if (flags & kFeExprRewritten)
    return;
  flags |= kFeExprRewritten;
  FeExpr *value = record && record->call ? record->call->thisValue() : nullptr;
  if (!value)
    return;
  FeExprRef self(this); // the slot may hold the last reference
  FeExprRef copy(value->copyFor(value->scope, value->position));
  value->clearCloneMarks();
  copy.node->type = type;
  feStoreExpr(slot, copy.node);
}

} // namespace orx::fe
