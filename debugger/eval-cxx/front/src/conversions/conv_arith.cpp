// Conversions of expressions to built-in (void too) and enumeration types: the rank, the
// narrowing warning, constants folded in place and the conversion node.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

#include <cmath>

namespace orx::fe {
namespace {

// Size-class bits as sizeBits() returns them. warnNarrowing compares them for equality, so each
// constant must lie wholly within kFeKindSizeClassMask.
constexpr uint32_t kSizeInt = 0x200;
constexpr uint32_t kSizeLong = 0x800;
constexpr uint32_t kSizeDouble = 0x2000;
constexpr uint32_t kSizeLongDouble = 0x4000;
// Numbers handed to feWarningOn. kLossSwitch turns the whole narrowing check on or off;
// kSameSizeSwitch adds the pairs that differ in type but not in size.
constexpr int kLossSwitch = 15;
constexpr int kSameSizeSwitch = 11;
// Marks that replaceConstant carries from the old expression to the constant that takes its place.
constexpr uint32_t kFoldedMarks = kFeExprGenerated | kFeExprZero | kFeExprNotConstantExpr;

uint32_t sizeBits(const FeType *t) { return t->kindWord & kFeKindSizeClassMask; }
// Pointer and function types answer false whatever bits their kind word holds, so the callers can
// send them down the address route instead.
bool arithmeticOrEnum(const FeType *t) {
  return !t->isPointer() && !t->isFunction() && (t->kindWord & kFeKindArithmeticOrEnumMask);
}
bool integral(const FeType *t) {
  return arithmeticOrEnum(t) && (t->kindWord & kFeKindIntegralMask);
}
// Node kinds 47 and 48 are the constant leaves: the code below casts 47 to FeIntConstExpr and 48
// to FeFloatConstExpr, so the codes and the classes must stay in step.
bool isConstantLeaf(const FeExpr *e) { return e->kindCode() == 47 || e->kindCode() == 48; }

// The value truncated toward zero as a 64-bit pattern; what no 64-bit integer holds gives 0.
int64_t truncatedBits(long double v) {
  // Truncation comes before the range tests, so -3.7 is tested and converted as -3.
  const long double t = std::trunc(v);
  // NaN and the infinities have to leave here, because converting them to an integer type is
  // undefined behaviour.
  if (!std::isfinite(t))
    return 0;
  // The upper bound is exclusive: 2^63 itself does not fit int64_t and goes on to the unsigned
  // test.
  if (t >= -9223372036854775808.0L && t < 9223372036854775808.0L)
    return static_cast<int64_t>(t);
  // Values from 2^63 up to, but not including, 2^64 go through uint64_t to keep their bit pattern:
  // 9223372036854775808.0 gives 0x8000000000000000, which reads as the smallest int64_t.
  if (t >= 0 && t < 18446744073709551616.0L)
    return static_cast<int64_t>(static_cast<uint64_t>(t));
  return 0;
}

void warnNarrowing(const FeExpr &e, FeType *source, FeType *target, const FeDecl *targetTypedef,
                   uint32_t flags) {
  // Explicit casts and generated expressions get no warning, since the loss is either asked for or
  // not written in the source.
  if ((flags & kFeConvExplicit) || !feWarningOn(kLossSwitch) || (e.flags & kFeExprGenerated))
    return;
  // The first matching rule decides: a constant by its value, then floating to integral, then a
  // larger source. What is left has a source no larger than the target, where long to int and long
  // double to double still warn if kSameSizeSwitch is on.
  bool warn;
  if (e.flags & kFeExprConstant)
    warn = !feConstantFits(const_cast<FeExpr *>(&e), target, false);
  else if (integral(target) && !integral(source))
    warn = true;
  else if (source->size() > target->size())
    warn = true;
  else
    warn = feWarningOn(kSameSizeSwitch) &&
           ((sizeBits(target) == kSizeInt && sizeBits(source) == kSizeLong) ||
            (sizeBits(target) == kSizeDouble && sizeBits(source) == kSizeLongDouble));
  if (warn)
    feReportAtNode(e, 3108, feTypeTextVia(source, e.typeSpelling),
                   feTypeTextVia(target, targetTypedef));
}

// A new constant in E's place with E's folded marks; answers true (E was replaced).
bool replaceConstant(FeExpr *&expr, FeExpr *constant) {
  // The new node's own generated mark is cleared first, so it ends up set only if the replaced
  // expression had it. A folded value is still constant but is marked as not being a constant
  // expression.
  constant->flags = (constant->flags & ~kFeExprGenerated) | (expr->flags & kFoldedMarks) |
                    kFeExprConstant | kFeExprNotConstantExpr;
  // The marks must be merged before this store, because afterwards expr no longer refers to the
  // old node.
  feStoreExpr(expr, constant);
  return true;
}

// Folds a constant operand or puts a conversion node in its place; true when E was replaced.
bool foldOrConvert(FeExpr *&expr, FeType *source, FeType *target, const FeDecl *targetTypedef,
                   uint32_t flags) {
  // Constants that keep their node kind are rewritten in place and give false. A change between
  // integer and floating constant needs a new leaf, and anything else gets a conversion node
  // around it; both give true.
  FeExpr *e = expr;
  // Below, a constant whose target is not integral is converted as a floating value.
  const bool toIntegral = integral(target);
  if (e->kindCode() == 47) {
    auto *c = static_cast<FeIntConstExpr *>(e);
    if (toIntegral) {
      int64_t v = c->value;
      auto *bt = dynamic_cast<FeBuiltinType *>(target);
      // A signed int or plain long widened to long long is first cut to 32 bits and sign-extended.
      // A stored 0x00000000FFFFFFFF thus becomes -1 and not 4294967295. Unsigned sources and
      // sources that are long long already skip this.
      if (bt && bt->isLongLong() && !(source->kindWord & kFeKindUnsigned) &&
          (sizeBits(source) == kSizeInt || (sizeBits(source) == kSizeLong &&
                                            !(dynamic_cast<FeBuiltinType *>(source) &&
                                              static_cast<FeBuiltinType *>(source)->isLongLong()))))
        v = static_cast<int32_t>(v);
      c->value = target->convertIntegerValue(v);
      return false;
    }
    // An unsigned source wider than 4 bytes must be read as uint64_t: with all 64 bits set it
    // gives 18446744073709551615, where the signed reading would give -1.
    const bool wide = source->size() > 4 && source->isUnsignedType();
    const long double v = wide ? static_cast<long double>(static_cast<uint64_t>(c->value))
                               : static_cast<long double>(c->value);
    FeExpr *f = makeFloatConstExpr(e->scope, e->position, target->convertFloatingValue(v));
    f->type = feBuiltinType('r');
    return replaceConstant(expr, f);
  }
  if (e->kindCode() == 48) {
    auto *c = static_cast<FeFloatConstExpr *>(e);
    // Floating to floating keeps the leaf and rounds the value to the target's precision through
    // convertFloatingValue, so no replacement is signalled.
    if (!toIntegral) {
      c->value = target->convertFloatingValue(c->value);
      c->flags |= kFeExprNotConstantExpr;
      return false;
    }
    // For a 4-byte target, 4294967295.0 gives the bits 0xFFFFFFFF, the low word turns them into
    // -1, and convertIntegerValue then fits that to the target.
    int64_t v = truncatedBits(c->value);
    // Targets of up to 32 bits take the low word; wider ones keep all 64 bits.
    if (target->size() <= 4)
      v = static_cast<int32_t>(static_cast<uint32_t>(v));
    FeExpr *i = makeIntConstExpr(e->scope, e->position, 0, 0, feBuiltinType('l', kFeUnsignedMod));
    static_cast<FeIntConstExpr *>(i)->value = target->convertIntegerValue(v);
    return replaceConstant(expr, i);
  }
  // What is not a constant leaf is kept as the operand of a conversion node.
  FeExpr *n = makeConvertExpr(e, target, targetTypedef, flags);
  // A converted constant expression stays one (its value is the conversion node's).
  if (e->flags & kFeExprConstant)
    n->flags |= kFeExprConstant | kFeExprChecked | (e->flags & kFeExprNotConstantExpr);
  feStoreExpr(expr, n);
  return true;
}

// An explicit conversion of a function (through its address) or a pointer to an integral or
// enumeration TARGET.
int addressConversion(FeType *target, uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                      bool apply, int *message, FeConvCandidates *candidates, bool &replaced) {
  // A function is handled as a pointer to itself and sent back through the target's implicitRank.
  // That call finds a pointer source and arrives here again, this time in the second half, where
  // feArithmeticRank decides.
  FeExpr *e = expr;
  FeType *source = e->type;
  if (source->isFunction()) {
    FePointerType *pointer = FeType::pointerTo(source, e->typeSpelling);
    if (!apply) {
      // When only ranking, the node borrows the pointer type for the length of the call and no
      // address node is built, so the tree stays as it was.
      FeTemporaryRetype retype(e, pointer, nullptr);
      return target->implicitRank(flags, expr, targetTypedef, false, message, candidates);
    }
    // When applying, a real address-of node takes the function's place and is checked. If the
    // check leaves it without a type, the pointer type worked out above is used, because the
    // implicitRank call below reads the type.
    feStoreExpr(expr, makeAddressOfExpr(e->scope, e->position, e));
    expr->check(kFeModeFetched, expr);
    if (!expr->type)
      expr->type = pointer;
    return target->implicitRank(flags, expr, targetTypedef, true, message, candidates);
  }
  // A rank of 0 leaves the expression untouched; otherwise REPLACED tells arithmeticTarget that a
  // new node now stands in EXPR.
  const int rank = feArithmeticRank(target, source, true, message);
  if (rank && apply) {
    feStoreExpr(expr, makeConvertExpr(e, target, targetTypedef, flags));
    replaced = true;
  }
  return rank;
}

} // namespace

namespace {

// The steps built-in and enumeration targets share: the same type, qualified and reference
// sources, and under casts pointers and functions; SOURCESTEP decides arithmetic sources (false
// when it has no answer).
template <class SourceStep>
int arithmeticTarget(FeType *target, uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                     bool apply, int *message, FeConvCandidates *candidates, bool addressesToo,
                     SourceStep sourceStep) {
  // Zero is a valid answer here, so the test is for r >= 0; a negative result means the identity
  // step has no opinion.
  if (const int r = feIdentityRank(target, flags, expr, targetTypedef, apply); r >= 0)
    return r;
  FeExpr *e = expr;
  FeType *source = e->type;
  // Qualified and reference sources go first to their own rule, so the steps below see a plain
  // source type.
  if (source->isQualified() || source->isReference())
    return source->implicitRankFrom(flags, expr, target, targetTypedef, apply, candidates, message,
                                    nullptr);
  const bool explicitCast = flags & kFeConvExplicit;
  bool replaced = false;
  int rank = 0;
  // The order matters: the target's own rule comes first, then addresses under a cast, and the
  // source's rules are the last resort.
  if (sourceStep(source, explicitCast, rank, replaced)) {
    // decided by the target's own rule
  } else if (explicitCast && addressesToo &&
             (source->isPointer() || feFunctionConvertsToAddress(source, *e, false))) {
    rank =
        addressConversion(target, flags, expr, targetTypedef, apply, message, candidates, replaced);
    // SOURCE was read before the conversion and still names the function type. The nested
    // implicitRank has already finished the conversion, so feFinishConversion must not run a
    // second time.
    if (source->isFunction())
      return rank; // converted (and retyped) through the address
  } else {
    // Other sources convert only by rules of their own (a class's conversion functions).
    return source->implicitRankFrom(flags, expr, target, targetTypedef, apply, candidates, message,
                                    nullptr);
  }
  return feFinishConversion(rank, flags, expr, target, targetTypedef, apply, replaced);
}

} // namespace

// A void target is settled first, since it accepts sources that have no arithmetic rank.
// Everything else goes through arithmeticTarget with a rule for arithmetic and enumeration
// sources.
int FeBuiltinType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                                bool apply, int *message, FeConvCandidates *candidates) {
  FeExpr *e = expr;
  // A source that is void already, or a missing expression, is left to the identity step of
  // arithmeticTarget.
  if (e && e->type && e->type != this && isVoid()) {
    FeType *source = e->type;
    // Any expression can be dropped to void at rank 8. A class gets past that only with a
    // conversion function whose result matches exactly (answer 6 with a best rank of 18); then the
    // function is really called when applying.
    int rank = 8;
    if (FeClassType *cls = feClassOf(source)) {
      int best = 0;
      if (cls->findConversionFunction(flags, expr, this, targetTypedef, false, nullptr, nullptr,
                                      &best) == 6 &&
          best == 18)
        rank = apply ? source->implicitRankFrom(flags, expr, this, targetTypedef, true, candidates,
                                                message, nullptr)
                     : 6;
    }
    return feFinishConversion(rank, flags, expr, this, targetTypedef, apply, false);
  }
  // Passing integral(this) limits the address route to integral targets, so a pointer cast to a
  // floating type falls through to the pointer's own rules.
  return arithmeticTarget(this, flags, expr, targetTypedef, apply, message, candidates,
                          integral(this),
                          [&](FeType *source, bool explicitCast, int &rank, bool &replaced) {
                            if (!arithmeticOrEnum(source))
                              return false;
                            rank = feArithmeticRank(this, source, explicitCast, nullptr);
                            // If feConversionRank already relates the two types, the value needs
                            // no change: no warning is given and no node is built.
                            if (apply && rank && !feConversionRank(source, this)) {
                              // The enumeration must be complete before the two calls below, which
                              // ask for the source's size.
                              if (source->isEnum())
                                expr->checkComplete(nullptr, nullptr);
                              // The warning must come before the folding: foldOrConvert overwrites
                              // an integer constant in place, and feConstantFits would then see
                              // the converted value.
                              warnNarrowing(*expr, source, this, targetTypedef, flags);
                              replaced = foldOrConvert(expr, source, this, targetTypedef, flags);
                            }
                            return true;
                          });
}

// Arithmetic sources get their rank here under an explicit cast only; without one, the source
// type's implicitRankFrom decides.
int FeEnumType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                             int *message, FeConvCandidates *candidates) {
  // An enumeration not defined yet is reported, and the conversion goes on.
  if (apply && expr && expr->type)
    expr->checkComplete(this, nullptr);
  return arithmeticTarget(this, flags, expr, targetTypedef, apply, message, candidates, true,
                          [&](FeType *source, bool explicitCast, int &rank, bool &replaced) {
                            // Plain integers convert to an enumeration only through a source rule
                            // of their own.
                            if (!explicitCast || !arithmeticOrEnum(source))
                              return false;
                            // Under a cast every arithmetic or enumeration source ranks 16,
                            // without asking feArithmeticRank.
                            rank = 16;
                            if (!apply || feConversionRank(source, this, true))
                              return true;
                            FeExpr *e = expr;
                            if (e->kindCode() == 47) {
                              auto *c = static_cast<FeIntConstExpr *>(e);
                              // The leaf is changed in place, so REPLACED stays false.
                              c->value = convertInteger(c->value);
                            } else if (e->kindCode() == 48) {
                              FeExpr *i = makeIntConstExpr(e->scope, e->position, 0, 0,
                                                           feBuiltinType('l', kFeUnsignedMod));
                              // The low 32 bits are kept and zero-extended: -1.0 truncates to -1
                              // and is stored as 4294967295. Unlike foldOrConvert, this path does
                              // not go through convertIntegerValue.
                              static_cast<FeIntConstExpr *>(i)->value = static_cast<uint32_t>(
                                  truncatedBits(static_cast<FeFloatConstExpr *>(e)->value));
                              replaced = replaceConstant(expr, i);
                            } else {
                              FeExpr *n = makeConvertExpr(e, this, targetTypedef, flags);
                              // A cast of a constant stays constant and keeps its zero mark, so
                              // later steps can still recognise it as such.
                              if ((e->flags & kFeExprConstant) || isConstantLeaf(e))
                                n->flags |= kFeExprConstant | (e->flags & kFeExprZero);
                              // A source that is not integral, such as a floating one, keeps the
                              // cast from counting as a constant expression.
                              if (!integral(source))
                                n->flags |= kFeExprNotConstantExpr;
                              feStoreExpr(expr, n);
                              replaced = true;
                            }
                            return true;
                          });
}

} // namespace orx::fe
