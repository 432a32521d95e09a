// Least stand-ins until the declaring operations of "C++ front end:
// expression nodes, type nodes, layout and operand descriptors" and "C++ front end: checking,
// folding and evaluating expressions" are built: a declarator chain gives the type it spells (no
// declaration is entered, no message given), and a declaration item records what it declared.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_expr.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cstdint>

namespace orx::fe {

namespace {

FeType *qualify(FeType *t, uint32_t partFlags) {
  if (partFlags & (kFePartConst | kFePartVolatile | kFePartUnaligned))
    return FeType::qualifiedVariant(partFlags & kFePartConst, partFlags & kFePartVolatile, t,
                                    nullptr, partFlags & kFePartUnaligned);
  return t;
}

FeType *applyInner(FeAbstract *inner, FeType *t) {
  return t && inner ? inner->apply(t, nullptr) : t;
}

} // namespace

FeType *FePointerPart::apply(FeType *type, const FeDecl *typedefDecl) {
  if (type->isReference())
    return nullptr;
  return applyInner(inner, qualify(FeType::pointerTo(type, typedefDecl), flags));
}

FeType *FeReferencePart::apply(FeType *type, const FeDecl *typedefDecl) {
  if (type->isReference() || type->isVoid())
    return nullptr;
  return applyInner(inner, FeType::referenceTo(type, typedefDecl));
}

FeType *FeMemberPointerPart::apply(FeType *type, const FeDecl *typedefDecl) {
  FeClassType *cls =
      classDecl && classDecl->type ? classDecl->type->unqualified()->asClass() : nullptr;
  if (!cls || type->isReference() || type->isVoid())
    return nullptr;
  return applyInner(inner,
                    qualify(FeType::memberPointerTo(type, typedefDecl, cls, nullptr), flags));
}

FeType *FeArrayPart::apply(FeType *type, const FeDecl *typedefDecl) {
  if (type->isFunction() || type->isReference() || type->isVoid())
    return nullptr;
  FeArrayType *a = FeType::arrayOf(type, typedefDecl);
  if (bound && (bound->flags & kFeExprConstant) && bound->type) {
    const int64_t v = bound->integerValue();
    if (v < 0 || v > INT32_MAX)
      return nullptr;
    a->bound = static_cast<int32_t>(v);
  } else if (bound) {
    feStoreCounted(a->boundExpr, bound);
  }
  return applyInner(inner, a);
}

FeType *FeFunctionPart::apply(FeType *type, const FeDecl *typedefDecl) {
  if (type->isFunction() || type->isArray())
    return nullptr;
  FeFunctionType *f = feNewFunctionType(type, typedefDecl);
  for (FeDeclarator *d : params) {
    FeType *p = d->type();
    if (!p || p->isVoid())
      return nullptr;
    // Parameters of array and function types are pointers.
    if (p->isArray())
      p = FeType::pointerTo(p->arrayElement(), nullptr);
    else if (p->isFunction())
      p = FeType::pointerTo(p, nullptr);
    f->params.push_back(
        FeParamEntry{p, d->specifiers ? d->specifiers->typedefDecl : nullptr, d->defaultText});
    FeParamWithDefault &given = f->params.back().defaultArgument;
    given.setExpression(d->defaultArgument);
    if (d->savedTokens)
      given.setSavedTokens(feCloneTokenChain(d->savedTokens), d->parseScope, d->outerScope);
  }
  f->varargs = flags & kFePartEllipsis;
  f->qualifiers = static_cast<uint8_t>((flags & kFePartConst ? kFeQualConst : 0) |
                                       (flags & kFePartVolatile ? kFeQualVolatile : 0));
  return applyInner(inner, f);
}

FeType *FeNamePart::apply(FeType *type, const FeDecl *) { return type; }

FeType *FeBitFieldPart::apply(FeType *type, const FeDecl *) { return type; }

void FeDeclItem::declare() {
  if (!specifiers || !declarator)
    return;
  FeType *t = feCheckDeclSpecifiers(specifiers, scope, position);
  if (t)
    t = declarator->apply(t, specifiers->typedefDecl);
  FeAbstract *p = declarator;
  while (p && !(p->flags & kFePartName))
    p = p->inner;
  declaredList.push_back({p ? static_cast<FeNamePart *>(p)->ident : nullptr, t});
}

} // namespace orx::fe
