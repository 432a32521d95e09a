// The conversion protocol: default answers, qualified targets and sources, reference sources, the
// tests the kinds of type share and the conversion node.
#include "fe/fe_conversion.h"

#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <memory>

namespace orx::fe {
namespace {

// Ranks how well an expression converts to a target type and, when asked to apply, rewrites the
// expression to match. Rank 0 means no conversion and 18 an identical type; the identity test
// alone answers -1, for undecided. Qualified types peel off one layer, record it in the flags and
// pass the question to their base type, reference sources are dereferenced first, and an
// overloaded name is resolved against the target. The expression slot is passed by reference and
// may hold another node after a call, so methods keep the old pointer and compare.
constexpr uint32_t kQualifierBits = kFeKindConst | kFeKindVolatile | kFeKindUnaligned;
// Walks of qualification levels stop here, as the decoder and the parser do.
constexpr int kMaxLevels = 256;

// The bits count only when the outermost layer is a qualification; a kind word that has them set
// on another form of type yields 0.
uint32_t qualifierBits(const FeType *t) {
  return t->isQualified() ? t->kindWord & kQualifierBits : 0;
}

// Both arguments must already be known to be member pointers, since the casts are unchecked.
bool sameMemberClass(FeType *a, FeType *b) {
  return feConversionRank(static_cast<FeMemberPointerType *>(a)->cls,
                          static_cast<FeMemberPointerType *>(b)->cls) == 18;
}

// The qualification conversion over pointer (or member-pointer) levels, as the standard states
// it: every level's target qualifiers cover the source's, and where qualifiers are added every
// outer target level is const.
bool similarLevels(FeType *s, FeType *t, bool *adds, bool memberPointers) {
  // The outermost level has nothing outside it, so qualifiers may be added there freely. For
  // char** to const char** the pointees are char* and const char*: level 0 adds nothing and its
  // target is not const, so the const added at level 1 is refused. With const char* const* as the
  // target, level 0 is const and level 1 passes.
  bool outerConst = true;
  bool added = false;
  for (int level = 0; s && t && level < kMaxLevels; ++level) {
    bool a = false;
    if (!feQualifiersCovered(s, t, &a))
      return false;
    if (a) {
      if (!outerConst)
        return false;
      added = true;
    }
    FeType *su = feOneQualification(s);
    FeType *tu = feOneQualification(t);
    // The member-pointer tests must come first, because sameMemberClass casts without checking.
    const bool step =
        memberPointers ? su->isMemberPointer() && tu->isMemberPointer() && sameMemberClass(su, tu)
                       : fePointerPairCompatible(su, tu, true);
    // The first pair that is not a further pointer level ends the walk, and these innermost types
    // must then be identical. Only here is adds written, so after a refusal at an earlier level
    // the caller's variable keeps its old value.
    if (!step) {
      if (adds)
        *adds = added;
      return feConversionRank(su, tu) == 18;
    }
    // Once one target level lacks const this stays false for all deeper levels.
    outerConst = outerConst && (qualifierBits(t) & kFeKindConst);
    s = feDerivedBase(su);
    t = feDerivedBase(tu);
  }
  // Reached when a level has no type or the level limit is hit; both count as not similar.
  return false;
}

} // namespace

const char *feTypeTextVia(FeType *type, const FeDecl *typedefName) {
  return typedefName ? typedefName->printName() : type->declText();
}

bool feWarningOn(int n) {
  const FeMessageGroups *groups = feMessageGroups();
  return groups && n >= 0 && n < 64 && groups->switches[n];
}

// A function type with the linkage flag set does not convert, unless generatedToo is given and the
// expression itself is marked as generated.
bool feFunctionConvertsToAddress(const FeType *type, const FeExpr &expr, bool generatedToo) {
  constexpr uint32_t kLinkageInName = 0x8;
  const auto *f = dynamic_cast<const FeFunctionType *>(type);
  return f && (!(f->functionFlags & kLinkageInName) ||
               (generatedToo && (expr.flags & kFeExprGenerated)));
}

// Removes at most one qualification layer. typedefName is written only when a layer was removed,
// so callers that need a value in either case must set it beforehand.
FeType *feOneQualification(FeType *type, const FeDecl **typedefName) {
  if (type && type->isQualified()) {
    if (typedefName)
      *typedefName = static_cast<FeDerivedType *>(type)->baseTypedef;
    return feDerivedBase(type);
  }
  return type;
}

// The result says that the target has at least the source's qualifiers. From const to const
// volatile it is true with adds set; from const to volatile it is false, yet adds is still set
// because volatile is new.
bool feQualifiersCovered(const FeType *source, const FeType *target, bool *adds) {
  const uint32_t s = qualifierBits(source);
  const uint32_t t = qualifierBits(target);
  if (adds)
    *adds = (t & ~s) != 0;
  return (s & ~t) == 0;
}

// The test has a direction: b is the target. With arraysToo an array pairs only with an array and
// a pointer only with a pointer; without it a pointer target accepts any source that has the
// pointer bit, and an array target is refused.
bool fePointerPairCompatible(const FeType *a, const FeType *b, bool arraysToo) {
  if (!a || !b || !(a->kindWord & kFeKindPointer) || !(b->kindWord & kFeKindPointer))
    return false;
  if (b->isPointer())
    return !arraysToo || a->isPointer();
  if (!b->isArray() || !arraysToo || !a->isArray())
    return false;
  const int32_t want = static_cast<const FeArrayType *>(b)->bound;
  const int32_t have = static_cast<const FeArrayType *>(a)->bound;
  // A target bound of -1 accepts every source bound. Otherwise the source bound must be known and
  // equal: 3 to -1 passes, while -1 to 3 and 3 to 4 fail.
  return want == -1 || (have >= 0 && have == want);
}

bool feSimilarPointers(FeType *sourcePointee, const FeDecl *, FeType *targetPointee, const FeDecl *,
                       bool *adds) {
  return similarLevels(sourcePointee, targetPointee, adds, false);
}

bool feSimilarMemberPointers(FeType *sourcePointee, const FeDecl *, FeType *targetPointee,
                             const FeDecl *, bool *adds) {
  return similarLevels(sourcePointee, targetPointee, adds, true);
}

FeExpr *makeConvertExpr(FeExpr *operand, FeType *type, const FeDecl *typedefName,
                        uint32_t convFlags) {
  FeExpr *n = makeConvertExpr(operand->scope, operand->position, type, operand, 0);
  // A conversion written in the source loses the generated mark that the new node may carry.
  if (convFlags & (kFeConvExplicit | kFeConvFromSource))
    n->flags &= ~kFeExprGenerated;
  n->flags |= operand->flags & kFeExprCopiedMark;
  n->typeSpelling = typedefName;
  return n;
}

// The check may replace the node, so the conversion works on what the slot holds afterwards, and
// that node is returned.
FeExpr *feCheckAndConvert(FeType *type, FeExpr *&expr) {
  expr->check(kFeModeFetched, expr);
  type->implicitRank(0, expr, nullptr, true);
  return expr;
}

// Returns -1 when the types differ, which tells the caller to go on with its own rules; 0 is
// final, for an expression without a type.
int feIdentityRank(FeType *target, uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                   bool apply) {
  if (!expr || !expr->type)
    return 0;
  if (expr->type == target)
    return feFinishConversion(18, flags, expr, target, targetTypedef, apply, false);
  return -1;
}

int feFinishConversion(int rank, uint32_t flags, FeExpr *&expr, FeType *target,
                       const FeDecl *targetTypedef, bool apply, bool replaced) {
  if (!apply || !expr)
    return rank;
  // A newly built tree is checked before the target type is stamped on it, so that the type set
  // below is the one that remains.
  if (replaced)
    expr->check(kFeModeFetched, expr);
  if (rank && expr->type) {
    expr->type = target;
    expr->typeSpelling = targetTypedef;
    // The result of an explicit conversion is a value, so it can be neither assigned to nor bound
    // as an lvalue.
    if (flags & kFeConvExplicit)
      expr->flags &= ~(kFeExprModifiable | kFeExprLvalue);
  }
  return rank;
}

// Lends the expression another type for the lifetime of this object. The expression must not be
// null, as its current type is read at once.
FeTemporaryRetype::FeTemporaryRetype(FeExpr *expr, FeType *type, const FeDecl *typedefName)
    : expr_(expr), type_(expr->type), typedef_(expr->typeSpelling) {
  expr->type = type;
  expr->typeSpelling = typedefName;
}

FeTemporaryRetype::~FeTemporaryRetype() {
  // A null expr_ means there is nothing to put back, and the lent or later type stays.
  if (expr_) {
    expr_->type = type_;
    expr_->typeSpelling = typedef_;
  }
}

int FeType::implicitRank(uint32_t, FeExpr *&, const FeDecl *, bool, int *, FeConvCandidates *) {
  return 0;
}

int FeType::implicitRankFrom(uint32_t, FeExpr *&, FeType *, const FeDecl *, bool,
                             FeConvCandidates *, int *, bool *ambiguous) {
  if (ambiguous)
    *ambiguous = false;
  return 0;
}

int FeQualifiedType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                                  bool apply, int *message, FeConvCandidates *candidates) {
  FeExpr *e = expr;
  if (!e || !e->type)
    return 0;
  if (kindWord & kFeKindConst)
    flags |= kFeConvTargetConst;
  FeType *r = e->type;
  const bool baseIsReference = base->isReference();
  // The same qualifiers on both sides: the base types decide.
  const bool strip = r->isQualified() && qualifierBits(r) == qualifiers() && !baseIsReference;
  // Every return without keep() gives the node its old type back, so a mere ranking or a failed
  // conversion leaves it as it was.
  FeTemporaryRetype retype(e, strip ? feDerivedBase(r) : r,
                           strip ? static_cast<FeDerivedType *>(r)->baseTypedef : e->typeSpelling);
  const int rank = base->implicitRank(flags, expr, baseTypedef, apply, message, candidates);
  if (!apply || !rank)
    return rank;
  FeExpr *now = expr;
  if (flags & kFeConvExplicit)
    now->flags &= ~kFeExprLvalue;
  if ((now->flags & kFeExprLvalue) && (kindWord & kFeKindConst))
    now->flags &= ~kFeExprModifiable;
  // The base conversion worked with the unqualified type, so the full one is put on here. If the
  // node is still the original, keep() must be called, or the destructor would overwrite this type
  // on return.
  if (now->type && !baseIsReference) {
    if (now == e)
      retype.keep();
    now->type = this;
    now->typeSpelling = targetTypedef;
  }
  return rank;
}

int FeQualifiedType::implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target,
                                      const FeDecl *targetTypedef, bool apply,
                                      FeConvCandidates *candidates, int *message, bool *ambiguous) {
  // With neither a target nor a kind of type to look for, there is nothing to search.
  if (!target && !(flags & kFeConvKindMask))
    return 0;
  if (kindWord & kFeKindConst)
    flags |= kFeConvSourceConst;
  if (kindWord & kFeKindVolatile)
    flags |= kFeConvSourceVolatile;
  if (kindWord & kFeKindUnaligned)
    flags |= kFeConvSourceUnaligned;
  // Equal qualifiers on both sides cancel out: they are noted in the flags and the target loses
  // its layer, just as the source does below. From const A to const int the search goes on from A
  // to int, with both const flags set.
  if (target && target->isQualified() && qualifierBits(target) == qualifiers()) {
    if (kindWord & kFeKindConst)
      flags |= kFeConvTargetConst;
    if (kindWord & kFeKindVolatile)
      flags |= kFeConvTargetVolatile;
    if (kindWord & kFeKindUnaligned)
      flags |= kFeConvTargetUnaligned;
    targetTypedef = static_cast<FeDerivedType *>(target)->baseTypedef;
    target = feDerivedBase(target);
  }
  FeExpr *e = expr;
  FeTemporaryRetype retype(e, base, baseTypedef);
  int rank = 0;
  // A class source goes through its conversion functions; for any other source the target type
  // decides.
  if (FeClassType *cls = feClassOf(base)) {
    rank = cls->findConversionFunction(flags, expr, target, targetTypedef, apply, ambiguous,
                                       candidates, nullptr);
  } else {
    if (ambiguous)
      *ambiguous = false;
    if (target)
      rank = target->implicitRank(flags, expr, targetTypedef, apply, message, candidates);
  }
  // If the slot now holds another node, the original gets its qualified type back; if not, the
  // converted type must survive the destructor.
  if (apply && rank && expr == e)
    retype.keep();
  return rank;
}

int FeReferenceType::implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target,
                                      const FeDecl *targetTypedef, bool apply,
                                      FeConvCandidates *candidates, int *message, bool *ambiguous) {
  if (ambiguous)
    *ambiguous = false;
  if (!target)
    return 0;
  // Ranking must not change the tree, so the expression only poses as the referent for the length
  // of the call.
  if (!apply) {
    FeTemporaryRetype retype(expr, base, baseTypedef);
    return target->implicitRank(flags, expr, targetTypedef, false, message, candidates);
  }
  // The node has to carry the reference type when the indirection is made around it; the lines
  // after it then describe the referent.
  expr->type = this;
  feIndirectInPlace(kFeModeFetched, expr);
  // The referent is the object the reference designates.
  expr->type = base;
  expr->typeSpelling = baseTypedef;
  expr->flags |= kFeExprLvalue;
  if (!(qualifierBits(base) & kFeKindConst))
    expr->flags |= kFeExprModifiable;
  return target->implicitRank(flags, expr, targetTypedef, true, message, candidates);
}

int FePlaceholderType::implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target,
                                        const FeDecl *targetTypedef, bool apply,
                                        FeConvCandidates *candidates, int *, bool *ambiguous) {
  if (ambiguous)
    *ambiguous = false;
  if (!target || (flags & kFeConvNoOverloadPick))
    return 0;
  // The function type the target designates.
  FeType *wanted = target;
  bool memberPointer = false;
  // Strips the target down to what it finally designates. For a const pointer to function, the
  // first round removes const, the second the pointer, and the third stops at the function type.
  for (int level = 0; wanted && level < kMaxLevels; ++level) {
    if (wanted->isQualified() || wanted->isPointer() || wanted->isReference()) {
      wanted = feDerivedBase(wanted);
    } else if (wanted->isMemberPointer()) {
      memberPointer = true;
      wanted = feDerivedBase(wanted);
    } else {
      break;
    }
  }
  auto *name = dynamic_cast<FeNameExpr *>(expr);
  if (!wanted || !wanted->isFunction() || !name || !name->decl)
    return 0;
  FeDecl *selected = nullptr;
  // The whole overload chain is walked even after a match, since a second identical one makes the
  // choice ambiguous and yields 0.
  for (FeDecl *d = const_cast<FeDecl *>(name->decl->firstDecl()); d; d = d->nextDecl()) {
    if (!d->type || feConversionRank(d->type, wanted) != 18)
      continue;
    if (selected)
      return 0; // ambiguous
    selected = d;
  }
  if (!selected)
    return 0;
  // The choice goes into a new name node, so the original overloaded name stays untouched if the
  // conversion fails or is only ranked.
  auto n = std::make_unique<FeNameExpr>(name->scope, name->position);
  n->flags = (n->flags & ~kFeExprGenerated) | (name->flags & kFeExprGenerated) |
             (name->flags & kFeNameQualified);
  n->ident = name->ident;
  n->spelling = name->spelling;
  feStoreCounted(n->qualifyingScope, name->qualifyingScope);
  n->decl = selected;
  n->type = selected->type;
  FeExprRef chosen(n.release());
  // A target that goes through a member pointer needs an explicit address-of around the name; it
  // takes over the name's generated mark.
  if (memberPointer) {
    const uint32_t generated = chosen.node->flags & kFeExprGenerated;
    FeExpr *address = makeAddressOfExpr(chosen.node->scope, chosen.node->position, chosen.node);
    address->flags = (address->flags & ~kFeExprGenerated) | generated;
    feStoreExpr(chosen.node, address);
  }
  chosen.node->check(kFeModeFetched, chosen.node);
  // The ranking treats an expression without a type as not convertible, so an address that the
  // check left untyped is given the target type.
  if (memberPointer && !chosen.node->type)
    chosen.node->type = target;
  const int rank =
      target->implicitRank(flags, chosen.node, targetTypedef, apply, nullptr, candidates);
  if (apply && rank)
    feStoreExpr(expr, chosen.node);
  return rank;
}

} // namespace orx::fe
