// Conversions to a class through its converting constructors: the call resolution picks the
// constructor, which is weighed against the source's conversion functions; applying builds the
// constructor call on a temporary, or a raw copy for a constructor the front end made.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_overload.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// The call resolution's modes and report flags for constructors.
constexpr uint32_t kUserConversionsOnce = kFeConvNoConstructors;
// Ranking a constructor's parameter may ask for a constructor again (a class copied by value);
// past this depth no constructor is found.
constexpr int kMaxConstructorNesting = 64;

// E (an object of a class the constructor copies as raw storage) as an object of TARGET: its
// address converted to a pointer to TARGET, dereferenced. An rvalue is first kept in a temporary.
FeExpr *rawCopy(FeClassType &target, FeExpr *e) {
  FeExpr *object = e;
  if (!(e->flags & kFeExprLvalue)) {
    FeExpr *temp = makeTypedLeafExpr(e->scope, e->position, e->type);
    FeExpr *init = makeAssignExpr(e->scope, e->position, temp, e, kFeAssignInit);
    init->type = e->type;
    object = makeCommaExpr(e->scope, e->position, init, temp);
    object->type = e->type;
    object->flags |= kFeExprLvalue | kFeExprSideEffects;
  }
  FeExpr *address = makeAddressOfExpr(e->scope, e->position, object);
  address->type = FeType::pointerTo(object->type, e->typeSpelling);
  FeExpr *held = nullptr;
  feStoreExpr(held, address);
  feCheckAndConvert(FeType::pointerTo(&target, nullptr), held);
  FeExpr *copy = makeIndirectExpr(e->scope, e->position, held);
  copy->type = &target;
  copy->flags |= kFeExprLvalue;
  feStoreExpr(held, nullptr);
  return copy;
}

// `*(&temporary.constructor(E))`: a temporary of TARGET constructed from E.
FeExpr *constructedTemporary(FeClassType &target, FeDecl *constructor, FeExpr *e) {
  FeExpr *temp = makeTypedLeafExpr(e->scope, e->position, &target);
  FeExpr *member = makeDeclRefExpr(e->scope, e->position, nullptr, constructor->ident, constructor);
  member->type = constructor->type;
  FeExpr *dot = makeDotExpr(e->scope, e->position, temp, member);
  dot->type = constructor->type;
  FeExpr *call = makeCallWithArgument(dot, e);
  static_cast<FeCallExpr *>(call)->constructorCall = true;
  call->type = FeType::pointerTo(&target, nullptr);
  feCheckBuiltCall(*call);
  FeExpr *object = makeIndirectExpr(e->scope, e->position, call);
  object->type = &target;
  object->flags |= kFeExprSideEffects;
  return object;
}

} // namespace

int feConvertByConstructor(FeClassType &target, uint32_t flags, FeExpr *&expr,
                           const FeDecl *targetTypedef, bool apply, int *message,
                           bool copyNeedsConstructor) {
  FeExpr *e = expr;
  FeType *source = e->type;
  FeClassType *sourceClass = feClassOf(feOneQualification(source));
  const bool otherClass =
      sourceClass && sourceClass != &target && feConversionRank(sourceClass, &target) != 18;
  // The source's conversion functions to the target, weighed against the constructor.
  int r1 = 0;
  if (otherClass)
    r1 = source->implicitRankFrom(flags, expr, &target, targetTypedef, false, nullptr, nullptr,
                                  nullptr);
  const uint32_t mode = (flags & kFeConvFromSource) && !r1 ? 0 : kUserConversionsOnce;
  uint32_t report = 0;
  if (apply)
    report = mode ? kFeResolveReportAmbiguity | kFeResolveQuietAfterUserConversion
                  : kFeResolveReportAmbiguity;
  FeDecl *constructor = nullptr;
  int winners = 0;
  static int nesting = 0;
  if (nesting < kMaxConstructorNesting) {
    struct Nesting {
      Nesting() { ++nesting; }
      ~Nesting() { --nesting; }
    } level;
    FeType *qualified = source;
    if ((flags & kFeConvSourceQualifiers) && !source->isQualified())
      qualified =
          FeType::qualifiedVariant(flags & kFeConvSourceConst, flags & kFeConvSourceVolatile,
                                   source, e->typeSpelling, flags & kFeConvSourceUnaligned);
    FeTemporaryRetype retype(e, qualified, qualified == source ? e->typeSpelling : nullptr);
    FeExprList arguments;
    arguments.append(e);
    feAddFunctionCandidates(target.constructors ? target.constructors->decl : nullptr, false, 1);
    bool userConversion = false;
    constructor =
        feResolveOverload(&arguments, report, mode, &target, false,
                          target.constructors ? target.constructors->decl : nullptr, nullptr,
                          e->scope, apply ? &e->position : nullptr, &userConversion, &winners);
  }
  const bool ambiguous = winners > 1;
  if (mode == kUserConversionsOnce && ambiguous)
    constructor = nullptr;
  if (constructor && r1 > 0) {
    if (constructor->flags & kFeDeclImplicit) {
      constructor = nullptr; // the conversion function goes first
    } else if (apply) {
      feReportAtNode(*e, 3112, feTypeTextVia(source, e->typeSpelling),
                     feTypeTextVia(&target, targetTypedef));
      e->flags |= kFeExprChecked;
      e->type = nullptr;
      return 0;
    }
  }
  int rank = 0;
  if (!constructor && !copyNeedsConstructor && sourceClass && !feNeedsConstructorCopy(target) &&
      (!otherClass || sourceClass->findBasePath(&target))) {
    // The copy constructor nobody declared: the object (or its base part) is copied as storage.
    return target.implicitRank(flags | kFeConvNoConstructors, expr, targetTypedef, apply, message,
                               nullptr);
  }
  if (!constructor) {
    if (copyNeedsConstructor) {
      if (message)
        *message = 3227;
      return 0;
    }
    if (!otherClass) {
      if (message)
        *message = 3208;
      return 0;
    }
    if (!r1) {
      if (message)
        *message = 3228;
      return 0;
    }
    rank = r1;
    if (apply && !source->implicitRankFrom(flags, expr, &target, targetTypedef, true, nullptr,
                                           message, nullptr))
      return 0;
  } else {
    rank = sourceClass && !otherClass ? 18 : 6;
    if (apply) {
      FeExpr *made = (constructor->flags & kFeDeclImplicit) && !feNeedsConstructorCopy(target) &&
                             !ambiguous && sourceClass
                         ? rawCopy(target, e)
                         : constructedTemporary(target, constructor, e);
      feStoreExpr(expr, made);
      expr->check(kFeModeFetched, expr);
    }
  }
  // A user-defined conversion of a class to one of its bases counts as derived-to-base.
  if (rank == 6 && sourceClass && sourceClass->findBasePath(&target))
    rank = 10;
  if (apply && expr->type) {
    expr->type = &target;
    expr->typeSpelling = targetTypedef;
  }
  return rank;
}

} // namespace orx::fe
