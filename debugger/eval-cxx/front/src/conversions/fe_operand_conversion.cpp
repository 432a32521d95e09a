// The readings of the built-in operators over class and enumeration operands: each group tries
// its readings in order, a class operand converts through its conversion functions, and the
// first possible reading is applied unless several are possible (3003).
#include "fe/fe_operand_conversion.h"

#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Decides whether a built-in operator can take operands of class or enumeration type, and converts
// them when it can. Each convertOperands has two modes: given a FeRankPair it answers with ranks
// and leaves the operands alone, and without one it rewrites the operand slots of the node. The
// two-operand operators other than `&&` and `||` gather their possible readings in a Readings
// object, whose finish() hands out the ranks or applies the conversions. A class operand converts
// through feConvertByCategory or to the type of the other operand. Unconverted operands take their
// rank from feBuiltinOperandRank, which FeBuiltinOperandRankScope can override.
constexpr uint32_t kIntegralMask = kFeKindIntegralMask;
constexpr uint32_t kArithmeticMask = kFeKindArithmeticOrEnumMask;
constexpr uint32_t kFloatingMask = 0x00007000;
constexpr uint32_t kSmallMask = 0x60001500;
// The rank of an operand that needs a promotion. It lies below the usual 18, so a function ranked
// 18 for the same operand beats the built-in operator there.
constexpr int kPromotedRank = 14;

// One value shared by all resolutions; FeBuiltinOperandRankScope sets it and puts the previous one
// back.
int &rankOverride() {
  static int rank = 0; // 0: the level's own rank
  return rank;
}

bool isClass(FeType *t) { return t && (t->kindWord & kFeKindClass); }
bool isEnum(FeType *t) { return t && (t->kindWord & kFeKindEnum); }
// Pointers are ruled out before the mask is tested, here and in arithmetic(), so the groups below
// can test for pointer and number separately without one operand passing as both.
bool integral(FeType *t) { return t && !t->isPointer() && (t->kindWord & kIntegralMask); }
bool arithmetic(FeType *t) { return t && !t->isPointer() && (t->kindWord & kArithmeticMask); }
bool pointer(FeType *t) { return t && (t->kindWord & kFeKindPointer); }
bool memberPointer(FeType *t) { return t && t->isMemberPointer(); }
bool floating(FeType *t) { return t && (t->kindWord & kFloatingMask); }
bool small(FeType *t) { return t && (t->kindWord & kSmallMask); }
// The floating test is needed beside small(): kFloatingMask and kSmallMask share the bit 0x1000. A
// type that is neither floating nor integral counts as promotable.
bool promotable(FeType *t) { return !floating(t) && (!integral(t) || small(t)); }

// The qualifiers of a class operand's type as conversion flags (a const object needs a const
// conversion function).
uint32_t sourceQualifiers(FeType *t) {
  // The qualifiers sit on the referred type, so the reference goes first: `const volatile S &`
  // gives the const and volatile flags, plain `S` gives 0.
  if (t && t->isReference())
    t = static_cast<FeDerivedType *>(t)->base;
  if (!t || !t->isQualified())
    return 0;
  const uint8_t q = static_cast<FeQualifiedType *>(t)->qualifiers();
  return ((q & kFeKindConst) ? uint32_t{kFeConvSourceConst} : 0u) |
         ((q & kFeKindVolatile) ? uint32_t{kFeConvSourceVolatile} : 0u) |
         ((q & kFeKindUnaligned) ? uint32_t{kFeConvSourceUnaligned} : 0u);
}

// What a reading does with one operand.
struct Step {
  // Keep leaves the operand alone, ByCategory converts a class operand to something that fits
  // `code`, and ToOther converts it to the type of the opposite operand. Only ByCategory reads
  // `code`.
  enum Kind : uint8_t { Keep, ByCategory, ToOther } kind = Keep;
  uint32_t code = 0;
};
Step keep() { return {}; }
Step byCategory(uint32_t code) { return {Step::ByCategory, code}; }
Step toOther() { return {Step::ToOther, 0}; }

constexpr uint32_t kIntegralCode = kFeCategoryIntegral | kFeCategoryRankPromotions;
constexpr uint32_t kArithmeticCode = kFeCategoryArithmetic | kFeCategoryRankPromotions;

// One resolution of a node's two operands.
class Readings {
public:
  // Null RANKS means applying, otherwise querying. The slots are the node's own operand pointers,
  // so a conversion replaces the operand in place, while the types are read once and stay those
  // from before any conversion. Both ranks start at the built-in rank and keep it if no reading is
  // possible.
  Readings(FeExpr &node, FeRankPair *ranks, FeConversionDetail *detail, bool integralGroup)
      : node_(node), ranks_(ranks), detail_(detail), integralGroup_(integralGroup) {
    slots_[0] = node.leftHolder();
    slots_[1] = node.rightHolder();
    for (int i = 0; i < 2; ++i)
      types_[i] = *slots_[i] ? feUnqualified((*slots_[i])->type) : nullptr;
    if (ranks_)
      ranks_->left = ranks_->right = feBuiltinOperandRank();
  }
  FeType *type(int i) const { return types_[i]; }
  FeExpr *operand(int i) const { return *slots_[i]; }
  bool bothClass() const { return isClass(types_[0]) && isClass(types_[1]); }
  bool leftClass() const { return isClass(types_[0]) && !isClass(types_[1]); }
  bool rightClass() const { return !isClass(types_[0]) && isClass(types_[1]); }
  // Must hold before a reading is tried, since the conversions and the message in finish()
  // dereference the operands and their types.
  bool typed() const { return types_[0] && types_[1]; }
  // The side of the only class operand, or -1.
  int onlyClass() const {
    if (isClass(types_[0]) == isClass(types_[1]))
      return -1;
    return isClass(types_[0]) ? 0 : 1;
  }
  // A reading that converts the class operand on side C and takes the other as it is.
  bool tryClassReading(int c, Step s) {
    return c == 0 ? tryReading(s, keep()) : tryReading(keep(), s);
  }
  int count() const { return count_; }

  // Counts the reading when it is possible; the first possible one is kept.
  bool tryReading(Step left, Step right) {
    // Both operands are ranked without being changed, and a 0 on either side rules the reading
    // out. A later possible reading raises the count, by which finish() detects ambiguity, but
    // never replaces the first.
    Step steps[2] = {left, right};
    int ranks[2] = {0, 0};
    FeDecl *choices[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
      ranks[i] = rankOf(i, steps[i], &choices[i]);
      if (!ranks[i])
        return false;
    }
    if (count_++ == 0) {
      for (int i = 0; i < 2; ++i) {
        chosen_[i] = steps[i];
        chosenRank_[i] = ranks[i];
        chosenFn_[i] = choices[i];
      }
    }
    return true;
  }
  // The enumeration rules: one reading, nothing converted.
  void enumerationReading() {
    if (count_++ == 0)
      for (int i = 0; i < 2; ++i) {
        chosen_[i] = keep();
        // An enumeration ranks 14 whatever the built-in rank is at the moment; its partner goes
        // through keptRank().
        chosenRank_[i] = isEnum(types_[i]) ? kPromotedRank : keptRank(i, true);
        chosenFn_[i] = nullptr;
      }
  }

  // Fills the ranks (querying) or performs the chosen conversions (applying).
  bool finish() {
    // A query does not report ambiguity: with two possible readings it returns the ranks and
    // functions of the first and answers true.
    if (ranks_) {
      if (count_) {
        ranks_->left = chosenRank_[0];
        ranks_->right = chosenRank_[1];
        if (detail_) {
          detail_->left = chosenFn_[0];
          detail_->right = chosenFn_[1];
        }
      }
      return count_ > 0;
    }
    // The operands stay unconverted after this message. The answer is still true, so that the
    // caller does not go on to treat the operator as one without a match.
    if (count_ > 1) {
      feReportAtNode(node_, 3003, types_[0]->declText(nullptr, node_.scope),
                     types_[1]->declText(nullptr, node_.scope));
      return true;
    }
    if (count_ == 1)
      for (int i = 0; i < 2; ++i)
        apply(i, chosen_[i]);
    return count_ > 0;
  }

private:
  // The rank of a non-class operand taken as it is.
  int keptRank(int i, bool promotedIfPromotable) const {
    const int builtin = feBuiltinOperandRank();
    FeType *t = types_[i];
    const bool promotes = integralGroup_ ? small(t) : arithmetic(t) && promotable(t);
    // Only a built-in rank of 18 is lowered to 14. The compatibility rank 8 is returned unchanged
    // even for an operand that promotes.
    if (builtin == 18 && promotedIfPromotable && promotes)
      return kPromotedRank;
    return builtin;
  }
  int rankOf(int i, const Step &s, FeDecl **choice) {
    FeExpr *&slot = *slots_[i];
    switch (s.kind) {
    case Step::Keep:
      return keptRank(i, true);
    case Step::ByCategory:
      return feConvertByCategory(slot->type, s.code, slot, nullptr, false, choice);
    // The opposite operand is kept in every reading that uses this step, so its type from the
    // constructor is still the right target.
    case Step::ToOther:
      return types_[1 - i]->implicitRank(0, slot, nullptr, false);
    }
    return 0;
  }
  void apply(int i, const Step &s) {
    FeExpr *&slot = *slots_[i];
    if (!slot || !slot->type)
      return;
    if (s.kind == Step::ByCategory)
      feConvertByCategory(slot->type, s.code, slot, nullptr, true);
    else if (s.kind == Step::ToOther)
      types_[1 - i]->implicitRank(0, slot, nullptr, true);
  }

  FeExpr &node_;
  FeRankPair *ranks_;
  FeConversionDetail *detail_;
  bool integralGroup_;
  FeExpr **slots_[2] = {nullptr, nullptr};
  FeType *types_[2] = {nullptr, nullptr};
  int count_ = 0;
  Step chosen_[2];
  int chosenRank_[2] = {0, 0};
  FeDecl *chosenFn_[2] = {nullptr, nullptr};
};

// `%`, shifts and the bitwise operators; `*` and `/` with the arithmetic predicates.
void integralOrArithmetic(Readings &r, bool arithmeticGroup) {
  // The predicate for a partner that is not a class. If the partner does not fit, no reading is
  // tried and finish() answers false, as it does for two operands that are neither class nor
  // enumeration.
  auto fits = arithmeticGroup ? arithmetic : integral;
  const uint32_t code = arithmeticGroup ? kArithmeticCode : kIntegralCode;
  FeType *l = r.type(0), *rt = r.type(1);
  if (r.bothClass())
    r.tryReading(byCategory(code), byCategory(code));
  else if (r.rightClass() && fits(l))
    r.tryReading(keep(), byCategory(code));
  else if (r.leftClass() && fits(rt))
    r.tryReading(byCategory(code), keep());
  else if (!isClass(l) && !isClass(rt) &&
           ((isEnum(l) && (isEnum(rt) || fits(rt))) || (isEnum(rt) && fits(l))))
    r.enumerationReading();
}

void addition(Readings &r) {
  FeType *l = r.type(0), *rt = r.type(1);
  if (r.bothClass()) {
    // Each reading is tried on its own. If the left class converts to both `int` and `char *` and
    // the right one to `int`, the first two are possible and the operator is ambiguous.
    r.tryReading(byCategory(kArithmeticCode), byCategory(kArithmeticCode));
    r.tryReading(byCategory(kFeCategoryPointer), byCategory(kIntegralCode));
    r.tryReading(byCategory(kIntegralCode), byCategory(kFeCategoryPointer));
    return;
  }
  if (const int c = r.onlyClass(); c >= 0) {
    FeType *other = r.type(1 - c);
    // These tests are not exclusive: an integral partner passes the first and the last, so `s + 1`
    // tries `s` both as a number and as a pointer.
    if (arithmetic(other))
      r.tryClassReading(c, byCategory(kArithmeticCode));
    if (pointer(other))
      r.tryClassReading(c, byCategory(kIntegralCode));
    if (integral(other))
      r.tryClassReading(c, byCategory(kFeCategoryPointer));
    return;
  }
  if ((isEnum(l) && (isEnum(rt) || arithmetic(rt) || pointer(rt))) ||
      (isEnum(rt) && (arithmetic(l) || pointer(l))))
    r.enumerationReading();
}

void subtraction(Readings &r) {
  FeType *l = r.type(0), *rt = r.type(1);
  if (r.bothClass()) {
    r.tryReading(byCategory(kArithmeticCode), byCategory(kArithmeticCode));
    r.tryReading(byCategory(kFeCategoryPointer), byCategory(kIntegralCode));
    // Takes the place of addition's integral-and-pointer reading, because an integer minus a
    // pointer has no meaning while pointer minus pointer is a difference.
    r.tryReading(byCategory(kFeCategoryPointer), byCategory(kFeCategoryPointer));
    return;
  }
  if (r.leftClass()) {
    if (arithmetic(rt))
      r.tryReading(byCategory(kArithmeticCode), keep());
    if (integral(rt))
      r.tryReading(byCategory(kFeCategoryPointer), keep());
    if (pointer(rt))
      r.tryReading(toOther(), keep());
    return;
  }
  if (r.rightClass()) {
    if (arithmetic(l))
      r.tryReading(keep(), byCategory(kArithmeticCode));
    // `p - s` is an offset if `s` converts to an integer and a difference if it converts to the
    // type of `p`. A class offering both makes it ambiguous.
    if (pointer(l)) {
      r.tryReading(keep(), byCategory(kIntegralCode));
      r.tryReading(keep(), toOther());
    }
    return;
  }
  // Unlike in addition, a pointer is accepted only to the left of an enumeration: `p - e` has a
  // reading here, `e - p` has none.
  if ((isEnum(l) && (isEnum(rt) || arithmetic(rt))) ||
      (isEnum(rt) && (arithmetic(l) || pointer(l))))
    r.enumerationReading();
}

// The comparisons; EQUALITY adds the member-pointer readings.
void comparison(Readings &r, bool equality) {
  FeType *l = r.type(0), *rt = r.type(1);
  if (r.bothClass()) {
    r.tryReading(byCategory(kArithmeticCode), byCategory(kArithmeticCode));
    // The other operand is a class too: its type guides nothing until it is converted.
    r.tryReading(byCategory(kFeCategoryPointer), byCategory(kFeCategoryPointer));
    if (equality)
      r.tryReading(byCategory(kFeCategoryMemberPointer), byCategory(kFeCategoryMemberPointer));
    return;
  }
  if (const int c = r.onlyClass(); c >= 0) {
    FeType *other = r.type(1 - c);
    if (arithmetic(other))
      r.tryClassReading(c, byCategory(kArithmeticCode));
    if (pointer(other) || (equality && memberPointer(other)))
      r.tryClassReading(c, toOther());
    // A zero may also stand for a null pointer, but only when nothing else fitted. In `s == 0` a
    // class converting to `int` is settled by the arithmetic reading and its pointer conversions
    // are not tried; one converting only to a pointer arrives here with a count of 0.
    if (r.count() == 0 && feIsZeroConstant(r.operand(1 - c))) {
      r.tryClassReading(c, byCategory(kFeCategoryPointer));
      if (equality)
        r.tryClassReading(c, byCategory(kFeCategoryMemberPointer));
    }
    return;
  }
  auto partner = [equality](FeType *t) {
    return arithmetic(t) || pointer(t) || (equality && memberPointer(t));
  };
  if ((isEnum(l) && (isEnum(rt) || partner(rt))) || (isEnum(rt) && partner(l)))
    r.enumerationReading();
}

// `a[i]`: pointer[integral] and integral[pointer].
void subscript(Readings &r) {
  FeType *l = r.type(0), *rt = r.type(1);
  if (r.bothClass()) {
    // Neither type tells which operand is the pointer before conversion, so both orders are tried,
    // and classes that satisfy both are ambiguous.
    r.tryReading(byCategory(kFeCategoryPointer), byCategory(kIntegralCode));
    r.tryReading(byCategory(kIntegralCode), byCategory(kFeCategoryPointer));
    return;
  }
  if (const int c = r.onlyClass(); c >= 0) {
    FeType *other = r.type(1 - c);
    if (pointer(other))
      r.tryClassReading(c, byCategory(kIntegralCode));
    if (integral(other))
      r.tryClassReading(c, byCategory(kFeCategoryPointer));
    return;
  }
  if ((isEnum(l) && pointer(rt)) || (isEnum(rt) && pointer(l)))
    r.enumerationReading();
}

// `&&` and `||`: each operand on its own, the left first, both always examined.
bool logical(FeExpr &node, FeRankPair *ranks, FeConversionDetail *detail) {
  FeExpr **slots[2] = {node.leftHolder(), node.rightHolder()};
  bool possible[2] = {false, false};
  const int builtin = feBuiltinOperandRank();
  for (int i = 0; i < 2; ++i) {
    FeExpr *&slot = *slots[i];
    FeType *t = slot ? slot->type : nullptr;
    int rank = 0;
    if (feClassOrReferredClass(t)) {
      FeDecl *fn = nullptr;
      // Without RANKS the conversion is applied at once, so the left operand is already converted
      // if the right one then proves impossible.
      rank = feConvertByCategory(t, kFeCategoryScalar, slot, nullptr, ranks == nullptr, &fn);
      if (detail)
        (i == 0 ? detail->left : detail->right) = fn;
    } else if (!feCompatLevel() && isEnum(feUnqualified(t))) {
      // Under a compatibility level an enumeration skips this branch and has to pass one of the
      // tests below, where it gets the built-in rank.
      rank = kPromotedRank;
    } else if (FeType *p = feUnqualified(t); arithmetic(p) || pointer(p) || memberPointer(p)) {
      rank = builtin;
    }
    possible[i] = rank != 0;
    if (ranks)
      (i == 0 ? ranks->left : ranks->right) = static_cast<uint32_t>(rank);
  }
  return possible[0] && possible[1];
}

} // namespace

// The rank of an operand the built-in operator takes unconverted. An override goes before the
// compatibility level; without one the rank is 18, or 8 under a compatibility level.
int feBuiltinOperandRank() {
  if (rankOverride())
    return rankOverride();
  return feCompatLevel() ? 8 : 18;
}

// Each scope remembers the rank it found, so nested scopes must end in reverse order. Passing 0
// suspends an outer override.
FeBuiltinOperandRankScope::FeBuiltinOperandRankScope(int rank) : saved_(rankOverride()) {
  rankOverride() = rank;
}
FeBuiltinOperandRankScope::~FeBuiltinOperandRankScope() { rankOverride() = saved_; }

// Returns 0, which callers read as impossible, for an empty slot or a type that is neither a class
// nor a reference to one. CHOICE is cleared first and set only when exactly one function remains,
// so a non-zero rank can come with a null choice.
int feConvertByCategory(FeType *type, uint32_t code, FeExpr *&slot, FeType *guide, bool apply,
                        FeDecl **choice) {
  if (choice)
    *choice = nullptr;
  FeClassType *cls = feClassOrReferredClass(type);
  if (!cls || !slot)
    return 0;
  FeConvCandidates ties;
  int best = 0;
  // Category and source qualifiers travel in one word, so their bits must stay distinct.
  const uint32_t flags = code | sourceQualifiers(type);
  if (!cls->findConversionFunction(flags, slot, feUnqualified(guide), nullptr, apply, nullptr,
                                   &ties, &best))
    return 0;
  if (choice && ties.decls.size() == 1)
    *choice = ties.decls.front();
  return best;
}

bool FeArithExpr::convertOperands(FeRankPair *ranks, FeConversionDetail *detail) {
  const uint8_t kind = kindCode();
  if (kind == 3 || kind == 4)
    return logical(*this, ranks, detail);
  // A kind belongs to at most one of these groups, and the dispatch below relies on that. Kinds in
  // none of them, other than 16 and 17, go to the base class.
  const bool integralGroup = kind == 20 || kind == 14 || kind == 15 || (kind >= 5 && kind <= 7);
  const bool arithmeticGroup = kind == 18 || kind == 19;
  const bool relational = kind >= 10 && kind <= 13;
  const bool equality = kind == 8 || kind == 9;
  if (!integralGroup && !arithmeticGroup && !relational && !equality && kind != 16 && kind != 17)
    return FeExpr::convertOperands(ranks, detail);
  Readings r(*this, ranks, detail, integralGroup);
  if (!r.typed())
    return false;
  if (integralGroup || arithmeticGroup)
    integralOrArithmetic(r, arithmeticGroup);
  else if (kind == 16)
    addition(r);
  else if (kind == 17)
    subtraction(r);
  else
    comparison(r, equality);
  return r.finish();
}

bool FeSubscriptExpr::convertOperands(FeRankPair *ranks, FeConversionDetail *detail) {
  // The last argument makes kept operands promote by small(), as for the integral operators.
  Readings r(*this, ranks, detail, true);
  if (!r.typed())
    return false;
  subscript(r);
  return r.finish();
}

// Fills only the left entries, there being one operand. An operand that is no class gives false
// with nothing written.
bool FeIndirectExpr::convertOperands(FeRankPair *ranks, FeConversionDetail *detail) {
  if (!operand || !feClassOrReferredClass(operand->type))
    return false;
  FeDecl *fn = nullptr;
  const int rank =
      feConvertByCategory(operand->type, kFeCategoryPointer, operand, nullptr, !ranks, &fn);
  if (ranks)
    ranks->left = static_cast<uint32_t>(rank);
  if (detail)
    detail->left = fn;
  return rank != 0;
}

bool FeCallExpr::convertOperands(FeRankPair *ranks, FeConversionDetail *) {
  // A query is always refused, so feAddBuiltinCandidate adds no candidate for a call. When
  // applying, a callee that is no class needs no conversion and counts as success.
  if (ranks)
    return false;
  if (!operand || !feClassOrReferredClass(operand->type))
    return true;
  return feConvertByCategory(operand->type, kFeCategoryCallee, operand, nullptr, true) != 0;
}

} // namespace orx::fe
