// The type correspondence test.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_expr.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"
#include "types/fe_type_helpers.h"

#include <cstdint>

namespace orx::fe {
namespace {

// The qualifiers of a member function: const, volatile, __unaligned.
constexpr uint8_t kMemberFunctionQualifiers = kFeQualConst | kFeQualVolatile | kFeQualUnaligned;

bool sameQualifiers(const FeType *a, const FeType *b) {
  constexpr uint32_t kBits = kFeKindConst | kFeKindVolatile | kFeKindUnaligned;
  return (a->kindWord & kBits) == (b->kindWord & kBits);
}

bool countsSigned(const FeType &t) {
  const uint32_t k = t.kindWord;
  if (k & kFeKindEnumerator)
    return true;
  if (k & kFeKindEnum)
    return k & kFeKindSigned;
  const uint32_t sc = t.sizeClass();
  if ((sc & 7) == 1)
    return (k & kFeKindSigned) || (!(k & kFeKindUnsigned) && feCharIsSigned());
  return (sc & 0x0e) && !(k & kFeKindUnsigned);
}

// The built-in letter of a type; an enumeration's is the one it was read with.
char letterOf(const FeType &t) {
  return t.form() == FeTypeForm::Enum ? static_cast<const FeEnumType &>(t).letter : t.letter();
}

// The type-name declaration a derived type's base was written with.
FeTypeDecl *written(const FeDecl *d) {
  return d ? dynamic_cast<FeTypeDecl *>(const_cast<FeDecl *>(d)) : nullptr;
}
FeTypeDecl *baseWritten(FeType *t) { return written(static_cast<FeDerivedType *>(t)->baseTypedef); }

FeTemplateTypeParamDecl *typeParameter(const FeDecl *d) {
  return d && (d->flags & kFeDeclTemplateParam)
             ? dynamic_cast<FeTemplateTypeParamDecl *>(const_cast<FeDecl *>(d))
             : nullptr;
}

// Whether TYPE (written with DECL) still has a parameter no type is bound to.
bool hasUnboundParameter(const FeType *type, const FeDecl *decl, int depth = 0) {
  if (const FeTemplateTypeParamDecl *p = typeParameter(decl))
    return p->flags & kFeDeclUnboundParam;
  if (!type || depth > 256)
    return false;
  if (const auto *f = dynamic_cast<const FeFunctionType *>(type)) {
    for (const FeParamEntry &e : f->params)
      if (hasUnboundParameter(e.type, e.typedefName, depth + 1))
        return true;
    return hasUnboundParameter(f->result, f->resultTypedef, depth + 1);
  }
  if (const auto *m = dynamic_cast<const FeMemberPointerType *>(type))
    if (hasUnboundParameter(m->cls, m->classTypedef, depth + 1))
      return true;
  if (const auto *d = dynamic_cast<const FeDerivedType *>(type))
    return hasUnboundParameter(d->base, d->baseTypedef, depth + 1);
  return false;
}

// A type parameter on one side: two unbound ones correspond at the same place of their lists;
// an unbound one is bound to the other side's type (when that has no unbound parameter); a
// bound one stands for its type. Answers a rank, or -1 to go on with the types in A and B.
int templateParameterSide(FeType *&a, FeTypeDecl *declA, FeType *&b, FeTypeDecl *declB) {
  FeTemplateTypeParamDecl *p = typeParameter(declA);
  if (!p)
    return -1;
  if (p->flags & kFeDeclUnboundParam) {
    if (FeTemplateTypeParamDecl *q = typeParameter(declB); q && (q->flags & kFeDeclUnboundParam))
      return p->index == q->index ? 18 : 0;
    if (hasUnboundParameter(b, declB))
      return 0;
    p->flags &= ~kFeDeclUnboundParam;
    p->type = b;
  }
  a = p->type;
  return -1;
}

// A name of a non-type template parameter no value is bound to yet.
FeTemplateParamDecl *unboundValueParameter(FeExpr *e) {
  auto *name = e && e->kindCode() == 42 ? static_cast<FeNameExpr *>(e) : nullptr;
  auto *p = name ? dynamic_cast<FeTemplateParamDecl *>(name->decl) : nullptr;
  return p && (p->flags & kFeDeclTemplateParam) && (p->flags & kFeDeclUnboundParam) ? p : nullptr;
}

// An array's bound: a template parameter given a value stands for that value.
int64_t boundOf(const FeArrayType &a) {
  auto *name = a.boundExpr && a.boundExpr->kindCode() == 42 ? static_cast<FeNameExpr *>(a.boundExpr)
                                                            : nullptr;
  auto *p = name ? dynamic_cast<FeTemplateParamDecl *>(name->decl) : nullptr;
  if (p && (p->flags & kFeDeclParamValue) && !(p->flags & kFeDeclUnboundParam))
    return static_cast<int64_t>(p->valueRecord()->value);
  return a.bound;
}

// An array bound that is a template parameter takes the other array's bound as its value.
void bindBound(FeTemplateParamDecl &p, int32_t bound) {
  p.flags &= ~kFeDeclUnboundParam;
  p.flags |= kFeDeclParamValue;
  p.valueRecord()->value = static_cast<uintptr_t>(static_cast<int64_t>(bound));
}

// A qualified type's qualifiers and base; a base written as a type parameter bound to a qualified
// type adds that type's qualifiers.
struct QualifiedParts {
  uint32_t qualifiers;
  FeType *base;
  FeTypeDecl *baseDecl;
};
QualifiedParts qualifiedParts(FeType *t) {
  auto *q = static_cast<FeQualifiedType *>(t);
  QualifiedParts parts{q->qualifiers(), q->base, baseWritten(t)};
  FeTemplateTypeParamDecl *p = typeParameter(parts.baseDecl);
  if (p && !(p->flags & kFeDeclUnboundParam) && p->type && p->type->isQualified()) {
    parts.qualifiers |= static_cast<FeQualifiedType *>(p->type)->qualifiers();
    parts.base = static_cast<FeQualifiedType *>(p->type)->base;
    parts.baseDecl = baseWritten(p->type);
  }
  return parts;
}

} // namespace

int feConversionRank(FeType *a, FeType *b, bool allowEnumLetter, FeTypeDecl *declA,
                     FeTypeDecl *declB) {
  if (const int r = templateParameterSide(a, declA, b, declB); r >= 0)
    return r;
  if (const int r = templateParameterSide(b, declB, a, declA); r >= 0)
    return r;
  if (!a || !b)
    return 0;
  if (a == b)
    return 18;
  // Members of class patterns stand for their counterparts in the other type's class.
  if (FeType *c = feCounterpartType(a, b))
    a = c;
  if (FeType *c = feCounterpartType(b, a))
    b = c;
  // Classes nested in instances correspond when their enclosing classes do.
  if (FeClassType *ca = feClassOf(a); ca && (ca->classFlags & FeClassType::kInstance))
    feMatchEnclosingInstance(a, b, declB);
  else if (FeClassType *cb = feClassOf(b); cb && (cb->classFlags & FeClassType::kInstance))
    feMatchEnclosingInstance(b, a, declA);
  if (a == b)
    return 18;
  const uint32_t ga = a->kindWord & 0xFFF00000u, gb = b->kindWord & 0xFFF00000u;
  if (ga != gb) {
    const bool aBuiltin = a->kindWord & (kFeKindArithmetic | kFeKindVoid);
    const bool bBuiltin = b->kindWord & (kFeKindArithmetic | kFeKindVoid);
    if (allowEnumLetter && ((aBuiltin && b->isEnum()) || (bBuiltin && a->isEnum())))
      return letterOf(*a) == letterOf(*b) && countsSigned(*a) == countsSigned(*b) ? 16 : 0;
    return 0;
  }
  if (ga == kFeKindArithmetic) {
    auto *ba = dynamic_cast<FeBuiltinType *>(a);
    auto *bb = dynamic_cast<FeBuiltinType *>(b);
    if (!ba || !bb)
      return 0;
    if (ba->letter() != bb->letter())
      return ba->letter() == 'A' && (b->kindWord & 0x68027F00u) ? 16 : 0;
    if (ba->modifier() == bb->modifier())
      return 18;
    if ((a->sizeClass() & 7) == 1)
      return 0;
    return countsSigned(*a) == countsSigned(*b) ? 16 : 0;
  }
  if (ga == kFeKindVoid)
    return 18;
  if (ga == kFeKindQualified) {
    const QualifiedParts qa = qualifiedParts(a);
    const QualifiedParts qb = qualifiedParts(b);
    if (qa.qualifiers != qb.qualifiers)
      return 0;
    return feConversionRank(qa.base, qb.base, allowEnumLetter, qa.baseDecl, qb.baseDecl);
  }
  if (ga == (kFeKindPointer & 0xFFF00000u)) {
    if ((a->kindWord ^ b->kindWord) & kFeKindSeg16)
      return 0;
    return feConversionRank(static_cast<FeDerivedType *>(a)->base,
                            static_cast<FeDerivedType *>(b)->base, false, baseWritten(a),
                            baseWritten(b));
  }
  if (ga == kFeKindReference)
    return feConversionRank(static_cast<FeDerivedType *>(a)->base,
                            static_cast<FeDerivedType *>(b)->base, false, baseWritten(a),
                            baseWritten(b));
  if (ga == kFeKindMemberPointer) {
    auto *ma = static_cast<FeMemberPointerType *>(a);
    auto *mb = static_cast<FeMemberPointerType *>(b);
    const int r1 = feConversionRank(ma->cls, mb->cls, false, written(ma->classTypedef),
                                    written(mb->classTypedef));
    if (!r1)
      return 0;
    const int r2 = feConversionRank(ma->base, mb->base);
    return r1 < r2 ? r1 : r2;
  }
  if (ga == (kFeKindArray & 0xFFF00000u)) {
    auto *aa = static_cast<FeArrayType *>(a);
    auto *ab = static_cast<FeArrayType *>(b);
    FeTemplateParamDecl *pa = unboundValueParameter(aa->boundExpr);
    FeTemplateParamDecl *pb = unboundValueParameter(ab->boundExpr);
    if (pa && pb) {
      if (pa->index != pb->index)
        return 0;
    } else if (pa || pb) {
      // A bound that is a parameter not bound yet takes the other array's bound, when that is a
      // number.
      FeArrayType *other = pa ? ab : aa;
      if (other->boundExpr)
        return 0;
      bindBound(pa ? *pa : *pb, other->bound);
    } else if (boundOf(*aa) != boundOf(*ab)) {
      return 0;
    }
    return feConversionRank(aa->base, ab->base, false, baseWritten(a), baseWritten(b));
  }
  if (ga == kFeKindFunction) {
    auto *fa = dynamic_cast<FeFunctionType *>(a);
    auto *fb = dynamic_cast<FeFunctionType *>(b);
    if (!fa || !fb || fa->params.size() != fb->params.size() || fa->varargs != fb->varargs ||
        ((fa->qualifiers ^ fb->qualifiers) & kMemberFunctionQualifiers))
      return 0;
    for (size_t i = 0; i < fa->params.size(); ++i)
      if (feConversionRank(fa->params[i].type, fb->params[i].type, false,
                           written(fa->params[i].typedefName),
                           written(fb->params[i].typedefName)) != 18)
        return 0;
    return feConversionRank(fa->result, fb->result, false, written(fa->resultTypedef),
                            written(fb->resultTypedef));
  }
  if (ga == kFeKindClass) {
    // Two instances of one template with equal argument lists.
    FeClassType *ca = feClassOf(a), *cb = feClassOf(b);
    return ca && cb && ca->templateArgs() && cb->templateArgs() &&
                   ca->enclosing == cb->enclosing &&
                   feTemplateArgListsEqual(ca->templateArgs(), cb->templateArgs())
               ? 18
               : 0;
  }
  return 0; // distinct enumerations and everything else never correspond
}

int feMatchOverrideSignature(FeFunctionType *f, FeFunctionType *g, int, const FeSrcPos *,
                             bool compareParameters) {
  if (!f || !g)
    return 0;
  if (compareParameters) {
    if (f->params.size() != g->params.size())
      return 0;
    for (size_t i = 0; i < f->params.size(); ++i)
      if (f->params[i].type != g->params[i].type &&
          feConversionRank(f->params[i].type, g->params[i].type) != 18)
        return 0;
  }
  if (f->varargs != g->varargs || ((f->qualifiers ^ g->qualifiers) & kMemberFunctionQualifiers))
    return 0;
  FeType *r = f->result;
  FeType *s = g->result;
  if (!r || !s)
    return r == s ? 18 : 0;
  if (r->isQualified() && s->isQualified() && sameQualifiers(r, s)) {
    r = feDerivedBase(r);
    s = feDerivedBase(s);
  }
  const bool pointers = r->isPointer() && s->isPointer();
  if (!pointers && !(r->isReference() && s->isReference()))
    return feConversionRank(r, s);
  // A covariant result: pointers or references to a class and to one of its bases.
  r = feDerivedBase(r);
  s = feDerivedBase(s);
  while (r->isQualified() && s->isQualified()) {
    if (!sameQualifiers(r, s))
      return 0;
    r = feDerivedBase(r);
    s = feDerivedBase(s);
  }
  FeClassType *rc = feClassOf(r);
  FeClassType *sc = feClassOf(s);
  if (rc && sc) {
    if (rc == sc || feConversionRank(rc, sc) > 0)
      return 18;
    return feCovariantReturns() && rc->findBasePath(sc) ? 18 : 0;
  }
  return r == s ? 18 : feConversionRank(r, s);
}

} // namespace orx::fe
