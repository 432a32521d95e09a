// Conversions that involve class types: copies of the same class, derived-to-base objects and the
// class's conversion functions, with the cache that serves repeated rankings.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <cstring>
#include <list>

namespace orx::fe {
namespace {

// Both the length of a search and, in effect, the size of the cache: the list grows to 51 entries,
// and from then on the entry behind the first 50 is reused.
constexpr size_t kCacheSearched = 50;

// Class flags that decide how objects are copied.
constexpr uint32_t kClassComplete = 0x1;
constexpr uint32_t kClassCopyAssigned = 0x8000;
// Rules out a bitwise copy in isBitwiseCopyable, but does not by itself make
// feNeedsConstructorCopy ask for a constructor.
constexpr uint32_t kClassDestructor = 0x80000;
constexpr uint32_t kClassCopyConstructed = 0x100000;
// Cancels kClassCopyConstructed only; a class marked kClassCopyAssigned still needs a constructor
// to copy it.
constexpr uint32_t kClassCopyTrivial = 0x200000;

// Set when the cache has gone at exit: class types destroyed after it have nothing to forget.
bool cacheGone = false;

struct ConversionCache {
  ~ConversionCache() { cacheGone = true; }
  std::list<FeConversionCacheEntry> entries;
};

// Created on first use. A std::list keeps its elements at fixed addresses when they are moved to
// the front, so an entry handed out stays where it is while others are added.
std::list<FeConversionCacheEntry> &cache() {
  static ConversionCache made;
  return made.entries;
}

// Conversion functions carry the encoded names of operators to a type.
bool isConversionFunction(const FeDecl *d) {
  // Only the four-character prefix is compared, and the declaration must also have a function
  // type.
  return d && d->ident && d->type && d->type->isFunction() &&
         std::strncmp(d->ident->text, "__op", 4) == 0;
}

bool integralType(FeType *t) {
  return !t->isPointer() && !t->isFunction() && (t->kindWord & kFeKindIntegralMask);
}
bool arithmeticType(FeType *t) {
  return !t->isPointer() && !t->isFunction() && (t->kindWord & kFeKindArithmeticOrEnumMask);
}

// A rank of 0 means the function cannot serve. Between equal ranks the lower penalties win, the
// qualification penalty before the object penalty.
struct Candidate {
  FeDecl *decl = nullptr;
  int rank = 0;
  int qualificationPenalty = 0;
  int objectPenalty = 0;
  FeType *result = nullptr;
};

// The rank of one conversion function's result for the request.
Candidate rankCandidate(FeDecl *d, uint32_t flags, FeExpr *&expr, FeType *target) {
  // There are two kinds of request: conversion to a given target type, or, with kFeConvKindMask
  // bits set, to any type of a wanted kind. The early returns leave the rank at 0, which search()
  // discards.
  Candidate c;
  c.decl = d;
  auto *fn = static_cast<FeFunctionType *>(d->type);
  const uint8_t q = fn->qualifiers;
  if (flags & kFeConvNoConversionFunctions)
    return c;
  // The function must have every qualifier the source object has, so a const object can use only
  // const conversion functions.
  if (((flags & kFeConvSourceConst) && !(q & kFeKindConst)) ||
      ((flags & kFeConvSourceVolatile) && !(q & kFeKindVolatile)) ||
      ((flags & kFeConvSourceUnaligned) && !(q & kFeKindUnaligned)))
    return c;
  const uint32_t objectQualifiers =
      ((flags & kFeConvSourceConst) ? uint32_t{kFeKindConst} : 0u) |
      ((flags & kFeConvSourceVolatile) ? uint32_t{kFeKindVolatile} : 0u) |
      ((flags & kFeConvSourceUnaligned) ? uint32_t{kFeKindUnaligned} : 0u);
  // The function has a qualifier the object lacks. The penalty lets a non-const object prefer a
  // non-const function over a const one with the same result.
  if (q & ~objectQualifiers & (kFeKindConst | kFeKindVolatile | kFeKindUnaligned))
    c.objectPenalty = 1;
  FeType *r = fn->result;
  if (!r)
    return c;
  const bool kindRequest = flags & kFeConvKindMask;
  // Without a reference target, the type referred to is what counts.
  if (r->isReference() && !(target && target->isReference()))
    r = static_cast<FeDerivedType *>(r)->base;
  // Under an explicit cast a result whose qualifiers differ from the target's, in either
  // direction, still serves but loses against an exact match.
  if (!kindRequest && (flags & kFeConvExplicit) && target &&
      (!feQualifiersCovered(r, target) || !feQualifiersCovered(target, r)))
    c.qualificationPenalty = 1;
  c.result = r;
  FeType *r1 = feOneQualification(r);
  if (!kindRequest) {
    int rank = feConversionRank(r1, target);
    bool adds = false;
    // Similar pointers or references count as exact at 18, or as 17 when qualifiers have to be
    // added.
    if (!rank &&
        ((target->isPointer() && (r1->kindWord & kFeKindPointer)) ||
         (target->isReference() && r1->isReference())) &&
        feSimilarPointers(static_cast<FeDerivedType *>(r1)->base, nullptr,
                          static_cast<FeDerivedType *>(target)->base, nullptr, &adds))
      rank = 18 - (adds ? 1 : 0);
    // Short of an exact match, a target that is neither a class nor a reference to one ranks the
    // result itself, and its answer replaces the rank found above. The operand lends its node: it
    // gets the result type and matching lvalue marks for the call, and the marks are put back
    // afterwards.
    if (rank != 18 && !feClassOrReferredClass(target)) {
      FeExpr *e = expr;
      const uint32_t marks = e->flags;
      FeTemporaryRetype retype(e, r, nullptr);
      if (r->isReference())
        e->flags |= kFeExprLvalue | kFeExprLvalueCompanion;
      else
        e->flags &= ~(kFeExprLvalue | kFeExprLvalueCompanion);
      rank = target->implicitRank(flags, expr, nullptr, false);
      e->flags = marks;
    }
    c.rank = rank;
    return c;
  }
  int rank = 0;
  // With refinement some matches drop from 16 to 14, which findConversionFunction then answers
  // with 4 instead of 6.
  const bool refine = flags & kFeConvRefineKinds;
  constexpr uint32_t kPromotable = 0x60001500;
  if ((flags & kFeConvWantPointer) && r1->isPointer())
    rank = 16;
  else if ((flags & kFeConvWantIntegral) && integralType(r1))
    rank = refine && (r1->kindWord & kPromotable) ? 14 : 16;
  else if ((flags & kFeConvWantArithmetic) && arithmeticType(r1))
    rank =
        refine && !(integralType(r1) && !(r1->kindWord & kPromotable)) && !(r1->kindWord & 0x7000)
            ? 14
            : 16;
  else if ((flags & kFeConvWantMemberPointer) && r1->isMemberPointer())
    rank = 16;
  // In a kind request a target only filters: the result must share a usual arithmetic type with it
  // or, if the target is a class, convert to it.
  if (rank == 16 && target) {
    if (target->form() != FeTypeForm::Class) {
      if (!feUsualArithmeticType(target, r1, FeSrcPos{}))
        rank = 0;
    } else {
      // A throwaway leaf of the result type stands for the call's value. It is held in a slot
      // because implicitRankFrom takes the expression by reference, and storing null at the end
      // lets it go.
      FeExpr *leaf = makeTypedLeafExpr(expr->scope, expr->position, r1);
      FeExpr *held = nullptr;
      feStoreExpr(held, leaf);
      // The kind bits are removed so that the nested request asks for the class itself.
      if (!r1->implicitRankFrom(flags & ~kFeConvKindMask, held, target, nullptr, false, nullptr,
                                nullptr, nullptr))
        rank = 0;
      feStoreExpr(held, nullptr);
    }
  }
  c.rank = rank;
  return c;
}

bool sameResult(const Candidate &a, const Candidate &b) {
  return a.result == b.result || feConversionRank(a.result, b.result) == 18;
}

// The search over the class's conversion functions and their overloads.
void search(FeClassType &cls, uint32_t flags, FeExpr *&expr, FeType *target,
            FeConversionCacheEntry &out) {
  // Keeps the best candidate and the list of those equal to it. More than one entry in that list
  // at the end means the conversion is ambiguous.
  Candidate best;
  out.ties.decls.clear();
  for (FeBinding *b = cls.members.head; b; b = b->link) {
    if (!isConversionFunction(b->decl))
      continue;
    for (FeDecl *d = b->decl; d; d = d->nextDecl()) {
      if (!isConversionFunction(d))
        continue;
      const Candidate c = rankCandidate(d, flags, expr, target);
      // Ranks up to 6 do not take part, so the best rank is either 0 or at least 7.
      if (c.rank <= 6)
        continue;
      if (c.rank > best.rank) {
        best = c;
        out.ties.decls.assign(1, d);
        continue;
      }
      if (c.rank < best.rank)
        continue;
      // The ranks are equal here. For a non-const object, `operator int()` and `operator int()
      // const` have the same result but object penalties 0 and 1, so the first wins and no
      // ambiguity remains.
      if (sameResult(c, best) || c.rank > 14) {
        if (c.qualificationPenalty != best.qualificationPenalty ||
            c.objectPenalty != best.objectPenalty) {
          const bool better = c.qualificationPenalty < best.qualificationPenalty ||
                              (c.qualificationPenalty == best.qualificationPenalty &&
                               c.objectPenalty < best.objectPenalty);
          if (better) {
            best = c;
            out.ties.decls.assign(1, d);
          }
          continue;
        }
        // A reference result of a high rank becomes the remembered best but stays a tie.
        if (c.result && c.result->isReference() && c.rank > 14)
          best = c;
      }
      // Nothing separates this function from the best one, so it joins the ties.
      out.ties.decls.push_back(d);
    }
  }
  out.bestRank = best.rank;
  out.best = best.decl;
}

} // namespace

// True means ENTRY holds an earlier answer. False means ENTRY is new and holds just its key, and
// the caller must fill in the result. Either way it is now at the front of the list.
bool feConversionCacheLookup(const FeType *source, const FeType *target, uint32_t flags, bool apply,
                             FeConversionCacheEntry *&entry) {
  auto &entries = cache();
  size_t seen = 0;
  for (auto it = entries.begin(); it != entries.end() && seen < kCacheSearched; ++it, ++seen) {
    if (it->source == source && it->target == target && it->flags == flags && it->apply == apply) {
      // Moving a hit to the front keeps recently used entries within the searched part and leaves
      // the oldest at the end for reuse.
      entries.splice(entries.begin(), entries, it);
      entry = &entries.front();
      return true;
    }
  }
  // With 50 entries a 51st is added; with 51 the last one, at index 50, is moved to the front and
  // overwritten.
  if (entries.size() > kCacheSearched) {
    auto reused = std::next(entries.begin(), kCacheSearched);
    entries.splice(entries.begin(), entries, reused);
  } else {
    entries.emplace_front();
  }
  FeConversionCacheEntry &e = entries.front();
  // A reused entry must lose its old best function and ties before it gets the new key.
  e = FeConversionCacheEntry{};
  e.source = source;
  e.target = target;
  e.flags = flags;
  e.apply = apply;
  entry = &e;
  return false;
}

// Destroys the entries, so no entry pointer from feConversionCacheLookup may be used after this.
void feConversionCacheClear() { cache().clear(); }
size_t feConversionCacheSize() { return cache().size(); }

// Removes the answers found for this class as the source, since a key is a bare address that
// another type could later have. The test of cacheGone comes first because cache() would otherwise
// return a list already destroyed.
void feConversionCacheForget(const FeType *cls) {
  if (cacheGone)
    return;
  cache().remove_if([cls](const FeConversionCacheEntry &e) { return e.source == cls; });
}

bool feNeedsConstructorCopy(const FeClassType &c) {
  return ((c.classFlags & kClassCopyConstructed) && !(c.classFlags & kClassCopyTrivial)) ||
         (c.classFlags & kClassCopyAssigned);
}

bool FeClassType::isBitwiseCopyable() {
  // The answer for an incomplete class is not stored, so it is worked out afresh once the class is
  // complete.
  if (!(classFlags & kClassComplete))
    return true;
  // bitwiseCopyable holds 0 for not yet known, 1 for no and 2 for yes. Class flags changed after
  // the first answer have no effect on it.
  if (!bitwiseCopyable) {
    const bool copyable =
        !(((classFlags & kClassCopyConstructed) && !(classFlags & kClassCopyTrivial)) ||
          (classFlags & (kClassCopyAssigned | kClassDestructor)));
    bitwiseCopyable = copyable ? 2 : 1;
  }
  return bitwiseCopyable == 2;
}

// Answers 0 for no conversion, 4 for a best rank below 15 and 6 from 15 up; BESTRANK receives the
// finer rank. When applying, EXPR becomes a call of the chosen function, converted further to the
// target if needed.
int FeClassType::findConversionFunction(uint32_t flags, FeExpr *&expr, FeType *target,
                                        const FeDecl *targetTypedef, bool apply, bool *ambiguous,
                                        FeConvCandidates *candidates, int *bestRank) {
  if (ambiguous)
    *ambiguous = false;
  FeExpr *e = expr;
  // A missing target makes sense only for a request by kind.
  if (!e || (!target && !(flags & kFeConvKindMask)))
    return 0;
  if (apply)
    e->checkComplete(nullptr, nullptr);
  FeConversionCacheEntry *entry = nullptr;
  // EXPR is not part of the key, so a ranking must depend on it only through what FLAGS say about
  // the source.
  if (!feConversionCacheLookup(this, target, flags, apply, entry))
    search(*this, flags, expr, target, *entry);
  // The results are copied out because the calls below can run further conversions, and those can
  // reuse this cache entry.
  const int best = entry->bestRank;
  FeDecl *chosen = entry->best;
  const std::vector<FeDecl *> ties = entry->ties.decls;
  if (candidates)
    candidates->decls = ties;
  if (ambiguous)
    *ambiguous = ties.size() > 1;
  if (!best)
    return 0;
  if (bestRank)
    *bestRank = best;
  const int answer = best < 15 ? 4 : 6;
  if (!apply)
    return answer;
  // Ambiguity is reported only when applying; a caller that just ranks gets the normal answer and
  // learns of it through AMBIGUOUS. Setting the checked mark and clearing the type shows later
  // steps that the expression has failed.
  if (ties.size() > 1) {
    if (target)
      feReportAtNode(*e, 3271, declText(), feTypeTextVia(target, targetTypedef));
    else
      feReportAtNode(*e, 3270, declText());
    for (FeDecl *d : ties)
      feReportAtNode(*e, 3111, d->printName(true));
    e->flags |= kFeExprChecked;
    e->type = nullptr;
    return 0;
  }
  // The source's qualifiers arrive as flags beside the plain class type, so they are put back on
  // the object before the member call is built on it.
  if (flags & kFeConvSourceQualifiers)
    e->type = qualifiedVariant(flags & kFeConvSourceConst, flags & kFeConvSourceVolatile, this,
                               nullptr, flags & kFeConvSourceUnaligned);
  auto *fn = static_cast<FeFunctionType *>(chosen->type);
  FeExpr *member = makeDeclRefExpr(e->scope, e->position, nullptr, chosen->ident, chosen);
  member->type = fn;
  FeExpr *dot = makeDotExpr(e->scope, e->position, e, member);
  dot->type = fn;
  FeExprList none;
  FeExpr *call = makeCallExpr(e->scope, e->position, dot, &none);
  call->type = fn->result;
  call->typeSpelling = fn->resultTypedef;
  feStoreExpr(expr, call);
  feCheckBuiltCall(*call);
  // The function's result may need one more step: an `operator int()` used for a double target has
  // its int converted here. If that step fails, the whole conversion gives 0.
  if (expr->type && !(flags & kFeConvKindMask) && target && expr->type != target)
    return target->implicitRank(flags, expr, targetTypedef, true) ? answer : 0;
  return answer;
}

// The finer rank and MESSAGE are not used on this route; callers see just 0, 4 or 6.
int FeClassType::implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target,
                                  const FeDecl *targetTypedef, bool apply,
                                  FeConvCandidates *candidates, int *, bool *ambiguous) {
  return findConversionFunction(flags, expr, target, targetTypedef, apply, ambiguous, candidates,
                                nullptr);
}

// The cases are tried in order: a copy of the same class, reference and qualified sources,
// constructors, and then for class sources conversion functions before derived-to-base. Routes
// that finish the conversion themselves return directly; the rest share the check and typing at
// the end.
int FeClassType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                              bool apply, int *message, FeConvCandidates *candidates) {
  FeExpr *e = expr;
  if (!e || !e->type)
    return 0;
  if (apply)
    e->checkComplete(this, nullptr);
  FeType *source = e->type;
  FeClassType *sourceClass = feClassOf(feOneQualification(source));
  const bool byConstructors =
      constructors && (classFlags & kHasConstructors) && !(flags & kFeConvNoConstructors);
  bool replaced = false;
  int rank = 0;
  if (sourceClass && feConversionRank(sourceClass, this) == 18) {
    // A copy of the same class: without constructors it is a copy of the storage.
    if (!isBitwiseCopyable() && feNeedsConstructorCopy(*this)) {
      // The copy must go through a constructor.
      if (constructors && (classFlags & kHasConstructors))
        return feConvertByConstructor(*this, flags, expr, targetTypedef, apply, message, true);
      // The class needs a constructor for copying but has none to offer, so the copy is refused
      // with this message.
      if (message)
        *message = 3227;
      return 0;
    }
    rank = 18;
    if (apply) {
      // The copy is a fresh temporary initialised from the source, left unchecked until the common
      // end of the function.
      FeExpr *temp = makeTypedLeafExpr(e->scope, e->position, this);
      FeExpr *copy = makeAssignExpr(e->scope, e->position, temp, e, kFeAssignInit);
      copy->type = this;
      feStoreExpr(expr, copy);
      replaced = true;
    }
  } else if (source->isReference() || (source->isQualified() && !sourceClass)) {
    // A qualified class does not come here, because sourceClass was already found beneath its
    // qualifiers.
    return source->implicitRankFrom(flags, expr, this, targetTypedef, apply, candidates, message,
                                    nullptr);
  } else if (byConstructors) {
    // When the target has constructors, they alone decide, before conversion functions or the base
    // class are considered.
    return feConvertByConstructor(*this, flags, expr, targetTypedef, apply, message, false);
  } else if (sourceClass) {
    rank = source->implicitRankFrom(flags, expr, this, targetTypedef, apply, candidates, message,
                                    nullptr);
    if (rank) {
      // A user-defined conversion from a class to one of its bases counts as derived-to-base.
      return rank == 6 && sourceClass->findBasePath(this) ? 10 : rank;
    }
    bool ambiguous = false;
    bool throughVirtual = false;
    if (sourceClass->findBasePath(this, nullptr, &throughVirtual, &ambiguous, true)) {
      // The base occurs more than once in the source, so there is no single subobject to convert
      // to.
      if (ambiguous) {
        if (message)
          *message = 3117;
        return 0;
      }
      rank = 10;
      if (apply) {
        // The base subobject: the object's address converted along the path, dereferenced. An
        // object with side effects is first stored in a temporary, so that it is made once.
        FeExpr *object = e;
        if (e->flags & kFeExprSideEffects) {
          FeExpr *temp = makeTypedLeafExpr(e->scope, e->position, sourceClass);
          FeExpr *init = makeAssignExpr(e->scope, e->position, temp, e, kFeAssignInit);
          init->type = sourceClass;
          // The comma expression stores the object first and then yields the temporary. It is
          // marked as an lvalue because its address is taken next.
          object = makeCommaExpr(e->scope, e->position, init, temp);
          object->type = sourceClass;
          object->flags |= kFeExprLvalue | kFeExprSideEffects;
        }
        FeExpr *address = makeAddressOfExpr(e->scope, e->position, object);
        address->type = pointerTo(sourceClass, e->typeSpelling);
        FeExpr *path = makeBasePathConvertExpr(e->scope, e->position, pointerTo(this, nullptr),
                                               address, 0, nullptr);
        // Records whether the path crosses a virtual base.
        static_cast<FeBasePathConvertExpr *>(path)->word = throughVirtual ? 1 : 0;
        FeExpr *base = makeIndirectExpr(e->scope, e->position, path);
        base->type = this;
        // The base part is as modifiable, and as much an lvalue, as the object it belongs to.
        base->flags |= e->flags & (kFeExprLvalue | kFeExprModifiable | kFeExprSideEffects);
        feStoreExpr(expr, base);
        replaced = true;
      }
    }
  } else {
    // The source is not a class, so its own rules have the last word. A nonzero rank is returned
    // directly, because the source's rule has then already done the conversion.
    rank = source->implicitRankFrom(flags, expr, this, targetTypedef, apply, candidates, message,
                                    nullptr);
    if (rank)
      return rank;
  }
  if (!apply || !rank)
    return rank;
  // The copy or base expression built above gets its check here, which may replace EXPR again;
  // that is why the type is tested afterwards through EXPR and not through E.
  if (replaced)
    expr->check(kFeModeFetched, expr);
  // An expression that failed its check has no type, and giving it one here would hide the
  // failure.
  if (expr->type) {
    expr->type = this;
    expr->typeSpelling = targetTypedef;
  }
  return rank;
}

} // namespace orx::fe
