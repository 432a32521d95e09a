// The typing steps of the two-operand operators: each sets the result type from the operand
// types, converts both operands to it (or to their promoted types), and rewrites pointer
// arithmetic into scaled and divided forms; 3054 when no reading fits.
#include "fe_operator_typing.h"
#include "fe/fe_check.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_fold.h"
#include "fe/fe_ident.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <string>

namespace orx::fe {
namespace {

// Types a binary operator node: each decideType passes the node and its operand types to a shared
// reading for arithmetic, shifts, bits, comparisons, logic or pointers. The steps share state
// through the result's type and the node's left and right slots, which a conversion may refill
// with another node. A null result type means failure: a conversion that fails clears it, and
// noReading, run last, reports if it is still null. Pointer arithmetic also builds new multiply,
// divide and cast nodes around the operands and has them checked in turn.
constexpr uint32_t kDiagnosed = 0x01000000;
constexpr int kComparisonSwitch = 1;  // 3138-3140
constexpr int kPrecedenceSwitch = 2;  // 3388-3393
constexpr int kZeroDivisorSwitch = 3; // 3219, 3220; either of the two
constexpr int kZeroDivisorSwitchAlt = 7;

// These four predicates strip qualifiers first, so a const pointer counts as a pointer. An array
// does not, so callers that accept arrays test for them or decay them beforehand.
bool arithmetic(FeType *t) { return feUnqualified(t)->kindWord & kFeKindArithmeticOrEnumMask; }
bool pointer(FeType *t) { return feUnqualified(t)->isPointer(); }
bool memberPointer(FeType *t) { return feUnqualified(t)->isMemberPointer(); }
bool scalar(FeType *t) { return arithmetic(t) || pointer(t) || memberPointer(t); }

// Without message groups every switch reads as off, and the optional warnings stay silent.
bool switchOn(int n) {
  FeMessageGroups *g = feMessageGroups();
  return g && g->switches[n];
}

// The token's view need not end in a zero byte, so its length goes along; the text table's entry
// is what the messages insert.
const char *spelling(int token) {
  const std::string_view s = tokenSpellingOf(token);
  return feTextLookup(s.data(), static_cast<int32_t>(s.size()), true)->text;
}

FeType *promoted(FeType *t, const FeSrcPos &at) { return fePromotedType(feUnqualified(t), at); }

// 3054 unless the node got a type: the operator and both operand types.
void noReading(FeExpr *result, FeBinaryExpr &node) {
  // An operand without a type keeps this silent, and the message below needs both types for its
  // text.
  if (result->type || !node.left->type || !node.right->type)
    return;
  feReportAtNode(node, 3054, node.operatorText(), node.left->type->declText(),
                 node.right->type->declText());
}

// Both operands converted to the result type.
void convertBoth(FeExpr *result, FeBinaryExpr &node) {
  if (!result->type)
    return;
  // Left goes first; when it fails, right stays unconverted, and the cleared type lets the
  // caller's noReading report.
  if (!feConvertOperand(result->type, node.left) || !feConvertOperand(result->type, node.right))
    result->type = nullptr;
}

// The arithmetic reading: promoted operands, their common type, arithmetic (INTEGRAL: integral)
// only.
void arithmeticReading(FeExpr *result, FeBinaryExpr &node, FeType *l, FeType *r, bool integral) {
  FeType *t = nullptr;
  if (arithmetic(l) && arithmetic(r))
    t = feUsualArithmeticType(promoted(l, node.position), promoted(r, node.position),
                              node.position);
  // With INTEGRAL, 5.0 % 2 has the common type double, which misses the integral mask, so the
  // reading fails.
  if (t && !(feUnqualified(t)->kindWord &
             (integral ? kFeKindIntegralMask : kFeKindArithmeticOrEnumMask)))
    t = nullptr;
  // Null is stored as well: convertBoth then returns at once and the caller reports.
  result->type = t;
  convertBoth(result, node);
}

// The zero-divisor warnings of / and %, when the right operand is a zero constant.
void warnZeroDivisor(FeBinaryExpr &node, int message) {
  // Both marks are required, since the zero must be known at compile time. Typing goes on after
  // the message.
  if ((node.right->flags & kFeExprZero) && (node.right->flags & kFeExprConstant) &&
      (switchOn(kZeroDivisorSwitch) || switchOn(kZeroDivisorSwitchAlt)))
    feReportAtNode(node, message);
}

// The pointee of a pointer operand that pointer arithmetic may scale by: complete and sized.
FeType *sizedPointee(FeBinaryExpr &node, FeType *pointerType) {
  // The cast to a derived type is unchecked, so the caller must pass a pointer type, with arrays
  // already decayed.
  FeType *pointee = static_cast<FeDerivedType *>(feUnqualified(pointerType))->base;
  if (!node.checkComplete(pointee))
    return nullptr;
  // The size is read just below, so a type not yet laid out has to be laid out first.
  if (!pointee->laidOut())
    pointee->layOut();
  // A size of zero would scale every offset to nothing, and in a pointer difference it would
  // become the divisor.
  if (pointee->size() == 0 || pointee->isVoid() || pointee->isFunction()) {
    feReportAtNode(node, 3106, pointee->declText(), node.operatorText());
    return nullptr;
  }
  return pointee;
}

// The pointee's size as an int constant.
FeExpr *elementSize(FeExpr &node, FeType *pointee) {
  return makeIntConstExpr(node.scope, node.position, pointee->size(), 0, feBuiltinType('i'));
}

// The integer operand scaled by the pointee's size: right * (int) sizeof(pointee).
bool scaleRight(FeBinaryExpr &node, FeType *pointee, uint32_t mode, bool mark) {
  // For p + 3 with an 8-byte pointee the right operand becomes 3 * 8, a byte offset of 24.
  FeExpr *size = elementSize(node, pointee);
  FeExpr *product = makeBinary<FeMultiplyExpr>(node.scope, node.position, node.right, size);
  if (mark)
    product->flags |= 0x400;
  // The product is built around the old right operand before the slot is overwritten; the other
  // order would lose that operand.
  feStoreExpr(node.right, product);
  return node.right->check(mode, node.right) && node.right->type;
}

// An address constant plus an integral constant stays an address constant.
void addressConstant(FeExpr *result, FeBinaryExpr &node) {
  // This runs after scaling, so the right operand tested here is normally the product, which must
  // itself carry the constant mark. Three kinds of left operand are left out even when marked.
  const uint8_t k = node.left->kindCode();
  if ((node.left->flags & kFeExprUsePending) && (node.right->flags & kFeExprConstant) &&
      feIsIntegralType(node.right->type) && k != 45 && k != 46 && k != 47)
    result->flags |= kFeExprUsePending;
}

// Pointer plus (or minus) integer: the integer scaled, the pointer's type the result.
bool pointerOffset(FeExpr *result, FeBinaryExpr &node, uint32_t mode, FeType *l, bool mark) {
  // A node already marked is not scaled again but still gets the pointer type below, which keeps
  // noReading quiet.
  if (!(node.flags & kDiagnosed)) {
    FeType *pointee = sizedPointee(node, l);
    if (!pointee || !scaleRight(node, pointee, mode, mark))
      return false;
  }
  result->type = l;
  addressConstant(result, node);
  return true;
}

// An array operand read as a pointer to its first element; any other type itself.
FeType *arrayDecay(FeType *t) {
  return feUnqualified(t)->isArray() ? FeType::pointerTo(feUnqualified(t)->arrayElement(), nullptr)
                                     : t;
}

// The relational and equality reading.
void comparison(FeExpr *&result, FeBinaryExpr &node, uint32_t, FeType *l, FeType *r,
                bool equality) {
  if (equality) {
    l = arrayDecay(l);
    r = arrayDecay(r);
  }
  if (switchOn(kComparisonSwitch)) {
    const bool lu = feUnqualified(l)->isUnsignedType(), ru = feUnqualified(r)->isUnsignedType();
    // The caller passes the signed constant whose other operand is unsigned. A positive constant
    // gives no message.
    auto warn = [&](FeExpr *constant, bool onLeft) {
      const int64_t v = feOperandInteger(constant);
      if (equality)
        feWarnNegativeConstant(&node, v);
      else if (v < 0)
        feReportAtNode(node, 3138);
      else if (v == 0) {
        // A zero compared with an unsigned value: always true or false (3139), or the same as
        // != or == (3140), by operator and side.
        static const struct {
          int message;
          int token;
        } kLeft[] = {{3140, 185}, {3139, 0}, {3139, 0}, {3140, 184}},
          kRight[] = {{3139, 0}, {3140, 184}, {3140, 185}, {3139, 0}};
        // The index needs kinds 10 to 13; equality nodes took the first branch and never get here.
        // With kind 11, index 1 gives 3140 with token 184 for a zero on the right, but 3139
        // without a token for one on the left.
        const auto &w = (onLeft ? kLeft : kRight)[node.kindCode() - 10];
        feReportAtNode(node, w.message, w.token ? spelling(w.token) : nullptr);
      }
    };
    const bool rightConstant =
        (node.right->flags & kFeExprConstant) && feIsIntegralType(node.right->type);
    const bool leftConstant =
        (node.left->flags & kFeExprConstant) && feIsIntegralType(node.left->type);
    // Only a signed constant against an unsigned operand counts, so at most one side is reported.
    if (rightConstant && lu && !ru)
      warn(node.right, false);
    else if (leftConstant && ru && !lu)
      warn(node.left, true);
  }
  // One fitting side is enough here, because the other may still convert to its type further down.
  if (!(arithmetic(l) || pointer(l) || arithmetic(r) || pointer(r) ||
        (equality && (memberPointer(l) || memberPointer(r))))) {
    noReading(result, node);
    return;
  }
  FeType *t = nullptr;
  if (arithmetic(l) && arithmetic(r))
    t = feUsualArithmeticType(promoted(l, node.position), promoted(r, node.position),
                              node.position);
  if (!t && pointer(l) && pointer(r)) {
    // Pointers to one type (whatever its qualifiers) or to void compare as they are: converting
    // one to the other's unqualified form would be refused for a const pointee.
    FeType *a = feUnqualified(static_cast<FeDerivedType *>(feUnqualified(l))->base);
    FeType *b = feUnqualified(static_cast<FeDerivedType *>(feUnqualified(r))->base);
    if (a == b || a->isVoid() || b->isVoid()) {
      // The operands stay unconverted here; only the result gets a type.
      result->type = feTruthType();
      return;
    }
    t = feCommonPointerType(l, r);
  }
  if (!t) {
    // A null pointer constant (or another convertible operand) takes the other's type.
    FeExpr *probeRight = node.right, *probeLeft = node.left;
    // The ranks are asked in both directions, on copies of the slots, so a rewritten probe does
    // not disturb the node's operands.
    const int a = l->implicitRank(0, probeRight, nullptr, false);
    const int b = r->implicitRank(0, probeLeft, nullptr, false);
    // Rank 0 means no conversion. With a = 2 and b = 0 the right operand converts to the left
    // type; the higher rank wins and a tie goes to the left type.
    if (a || b)
      t = a < b ? r : l;
  }
  if (t && !scalar(t))
    t = nullptr;
  if (t) {
    result->type = t;
    convertBoth(result, node);
    // Member pointers compare field by field.
    if (result->type && equality && memberPointer(t)) {
      // Both operands already have the common member pointer type here, and the flag tells == from
      // !=. The result is left to this call, so noReading is skipped.
      static_cast<FeMemberPointerType *>(feUnqualified(t))
          ->compare(node.kindCode() == FeEqualExpr::kKind, node.left, node.right, result,
                    node.scope, node.position);
      return;
    }
    // The common type served only to convert the operands; the comparison itself yields a truth
    // value.
    if (result->type)
      result->type = feTruthType();
  }
  // Reports both a missing common type and a conversion that failed after one was found.
  noReading(result, node);
}

} // namespace

bool feConvertOperand(FeType *target, FeExpr *&slot) {
  if (!slot || !slot->type)
    return false;
  // Types that differ only in qualifiers need no conversion, so the operand is left as it is.
  if (feUnqualified(slot->type) == feUnqualified(target))
    return true;
  // The conversion works on the slot itself and may leave another node there, so the slot and its
  // type are tested again.
  return target->implicitRank(0, slot, nullptr, true) != 0 && slot && slot->type;
}

// Works on the underlying type without qualifiers. Only integral types are promoted; others, such
// as double, come back as that underlying type.
FeType *fePromotedType(FeType *type, const FeSrcPos &position) {
  FeType *t = feUnqualified(type)->underlyingType();
  if (t->kindWord & kFeKindIntegralMask)
    return feBitFieldPromotion(-1, t, position);
  return t;
}

FeType *feCommonPointerType(FeType *a, FeType *b) {
  FeType *parts[2] = {feUnqualified(a), feUnqualified(b)};
  // The loop variable is a reference, so each rebuilt pointer replaces its entry in parts.
  // Qualifiers go from the pointer and its pointee alike: const char * and char * both become char
  // *.
  for (FeType *&t : parts) {
    if (!t->isPointer())
      return nullptr;
    FeType *pointee = static_cast<FeDerivedType *>(t)->base;
    if (pointee->isQualified())
      pointee = pointee->unqualified();
    t = FeType::pointerTo(pointee, nullptr);
  }
  return feUsualArithmeticType(parts[0], parts[1], FeSrcPos{});
}

void feWarnNegativeConstant(FeExpr *node, int64_t value) {
  if (value < 0)
    feReportAtNode(*node, 3138);
}

// The operand's kind picks one of three consecutive messages: base 3388 covers 3388 to 3390, and
// base 3391 covers 3391 to 3393. A left operand of kind 4 has offset 1 and gives 3389. Other kinds
// give none.
void feOperandFinishHook(FeExpr *operand, int message, const char *insert1, const char *insert3) {
  const uint8_t k = operand->kindCode();
  int offset;
  if (k >= 10 && k <= 13)
    offset = 0;
  else if (k == 3 || k == 4)
    offset = 1;
  else if (k == 8 || k == 9)
    offset = 2;
  else
    return;
  feReportAtNode(*operand, message + offset, insert1, operand->operatorText(), insert3);
}

void FeMultiplyExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  arithmeticReading(result, *this, l, r, false);
  noReading(result, *this);
}

void FeDivideExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  warnZeroDivisor(*this, 3219);
  arithmeticReading(result, *this, l, r, false);
  noReading(result, *this);
}

// Unlike / this passes true for INTEGRAL, so a floating common type is refused.
void FeRemainderExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  warnZeroDivisor(*this, 3220);
  arithmeticReading(result, *this, l, r, true);
  noReading(result, *this);
}

namespace {
void shiftReading(FeExpr *result, FeBinaryExpr &node, FeType *l, FeType *r) {
  if (feIsIntegralType(l) && feIsIntegralType(r)) {
    // The result follows the left operand alone: a char shifted by a long gives int, while the
    // right operand is converted to its own promoted type.
    result->type = promoted(l, node.position);
    if (!feConvertOperand(result->type, node.left) ||
        !feConvertOperand(promoted(r, node.position), node.right))
      result->type = nullptr;
  }
  noReading(result, node);
}

void bitwiseReading(FeExpr *result, FeBinaryExpr &node, FeType *l, FeType *r, int logicalToken) {
  // This has to precede the arithmetic reading, whose conversions may replace an operand and hide
  // the operator kind the hook looks at. A logicalToken of 0 turns the hook off.
  if (switchOn(kPrecedenceSwitch) && logicalToken) {
    const char *op = node.operatorText();
    const char *logical = spelling(logicalToken);
    feOperandFinishHook(node.left, 3388, op, logical);
    feOperandFinishHook(node.right, 3391, op, logical);
  }
  arithmeticReading(result, node, l, r, true);
  noReading(result, node);
}
} // namespace

void FeShiftLeftExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  shiftReading(result, *this, l, r);
}
void FeShiftRightExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  shiftReading(result, *this, l, r);
}
void FeBitAndExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  bitwiseReading(result, *this, l, r, 186);
}
void FeBitOrExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  bitwiseReading(result, *this, l, r, 187);
}
void FeBitXorExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  bitwiseReading(result, *this, l, r, 0);
}

void FeLessExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, false);
}
void FeLessEqualExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, false);
}
void FeGreaterExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, false);
}
void FeGreaterEqualExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, false);
}
// Passing true decays arrays, admits member pointers and limits the constant warning to negative
// values.
void FeEqualExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, true);
}
void FeNotEqualExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  comparison(result, *this, mode, l, r, true);
}

namespace {
void logicalReading(FeExpr *result, FeBinaryExpr &node, FeType *l, FeType *r) {
  // The operands keep their own types; being scalar is all that is asked of them.
  if (scalar(l) && scalar(r))
    result->type = feTruthType();
  noReading(result, node);
}
} // namespace

void FeLogicalAndExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  logicalReading(result, *this, l, r);
}
void FeLogicalOrExpr::decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) {
  logicalReading(result, *this, l, r);
}

void FeAddExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  // Turns 3 + p into p + 3, because scaling works on the right slot. Nodes and types must be
  // swapped together. Two pointers end in the arithmetic reading, which refuses them.
  if (pointer(r) || feUnqualified(r)->isArray()) {
    std::swap(left, right);
    std::swap(l, r);
  }
  if ((pointer(l) || feUnqualified(l)->isArray()) && feIsIntegralType(r)) {
    if (feUnqualified(l)->isArray())
      l = FeType::pointerTo(feUnqualified(l)->arrayElement(), nullptr);
    // A failed offset returns directly, so 3054 is not added to it.
    if (!pointerOffset(result, *this, mode, l, true))
      return;
  } else {
    arithmeticReading(result, *this, l, r, false);
  }
  noReading(result, *this);
}

void FeSubtractExpr::decideType(FeExpr *&result, uint32_t mode, FeType *l, FeType *r) {
  FeType *lp = arrayDecay(l), *rp = arrayDecay(r);
  if (pointer(lp) && pointer(rp)) {
    FeType *a = static_cast<FeDerivedType *>(feUnqualified(lp))->base;
    FeType *b = static_cast<FeDerivedType *>(feUnqualified(rp))->base;
    // Qualifiers aside, both pointers must have the same pointee, since a single element size
    // divides the difference.
    if (feUnqualified(a) != feUnqualified(b)) {
      noReading(result, *this);
      return;
    }
    FeType *pointee = sizedPointee(*this, lp);
    if (!pointee)
      return;
    // (int) ((this node) / (int) sizeof(pointee)), this node typed int.
    FeType *i = feBuiltinType('i');
    // The node needs its int type before it becomes the dividend. Addresses 16 bytes apart with
    // 4-byte elements give 16 / 4 = 4.
    result->type = i;
    // Holds this node while the cast takes its place in the result slot; the node lives on inside
    // the quotient.
    FeExprRef self(result);
    FeExpr *size = elementSize(*this, pointee);
    FeExpr *quotient = makeBinary<FeDivideExpr>(scope, position, result, size);
    FeExpr *cast = makeCastExpr(scope, position, i, quotient);
    feStoreExpr(result, cast);
    // Types the new cast and the division beneath it, and may replace the result once more.
    result->check(mode, result);
    return;
  }
  // Nothing is swapped here: an integer minus a pointer falls to the arithmetic reading and is
  // refused. Unlike addition, this asks for no extra mark on the scaled product.
  if (pointer(lp) && feIsIntegralType(r)) {
    if (!pointerOffset(result, *this, mode, lp, false))
      return;
  } else {
    arithmeticReading(result, *this, l, r, false);
  }
  noReading(result, *this);
}

} // namespace orx::fe
