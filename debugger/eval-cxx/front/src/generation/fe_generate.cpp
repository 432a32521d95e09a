// The generation of the arithmetic operators, conversions, names, sizes and numeric literals on the
// evaluator's value stack (mode 0: for effect; 1 and 2: for the value; 5: as a condition).
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_operand_setup.h"
#include "fe/fe_type.h"
#include "fe_dynamic_type_info.h"
#include "types/fe_type_helpers.h"

#include <memory>

namespace orx::fe {
namespace {

enum : uint8_t {
  kNegate = 26,
  kNot = 27,
  kComplement = 28,
  kLogicalAnd = 3,
  kLogicalOr = 4,
  kWideString = 46
};
constexpr int kIncrementToken = 179;

// Operands are generated for their value in mode 2 when the node was, else in mode 1.
uint32_t valueMode(uint32_t mode) { return mode == 2 ? 2 : 1; }

// The modes in which a constant is pushed as a value (a condition included).
bool isValueMode(uint32_t mode) { return mode == 1 || mode == 2 || mode == 5; }

// A constant's descriptor: no storage, no type (its holders count it).
FeOperandDesc *emptyDesc() { return std::make_unique<FeOperandDesc>().release(); }

// "&&" and "||" evaluate their right operand only when the left one does not decide, and
// push the truth value 0 or 1 whatever the mode.
void generateLogical(FeExpr &left, FeExpr &right, bool isAnd) {
  FeEvalSteps *s = feEvalSteps();
  if (!s)
    return;
  left.generate(1);
  const bool leftZero = s->valueOnStackIsZero();
  bool result = !leftZero;
  if (isAnd == !leftZero) {
    right.generate(1);
    result = !s->valueOnStackIsZero();
  }
  FeType *truth = feTruthType();
  s->genLoadIntegralConstant(result ? 1 : 0, 0, truth, truth->size());
}

} // namespace

void FeConditionalExpr::generate(uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || !condition)
    return;
  condition->generate(1);
  if (FeExpr *chosen = s->valueOnStackIsZero() ? last : middle)
    chosen->generate(mode);
}

FeEvalSteps *&feEvalSteps() {
  static FeEvalSteps *steps = nullptr;
  return steps;
}

void genBothOperands(FeExpr &node) {
  if (!node.block)
    return;
  if (node.block->left)
    node.block->left->generate(0);
  if (node.block->right)
    node.block->right->generate(0);
}

// The node's own operand block follows its right operand, as if it had been handed to it.
void FeCommaExpr::generate(uint32_t mode) {
  if (!left || !right)
    return;
  left->generate(0);
  right->generate(mode);
  feTakeOperandDesc(*this, right->operandDesc);
  genBothOperands(*this);
}

void FeStringExpr::generate(uint32_t mode) {
  feTakeOperandDesc(*this, FeOperandDesc::initFromType(type, false, false, false));
  if (FeEvalSteps *s = feEvalSteps(); s && mode != 0 && text)
    s->genStringLiteral(text->view(), kindCode() == kWideString);
  genBothOperands(*this);
}

void FeIntConstExpr::generate(uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || mode == 0)
    return;
  const auto bits = static_cast<uint64_t>(value);
  s->genLoadIntegralConstant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), type,
                             type ? type->size() : 4);
  if (isValueMode(mode) && (!operandDesc || operandDesc->needsRebuild()))
    feTakeOperandDesc(*this, emptyDesc());
}

void FeSizeofTypeExpr::generate(uint32_t mode) {
  if (!isValueMode(mode) || !operandType)
    return;
  // The size word, sign-extended.
  const auto size =
      static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(operandType->size())));
  FeExprRef constant(makeIntConstExpr(scope, position, static_cast<uint32_t>(size),
                                      static_cast<uint32_t>(size >> 32), type));
  constant.node->check(0, constant.node);
  constant.node->generate(mode);
  feStoreOperandDesc(operandDesc, emptyDesc());
}

void FeTypeidExpr::generate(uint32_t generateMode) {
  if (generateMode != 1)
    return;
  if (!descriptor) {
    // The object's own type, read from its table.
    if (!(mode & kObjectModel)) {
      if (mode & kThroughPointer)
        feGenerateDynamicTypeInfo(*this);
      return;
    }
    // The object-model identity: of the operand's class, or of the type without an operand.
    if (operand) {
      operand->generateClassIdentity();
      return;
    }
    FeExprRef probe(makeTypedLeafExpr(scope, position, typeOperand));
    probe.node->generateClassIdentity();
    return;
  }
  auto *decl = const_cast<FeDecl *>(descriptor);
  FeExprRef ref(makeDeclRefExpr(scope, position, nullptr, decl->ident, decl));
  ref.node->type = decl->type;
  ref.node->flags |= kFeExprChecked | kFeExprLvalue;
  ref.node->generate(1);
}

void FeFloatConstExpr::generate(uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || mode == 0)
    return;
  s->genLoadFloatingConstant(value, type);
  if (isValueMode(mode))
    feTakeOperandDesc(*this, emptyDesc());
}

void genDeclRef(FeExpr &node, FeDecl &decl, uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s)
    return;
  if (!node.operandDesc || node.operandDesc->needsRebuild())
    feTakeOperandDesc(node, FeOperandDesc::initFromDecl(&decl));
  if (mode == 0)
    return;
  // Arrays and functions are used through their address, and so is everything in mode 3; in
  // mode 4 only a pointer is loaded (an object is used through its address).
  FeType *type = node.type;
  if (mode == 3 || !type || feUnqualified(type)->isArray() || feUnqualified(type)->isFunction() ||
      (mode == 4 && !feUnqualified(type)->isPointer())) {
    s->genObjectAddress(decl);
    return;
  }
  s->genLoadDecl(decl, type);
}

void FeNameExpr::generate(uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || !decl)
    return;
  FeType *t = feUnqualified(decl->type);
  if (mode != 0 && t && (t->kindWord & kFeKindEnumerator)) {
    if (!operandDesc || operandDesc->needsRebuild())
      feTakeOperandDesc(*this, FeOperandDesc::initFromDecl(decl));
    const auto bits = static_cast<uint64_t>(integerValue());
    s->genLoadIntegralConstant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), type,
                               type ? type->size() : 4);
    return;
  }
  genDeclRef(*this, *decl, mode);
}

void FeColonExpr::generate(uint32_t) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || !left || !right)
    return;
  left->generate(1);
  right->generate(1);
  s->genColon();
}

void FeConvertExpr::generate(uint32_t mode) {
  if (!operand)
    return;
  operand->generate(mode == 0 ? 0 : valueMode(mode));
  if (FeEvalSteps *s = feEvalSteps(); s && mode != 0 && type)
    s->genConvert(type);
  if (mode != 0)
    feConversionCompletion(*this, operand);
}

void FeUnaryArithExpr::generate(uint32_t mode) {
  if (!operand)
    return;
  if (mode == 0) {
    operand->generate(0);
    return;
  }
  operand->generate(valueMode(mode));
  FeEvalSteps *s = feEvalSteps();
  if (!s)
    return;
  FeType *ot = feUnqualified(operand->type);
  switch (kindCode()) {
  case kComplement:
    s->genComplement();
    break;
  case kNot:
    if (ot && (ot->isPointer() || ot->isArray())) {
      s->genLoadNull();
      s->genEqual();
    } else {
      s->genNot();
    }
    break;
  case kNegate:
    // An unsigned int-like value is negated as the signed type of its width; unsigned char
    // values are left as they are.
    if (ot && ot->isUnsignedType() && (ot->kindWord & 0xe00)) {
      FeType *signedType = ot->size() > 4 ? feBuiltinType('L') : feBuiltinType('i');
      s->genConvert(signedType);
      s->genNegate();
      s->genConvert(operand->type);
    } else if (!(ot && ot->isUnsignedType())) {
      s->genNegate();
    }
    break;
  default:
    break;
  }
}

namespace {
void incDecStep(const FeExpr &node) {
  if (FeEvalSteps *s = feEvalSteps())
    node.operatorToken() == kIncrementToken ? s->genIncrement() : s->genDecrement();
}
} // namespace

void FePreIncDecExpr::operatorStep() const { incDecStep(*this); }
void FePostIncDecExpr::operatorStep() const { incDecStep(*this); }

void FeArithExpr::generate(uint32_t mode) {
  if (!left || !right)
    return;
  const uint8_t kind = kindCode();
  if (kind == kLogicalAnd || kind == kLogicalOr) {
    generateLogical(*left, *right, kind == kLogicalAnd);
    return;
  }
  const uint32_t m = mode == 0 ? 0 : valueMode(mode);
  left->generate(m);
  right->generate(m);
  // The node's value lives where its left operand's does; as an address operand it has none.
  feAdoptOperandDesc(*this);
  if (mode == 4 && operandDesc)
    feClearOperandLocation(*operandDesc);
  if (FeEvalSteps *s = feEvalSteps(); s && mode != 0)
    s->genBinaryOperator(kind, type);
  genBothOperands(*this);
}

} // namespace orx::fe
