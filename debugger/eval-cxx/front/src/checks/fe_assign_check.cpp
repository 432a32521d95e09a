// The checks of the nodes that store a value: the plain store the front end builds, `=` and the
// compound assignments, with their operand conversions and the forwarding of attribute stores.
#include "fe/fe_block_scope.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_fold.h"
#include "fe/fe_ident.h"
#include "fe/fe_memberwise_assign.h"
#include "fe/fe_operand_conversion.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"
#include <cstring>

namespace orx::fe {
namespace {

constexpr uint8_t kCommaKind = 0;
constexpr uint8_t kIndirectKind = 30;
constexpr uint8_t kNewKind = 40;
constexpr uint8_t kNameKind = 42;
constexpr uint8_t kThisKind = 49;
constexpr int kAssignToken = 173;
constexpr uint32_t kValueMode = kFeModeFetched;
constexpr int kExactRank = 18;

bool isConst(FeType *t) { return t && t->isQualified() && (t->kindWord & kFeKindConst); }

bool nothingToCopy(const FeClassType &c) {
  return c.nothingToCopy ||
         (c.name && c.name->text && std::strcmp(c.name->text, "__prototype") == 0);
}

void completeLayout(FeClassType &c) {
  if (!c.laidOut())
    c.layOut();
}

// The type of the node and its spelling are the operand's.
void takeType(FeExpr &node, const FeExpr &from) {
  node.type = from.type;
  node.typeSpelling = from.typeSpelling;
}

// Replaces NODE in HOLDER by REPLACEMENT and checks that with MODE.
bool replaceAndCheck(FeExpr *&holder, FeExpr *replacement, uint32_t mode) {
  feStoreExpr(holder, replacement);
  return holder->check(mode, holder) && holder && holder->type;
}

// The comma (value, target) that stands for the store into an object with nothing to copy.
FeExpr *commaForEmpty(FeBinaryExpr &node) {
  return makeCommaExpr(node.scope, node.position, node.right, node.left);
}

// The member-wise assignment of an object of CLS over the two operands' addresses.
FeExpr *memberwiseFor(FeBinaryExpr &node, FeClassType &cls) {
  FeExpr *to = makeAddressOfExpr(node.scope, node.position, node.left);
  FeExpr *from = makeAddressOfExpr(node.scope, node.position, node.right);
  return feMemberwiseAssign(cls, to, from, true, true);
}

// A class whose whole object is one raw run is stored as a block: its member-wise form would be
// that very store again.
bool usesMemberwise(FeClassType &cls) {
  return feMemberwiseAssignment() && !cls.rawCopyRuns.empty() && !cls.wholeObjectRawRun &&
         !(cls.classFlags & FeClassType::kNeedsGeneratedAssign);
}

// The plain store into a class object: the comma for an empty class, or the member-wise
// assignment; false when neither applies.
bool classStore(FeBinaryExpr &node, FeClassType &cls, uint32_t mode, FeExpr *&holder, bool &ok) {
  completeLayout(cls);
  if (nothingToCopy(cls)) {
    ok = replaceAndCheck(holder, commaForEmpty(node), mode);
    return true;
  }
  if (!usesMemberwise(cls))
    return false;
  FeExpr *assignment = memberwiseFor(node, cls);
  if (!assignment)
    return false;
  ok = replaceAndCheck(holder, assignment, mode);
  return true;
}

// The bit-field member a member access or a name designates.
FeDecl *bitFieldOf(FeExpr *e) {
  while (e && e->kindCode() == kCommaKind)
    e = *e->rightHolder();
  if (!e)
    return nullptr;
  if (auto *access = dynamic_cast<FeMemberAccessExpr *>(e))
    e = access->right;
  auto *name = dynamic_cast<FeNameExpr *>(e);
  FeDecl *d = name ? name->decl : nullptr;
  return d && d->bitWidth() >= 0 ? d : nullptr;
}

// 3135 or 3136 when the constant VALUE does not fit the bit-field that NODE stores into.
void checkBitFieldRange(FeStoreExpr &node) {
  FeExpr *value = node.right;
  if (!(value->flags & kFeExprConstant) || !feIsIntegralType(value->type))
    return;
  if (!feInfoSwitch(kFeSwitchBitFieldRange) && !feInfoSwitch(kFeSwitchNarrowing))
    return;
  FeDecl *member = node.bitFieldMember();
  if (!member)
    return;
  const int32_t width = member->bitWidth();
  const bool isSigned = !feUnqualified(node.type)->isUnsignedType();
  int64_t v = value->integerValue();
  if (isSigned && v < 0)
    v = ~v;
  const uint64_t rest = width >= 64 ? 0 : static_cast<uint64_t>(v) >> width;
  if (rest != 0)
    feReportAtNode(node, isSigned ? 3135 : 3136, member->printName());
}

// A const target is refused: 3277 for a named const object, 3394 for `this`, else 3276.
void reportNotModifiable(FeAssignExpr &node) {
  FeExpr *target = node.left;
  if (target->kindCode() == kNameKind) {
    auto *name = static_cast<FeNameExpr *>(target);
    FeType *t = target->type ? feUnqualified(target->type) : nullptr;
    if (t && !t->isArray() && !t->isFunction() && name->decl && isConst(name->decl->type)) {
      feReportAtNode(node, 3277, name->decl->printName());
      return;
    }
  }
  if (target->kindCode() == kThisKind) {
    feReportAtNode(node, 3394, "this");
    return;
  }
  feReportAtNode(node, 3276);
}

// Whether NODE lies in the body of a function named operator=.
bool insideAssignmentOperator(const FeExpr &node) {
  const FeDecl *function = feScopeFunction(node.scope);
  return function && function->ident && function->ident == feOperatorIdent(kAssignToken);
}

// The direct-construction test: the right operand is a temporary of the target's own type, built
// on a base operand, that can be constructed in the target's place.
FeExpr *constructsIntoTarget(FeAssignExpr &node, const FeType *target) {
  FeType *source = feUnqualified(node.right->type);
  if (!source || source->isMemberPointer() || source != target)
    return nullptr;
  if (node.left->flags & kFeExprOperandsChecked)
    return nullptr;
  return node.right->baseOperand();
}

// The temporary TEMP that the right operand builds takes the target as its storage, and the right
// operand stands for the assignment.
void elideInto(FeAssignExpr &node, FeExpr *temp, FeExpr *&holder) {
  FeExpr *value = node.right;
  temp->setPrimaryOperand(node.left);
  value->visitOperands();
  const uint32_t moved = node.flags & (kFeExprLvalue | kFeExprLvalueCompanion | kFeExprModifiable |
                                       kFeExprOperandsChecked);
  feStoreExpr(holder, value);
  value->flags |= moved;
}

// The reference member an arrow access designates, or null.
FeDecl *referenceMemberOf(FeExpr *target) {
  if (!target || target->kindCode() != FeArrowExpr::kKind)
    return nullptr;
  auto *name = dynamic_cast<FeNameExpr *>(static_cast<FeArrowExpr *>(target)->right);
  FeDecl *member = name ? name->decl : nullptr;
  return member && member->type && feUnqualified(member->type)->isReference() ? member : nullptr;
}

} // namespace

FeDecl *FeStoreExpr::bitFieldMember() const { return left ? bitFieldOf(left) : nullptr; }

bool FeStoreExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  FeExpr *target = left;
  while (target && target->kindCode() == kCommaKind)
    target = *target->rightHolder();
  if (target && target->kindCode() == kIndirectKind)
    target = *target->operandHolder();
  return target && target->storeRewrite(holder, mode, extra, store);
}

bool FeStoreExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  if (feRefuseStoreWhileGenerating(*this))
    return false;
  FeExprRef self(this); // the node may leave the holder
  bool ok = !right || right->check((mode & kFeModeContextMask) | kValueMode, right);
  if (left)
    ok = left->check((mode & ~kFeModeReadWritten) | kFeModeStored, left) && ok;
  if (!left || !right || !left->type || !right->type)
    return false;
  if (left->flags & kFeExprAccessor) {
    if (storeRewrite(holder, mode, 0, this))
      return holder->check(mode, holder) && holder && holder->type;
    return false;
  }
  flags |= kFeExprLvalueCompanion | kFeExprOperandsChecked;
  if (!(left->flags & right->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  left->checkComplete();
  right->checkComplete();
  if (FeClassType *cls = left->type ? left->type->asClass() : nullptr) {
    bool replaced = false;
    if (classStore(*this, *cls, mode, holder, replaced))
      return replaced;
  }
  flags |= left->flags & (kFeExprLvalue | kFeExprModifiable | kFeExprAnalysed);
  takeType(*this, *left);
  return ok;
}

bool FeAssignExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  if (feRefuseStoreWhileGenerating(*this))
    return false;
  FeExprRef self(this); // the node may leave the holder
  const bool init = flags & kFeAssignInit;
  const bool refInit = flags & kFeAssignRefInit;
  const bool compound = kindCode() != 1;
  const bool generated = flags & kFeExprGenerated;
  if ((mode & kFeModeCondition) && feInfoSwitch(kFeSwitchAssignInCondition)) {
    feReportAtNode(*this, 3107);
    mode &= ~kFeModeCondition;
  }
  if (right) {
    right->check((mode & kFeModeContextMask) | (refInit ? kFeModeBoundToReference : kValueMode),
                 right);
    right->clearPendingCheck();
  }
  if (left)
    left->check((mode & ~(kFeModeReadWritten | kFeModeStored)) |
                    (compound ? kFeModeReadWritten | kValueMode : uint32_t{kFeModeStored}) |
                    (init ? uint32_t{kFeModeInitialized} : 0u),
                left);
  if (!left || !right || !left->type || !right->type)
    return false;
  flags |= kFeExprOperandsChecked | kFeExprSideEffects;

  // A reference bound to a new object or a comma takes the object's address.
  if ((right->kindCode() == kNewKind || right->kindCode() == kCommaKind) &&
      (right->flags & kFeAssignRefInit)) {
    FeExpr *inner = *left->operandHolder();
    if (inner) {
      FeType *t = left->type;
      feStoreExpr(left, inner);
      left->type = FeType::pointerTo(t, nullptr);
    }
  }
  if (!(left->flags & right->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  if (!feCompatLevel())
    flags |= kFeExprNotConstantExpr;

  if (!init && ((left->type->kindWord | right->type->kindWord) & kFeKindInherited)) {
    if (feResolveAssignOperator(holder, left, right))
      return holder && holder->type;
    if (!left->type || !right->type)
      return false;
  }
  left->clearPendingCheck();
  right->clearPendingCheck();
  FeType *target = feUnqualified(left->type);
  FeType *source = feUnqualified(right->type);

  bool plainCopy = false;
  if (!init && target->isClass()) {
    FeClassType &cls = *target->asClass();
    FeTovClassData *tov = feTovClassData(cls);
    const auto &hook = feTovStoreServices().storeHook;
    if (tov && hook && hook(*tov, *this, holder, mode))
      return holder && holder->type;
    FeExpr *probe = right;
    if (cls.declaresCopyAssign()) {
      if (source == target || target->implicitRank(0, probe, nullptr, false) != 0) {
        feReportAtNode(*this, 3191, target->declText());
        return false;
      }
    } else if ((cls.classFlags & FeClassType::kNeedsGeneratedAssign) &&
               !insideAssignmentOperator(*this)) {
      if (source == target || target->implicitRank(0, probe, nullptr, false) != 0) {
        feReportAtNode(*this, 3209, target->declText());
        plainCopy = true; // the check goes on without converting
      }
    } else if (source == target) {
      plainCopy = true;
    }
  }

  // An object initialized from one of its own class is a copy (the conversion of a class value
  // builds such initializations itself).
  if (init && target->isClass() && source == target)
    plainCopy = true;

  flags |= kFeExprAnalysed;
  if (compound && target->isClass()) {
    feReportAtNode(*this, 3054, operatorSpelling(), left->type->declText(),
                   right->type->declText());
    return false;
  }
  if ((left->flags & kFeExprAccessor) && (init || generated || !isConst(left->type))) {
    if (storeRewrite(holder, mode, 0, this))
      return holder->check(mode, holder) && holder && holder->type;
    return false;
  }

  if (target->isReference()) {
    if (!init) {
      right->checkComplete();
      if (!feIndirectInPlace(mode & kFeModeContextMask, left) || !left || !left->type)
        return false;
      left->checkComplete();
      target = feUnqualified(left->type);
    }
    flags |= kFeExprLvalue | kFeExprLvalueCompanion;
  } else {
    left->checkComplete();
    right->checkComplete();
    flags |= left->flags & (kFeExprLvalue | kFeExprLvalueCompanion);
  }
  flags |= left->flags & kFeExprModifiable;

  if ((!(flags & kFeExprLvalue) && !generated) || target->isVoid()) {
    feReportAtNode(*this, 3058, operatorSpelling());
    return false;
  }
  if (!(flags & kFeExprModifiable) && !init && !generated) {
    reportNotModifiable(*this);
    return false;
  }
  takeType(*this, *left);
  if (!compound)
    checkBitFieldRange(*this);

  if (compound) {
    FeExpr *plain = makePlainOperator(scope, position);
    plain->flags |= kFeExprGenerated;
    FeExpr *once = makeTypedOperandExpr(scope, position, left->type, left);
    once->typeSpelling = left->typeSpelling;
    feStoreExpr(*plain->leftHolder(), once);
    feStoreExpr(*plain->rightHolder(), right);
    feStoreExpr(right, plain);
    right->check((mode & 3) | kValueMode | (mode & 0x1ba000), right);
    if (!right || !right->type) {
      type = nullptr;
      return false;
    }
  }

  uint32_t conversion = init ? uint32_t{kFeConvReferenceInit} : 0u;
  FeClassType *targetClass = target->asClass();
  const bool constructed = targetClass && (targetClass->classFlags & FeClassType::kHasConstructors);
  if (init && constructed)
    conversion |= kFeConvCopyMayGo;
  const bool mayElide = init || !constructed;
  // The value's temporary constructed in the target's place, when it can be.
  const auto elided = [&] {
    FeExpr *temp = mayElide ? constructsIntoTarget(*this, target) : nullptr;
    if (temp)
      elideInto(*this, temp, holder);
    return temp != nullptr;
  };
  if (elided())
    return true;
  if (!plainCopy) {
    int message = 0;
    FeType *to = init ? left->type : target;
    const int rank = to->implicitRank(conversion, right, left->typeSpelling, true, &message);
    if (rank == 0) {
      feReportAtNode(*right, message ? message : 3055, right->type ? right->type->declText() : "",
                     to->declText());
      type = nullptr;
      return false;
    }
    if (elided())
      return true;
  }

  if (targetClass && right->type) {
    completeLayout(*targetClass);
    if (nothingToCopy(*targetClass)) {
      feStoreExpr(holder, commaForEmpty(*this));
      const bool ok = holder->check(conversion, holder);
      holder->flags |= kFeExprOperandsChecked;
      return ok && holder->type;
    }
    if (!init && usesMemberwise(*targetClass))
      if (FeExpr *assignment = memberwiseFor(*this, *targetClass))
        return replaceAndCheck(holder, assignment, mode);
  }

  // A reference member bound to a temporary outlives it.
  FeScope *current = feParserContext().currentScope;
  if (init && target->isReference() && !(current && current->isClassScope()))
    if (FeDecl *member = referenceMemberOf(left); member && right->needsTemporary())
      feReportAtNode(*this, 3475, member->printName());
  return true;
}

bool FeAssignExpr::convertOperands(FeRankPair *ranks, FeConversionDetail *detail) {
  if (!left || !right || !left->type || !right->type)
    return false;
  FeType *target = feUnqualified(left->type);
  if (FeClassType *cls = target->asClass()) {
    if (cls->declaresCopyAssign() || (cls->classFlags & FeClassType::kNeedsGeneratedAssign))
      return FeExpr::convertOperands(ranks, detail);
    return false;
  }
  int rank = kExactRank;
  if (feUnqualified(right->type) != target)
    rank = target->implicitRank(0, right, left->typeSpelling, ranks == nullptr);
  if (rank == 0)
    return false;
  if (ranks)
    ranks->left = ranks->right = 3;
  return true;
}

// The compound assignments ask the plain operator, with every operand taken as it is ranked low.
#define FE_COMPOUND_OPERATIONS(Name, Plain)                                                        \
  FeExpr *Name::makePlainOperator(FeScope *s, const FeSrcPos &p) const {                           \
    return makeBinary<Plain>(s, p, nullptr, nullptr);                                              \
  }                                                                                                \
  bool Name::convertOperands(FeRankPair *ranks, FeConversionDetail *detail) {                      \
    if (!left || !left->type || feUnqualified(left->type)->isClass())                              \
      return false;                                                                                \
    FeBuiltinOperandRankScope low(3);                                                              \
    FeExprRef plain(makePlainOperator(scope, position));                                           \
    feStoreExpr(*plain.node->leftHolder(), left);                                                  \
    feStoreExpr(*plain.node->rightHolder(), right);                                                \
    const bool ok = plain.node->convertOperands(ranks, detail);                                    \
    feStoreExpr(left, *plain.node->leftHolder());                                                  \
    feStoreExpr(right, *plain.node->rightHolder());                                                \
    return ok;                                                                                     \
  }
FE_COMPOUND_OPERATIONS(FeAddAssignExpr, FeAddExpr)
FE_COMPOUND_OPERATIONS(FeSubtractAssignExpr, FeSubtractExpr)
FE_COMPOUND_OPERATIONS(FeMultiplyAssignExpr, FeMultiplyExpr)
FE_COMPOUND_OPERATIONS(FeDivideAssignExpr, FeDivideExpr)
FE_COMPOUND_OPERATIONS(FeRemainderAssignExpr, FeRemainderExpr)
FE_COMPOUND_OPERATIONS(FeBitAndAssignExpr, FeBitAndExpr)
FE_COMPOUND_OPERATIONS(FeBitOrAssignExpr, FeBitOrExpr)
FE_COMPOUND_OPERATIONS(FeBitXorAssignExpr, FeBitXorExpr)
FE_COMPOUND_OPERATIONS(FeShiftLeftAssignExpr, FeShiftLeftExpr)
FE_COMPOUND_OPERATIONS(FeShiftRightAssignExpr, FeShiftRightExpr)
#undef FE_COMPOUND_OPERATIONS

} // namespace orx::fe
