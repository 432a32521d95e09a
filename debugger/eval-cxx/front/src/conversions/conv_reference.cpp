// Reference binding: directly to an lvalue of the same or a base class type, by an explicit
// reinterpretation, or to a temporary that holds the converted value.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Ranks and builds the binding of a reference to an expression. It first measures a direct binding
// to the object, then tries a class's conversion functions, and falls back on a temporary of the
// referred type; a cast of anything but void is settled before the last two outcomes are used. The
// order matters, because each stage runs only when the earlier ones gave no answer. Ranking alone
// leaves the tree as it was, while applying rewrites it and reports messages.
constexpr int kClassCastSwitch = 4;

// One flag for the whole process, so the class cast message appears at most once, whatever number
// of expressions are converted.
bool &classCastNoted() {
  static bool given = false;
  return given;
}

bool isConst(const FeType *t) { return t->isQualified() && (t->kindWord & kFeKindConst); }

// Binds to a temporary of REFERRED initialised from E: *((temp = E), &temp).
void bindToTemporary(FeExpr *&expr, FeType *referred, FeType *referredQualified, bool exact,
                     bool classBase) {
  FeExpr *e = expr;
  // The temporary has the unqualified type; the qualifiers come back only through the pointer type
  // given to its address below.
  FeExpr *temp = makeTypedLeafExpr(e->scope, e->position, referred);
  // A value of the same type or of a derived class initialises the temporary as it is; anything
  // else is cast first.
  FeExpr *value = e;
  if (!exact && !classBase)
    value = makeCastExpr(e->scope, e->position, referred, e);
  FeExpr *init = makeAssignExpr(e->scope, e->position, temp, value, kFeAssignInit);
  init->type = referred;
  FeExpr *address = makeAddressOfExpr(e->scope, e->position, temp);
  address->type = FeType::pointerTo(referredQualified, nullptr);
  // The comma puts the initialisation before the use of the address, so the object is filled when
  // it is reached through the pointer.
  FeExpr *pair = makeCommaExpr(e->scope, e->position, init, address);
  pair->type = address->type;
  FeExpr *object = makeIndirectExpr(e->scope, e->position, pair);
  object->type = referredQualified;
  object->flags |= kFeExprLvalue;
  feStoreExpr(expr, object);
}

} // namespace

int FeReferenceType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                                  bool apply, int *message, FeConvCandidates *candidates) {
  FeType *referred = base;
  FeType *referred1 = feOneQualification(referred);
  FeExpr *e = expr;
  if (!e || !e->type)
    return 0;
  FeType *source = e->type;
  const FeDecl *source1Typedef = e->typeSpelling;
  // The typedef variable was set from the expression above, because the call leaves it alone when
  // the source has no qualification.
  FeType *source1 = feOneQualification(source, &source1Typedef);
  const bool explicitCast = flags & kFeConvExplicit;
  if (!explicitCast && !(flags & kFeConvReferenceInit))
    return 0;
  if (explicitCast && apply && feClassOf(source1) && !classCastNoted() &&
      feWarningOn(kClassCastSwitch)) {
    feReportAtNode(*e, 3313);
    classCastNoted() = true;
  }

  // Direct binding to what E designates.
  int direct = 0;
  bool possible = false;
  bool isDirect = false;
  int penalty = 0;
  // A true lvalue records whether its qualifiers are covered. A companion never counts as direct
  // and pays one rank when they are not.
  if (e->flags & kFeExprLvalue) {
    possible = true;
    isDirect = feQualifiersCovered(source, referred);
  } else if (e->flags & kFeExprLvalueCompanion) {
    possible = true;
    penalty = feQualifiersCovered(source, referred) ? 0 : 1;
  }
  if (possible) {
    FeClassType *sc = feClassOf(source1);
    FeClassType *rc = feClassOf(referred1);
    bool ambiguous = false;
    if (feConversionRank(source1, referred1) == 18 ||
        feSimilarPointers(source1, source1Typedef, referred1, baseTypedef, nullptr)) {
      direct = 18;
    } else if (sc && rc &&
               sc->findBasePath(rc, apply ? &e->position : nullptr, nullptr, &ambiguous, !apply)) {
      // The null type tells callers that the failure is already dealt with; feConvertToDeclared,
      // for one, then reports nothing more. When only ranking, the ambiguity is passed over and
      // the base rank stands.
      if (ambiguous && apply) {
        e->type = nullptr;
        return 0;
      }
      // The base-class access hook accepts every conversion.
      direct = 10;
    } else {
      possible = false;
    }
    if (possible && !isDirect && !isConst(referred) && !feCompatLevel())
      possible = false;
    // The penalty turns an 18 into 17 and a base class rank of 10 into 9.
    direct = possible ? direct - penalty : 0;
  }

  // A conversion function that returns a reference binds directly to its result.
  if (!explicitCast && !direct && feClassOf(source1)) {
    uint32_t searchFlags = flags;
    if (!source->isQualified())
      searchFlags &= ~kFeConvSourceQualifiers;
    FeConvCandidates found;
    bool ambiguous = false;
    int best = 0;
    int r;
    {
      FeTemporaryRetype retype(e, source1, source1Typedef);
      r = feClassOf(source1)->findConversionFunction(searchFlags, expr, this, targetTypedef, false,
                                                     &ambiguous, &found, &best);
    }
    const auto *fn = found.decls.empty()
                         ? nullptr
                         : dynamic_cast<const FeFunctionType *>(found.decls.front()->type);
    // Only a function returning a reference will do, and its own result must rank even and above
    // 14: 16 and 18 pass, 14 and 17 do not. The binding as a whole then ranks 6, whichever of them
    // it was.
    if (r && fn && fn->result && fn->result->isReference() && best > 14 && best % 2 == 0) {
      if (candidates)
        *candidates = found;
      if (apply) {
        if (ambiguous) {
          feReportAtNode(*e, 3112, feTypeTextVia(source, e->typeSpelling),
                         feTypeTextVia(this, targetTypedef));
        } else {
          FeTemporaryRetype retype(e, source1, source1Typedef);
          retype.keep();
          feClassOf(source1)->findConversionFunction(searchFlags, expr, this, targetTypedef, true,
                                                     nullptr, nullptr, nullptr);
        }
      }
      return feFinishConversion(6, flags, expr, this, targetTypedef, apply, false);
    }
  }
  // A cast reinterprets any source but void and ranks 16, even where a direct binding was found
  // above.
  if (explicitCast && !source->isVoid())
    return feFinishConversion(16, flags, expr, this, targetTypedef, apply, false);
  if (direct)
    return feFinishConversion(direct, flags, expr, this, targetTypedef, apply, false);

  // A temporary holds the converted value.
  const bool covered = explicitCast || feQualifiersCovered(source, referred);
  FeClassType *sc = feClassOf(source1);
  FeClassType *rc = feClassOf(referred1);
  int r;
  // The same type, or a derived class, whose qualifiers the reference does not cover is refused; a
  // temporary does not serve as a way round the lost qualifiers.
  if (feConversionRank(source1, referred1) == 18) {
    r = covered ? 18 : 0;
  } else if (sc && rc && !covered && sc->findBasePath(rc)) {
    r = 0;
  } else {
    FeTemporaryRetype retype(e, source1, source1Typedef);
    // Asked without applying, since the conversion itself is built as a cast inside
    // bindToTemporary.
    r = referred1->implicitRank(flags, expr, nullptr, false, message, candidates);
  }
  if (!r)
    return 0;
  // Kept because the rank may drop by one below, for instance from 18 to 17, while the choice of
  // whether a cast is needed depends on the original value.
  const int unpenalised = r;
  if (!isConst(referred)) {
    const int number = feCompatLevel() ? 3224 : 3284;
    if (feCompatLevel())
      --r;
    if (apply)
      feReportAtNode(*e, number, feTypeTextVia(source, e->typeSpelling),
                     feTypeTextVia(this, targetTypedef));
  }
  if (apply)
    bindToTemporary(expr, referred1, referred, unpenalised == 18,
                    sc && rc && (unpenalised == 10 || unpenalised == 9));
  // After a temporary was built the slot holds a new tree, so the last argument asks for it to be
  // checked before it gets the reference type.
  return feFinishConversion(r, flags, expr, this, targetTypedef, apply, apply);
}

} // namespace orx::fe
