// The check of a name written in an expression: the lookup (in the qualifying class only, or from
// the node's scope outward), the messages for names that are not declared, and the node's type,
// value and marks from the declaration found.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <memory>

namespace orx::fe {
namespace {

// Callee, operand of &, converted, type allowed: a function name stays a designator.
constexpr uint32_t kKeepsFunctionName = 0x14108;
constexpr uint32_t kLeavesReference = 0x10;
constexpr uint32_t kMemberName = 0x8;
constexpr uint32_t kImplicitDeclFlags = 0x8000002;

const char *nameText(const FeNameExpr &n) {
  if (n.spelling)
    return n.spelling;
  return n.ident ? n.ident->text : "?";
}

// An undeclared name is declared as an int variable where it was used, so that later uses in the
// same scope stay quiet.
void declareImplicitly(FeNameExpr &n) {
  FeScope *where = n.qualifyingScope ? n.qualifyingScope : n.scope;
  auto decl = std::make_unique<FeVarDecl>(n.ident, where);
  decl->flags |= kImplicitDeclFlags;
  decl->type = feBuiltinType('i');
  decl->storage = where && where->isClassScope() ? 99 : 'K';
  decl->position = n.position;
  feEnterDecl(decl.release(), where, false, 0); // the binding owns it
}

bool notFound(FeNameExpr &n) {
  const bool qualified = (n.flags & kFeNameQualified) && n.qualifyingScope;
  if (qualified && n.qualifyingScope->isClassScope()) {
    FeClassType *cls = n.qualifyingScope->classType();
    feReportAtNode(n, cls->defined ? 3079 : 3097, n.ident ? n.ident->text : "?", cls->declText());
    return false;
  }
  feReportAtNode(n, 3013, nameText(n));
  if (n.ident)
    declareImplicitly(n);
  return false;
}

} // namespace

bool feNonStaticMemberUse(FeNameExpr &n, uint32_t mode, FeExpr *&holder);

bool FeNameExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  // A type name: what it means is the caller's to decide.
  if (flags & kFeNameCarriesType)
    return true;
  if (!decl) {
    // A member name is resolved by its member access, which names the class to look in.
    if ((mode & kMemberName) && !qualifyingScope)
      return true;
    if (!ident)
      return false;
    int tag = 0;
    FeBinding *b = nullptr;
    if ((flags & kFeNameQualified) && qualifyingScope)
      b = ident->findInScope(qualifyingScope, &tag);
    else
      b = ident->lookupOrdinaryOutward(scope);
    if (!b || !b->decl)
      return notFound(*this);
    decl = b->decl;
    word = b->offset();
  }
  if (!decl->type)
    return false;
  FeType *t = decl->type;
  if (feUnqualified(t)->kindWord & kFeKindEnumerator) {
    // An enumerator: a constant of its enumeration's type.
    auto *e = static_cast<FeEnumeratorType *>(feUnqualified(t));
    type = e->enumDecl && e->enumDecl->type ? e->enumDecl->type : feBuiltinType('i');
    flags |= kFeExprConstant;
    if (e->value == 0)
      flags |= kFeExprZero;
    return true;
  }
  if (!type)
    type = t; // an overloaded name keeps the type its caller gave it
  if (t->isFunction()) {
    // Several overloads: the caller's conversion picks one.
    if (decl->firstDecl()->nextDecl()) {
      type = feNullNode();
      return true;
    }
    flags |= kFeExprLvalue | kFeExprLvalueCompanion; // it designates a function
    if (!(mode & kKeepsFunctionName)) {
      FeExprRef self(this);
      feStoreExpr(holder, makeAddressOfExpr(scope, position, this));
      const bool ok = holder->check(mode, holder);
      if (!holder->type)
        holder->type = FeType::pointerTo(t, typeSpelling);
      return ok;
    }
    return true;
  }
  if (feNonStaticMemberUse(*this, mode, holder))
    return holder && holder->type;
  // A variable: a value that lives in memory, modifiable unless const.
  flags |= kFeExprLvalue | kFeExprLvalueCompanion;
  if (!(t->kindWord & kFeKindConst) && !feUnqualified(t)->isArray())
    flags |= kFeExprModifiable;
  if (t->isReference() && !(mode & kLeavesReference))
    return feIndirectInPlace(mode, holder);
  return true;
}

int64_t FeNameExpr::integerValue() const {
  FeType *t = decl ? feUnqualified(decl->type) : nullptr;
  if (t && (t->kindWord & kFeKindEnumerator)) {
    const int64_t v = static_cast<FeEnumeratorType *>(t)->value;
    return type ? type->convertIntegerValue(v) : v;
  }
  return 0;
}

long double FeNameExpr::floatingValue() const { return static_cast<long double>(integerValue()); }

uintptr_t FeNameExpr::forwardQuery() {
  return decl && (decl->flags & kFeDeclBitField) ? reinterpret_cast<uintptr_t>(decl) : 0;
}

} // namespace orx::fe
