// Least stand-in until "C++ front end: expression nodes, type nodes, layout and operand
// descriptors" builds the generation layer: a shared generation-support object of no content.
#include "fe/fe_target.h"

#include <memory>

namespace orx::fe {

void *sharedGenerationSupport() {
  static char support;
  return &support;
}

} // namespace orx::fe

// Least clone bodies until the node operations are built: a copy of the node's own fields that
// shares (counts) its operands.
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"

namespace orx::fe {
namespace {

void copyList(const FeExprList &from, FeExprList &to) {
  for (const FeExprLink *l = from.first; l; l = l->next)
    to.append(l->node);
}

template <class T> FeExpr *cloneBinary(const T &n, FeExpr &(*)(const T &) = nullptr) {
  auto c = std::make_unique<T>(n.scope, n.position);
  feStoreExpr(c->left, n.left);
  feStoreExpr(c->right, n.right);
  return c.release();
}

template <class T> FeExpr *cloneOperand(const T &n) {
  auto c = std::make_unique<T>(n.scope, n.position);
  feStoreExpr(c->operand, n.operand);
  return c.release();
}

} // namespace

#define FE_BINARY_CLONE(Name)                                                                      \
  FeExpr *Name::clone() const {                                                                    \
    FeExpr *c = cloneBinary(*this);                                                                \
    copyInto(*c);                                                                                  \
    return c;                                                                                      \
  }
#define FE_OPERAND_CLONE(Name)                                                                     \
  FeExpr *Name::clone() const {                                                                    \
    FeExpr *c = cloneOperand(*this);                                                               \
    copyInto(*c);                                                                                  \
    return c;                                                                                      \
  }
#define FE_FIELDS_CLONE(Name, ...)                                                                 \
  FeExpr *Name::clone() const {                                                                    \
    auto c = std::make_unique<Name>(scope, position);                                              \
    copyInto(*c);                                                                                  \
    __VA_ARGS__;                                                                                   \
    return c.release();                                                                            \
  }

FE_BINARY_CLONE(FeCommaExpr)
FE_BINARY_CLONE(FeAssignExpr)
FE_BINARY_CLONE(FeLogicalAndExpr)
FE_BINARY_CLONE(FeLogicalOrExpr)
FE_BINARY_CLONE(FeBitAndExpr)
FE_BINARY_CLONE(FeBitOrExpr)
FE_BINARY_CLONE(FeBitXorExpr)
FE_BINARY_CLONE(FeNotEqualExpr)
FE_BINARY_CLONE(FeEqualExpr)
FE_BINARY_CLONE(FeLessExpr)
FE_BINARY_CLONE(FeLessEqualExpr)
FE_BINARY_CLONE(FeGreaterExpr)
FE_BINARY_CLONE(FeGreaterEqualExpr)
FE_BINARY_CLONE(FeShiftLeftExpr)
FE_BINARY_CLONE(FeShiftRightExpr)
FE_BINARY_CLONE(FeAddExpr)
FE_BINARY_CLONE(FeSubtractExpr)
FE_BINARY_CLONE(FeMultiplyExpr)
FE_BINARY_CLONE(FeDivideExpr)
FE_BINARY_CLONE(FeRemainderExpr)
FE_BINARY_CLONE(FeArrowMemberPtrExpr)
FE_BINARY_CLONE(FeDotMemberPtrExpr)
FE_BINARY_CLONE(FeSubscriptExpr)
FE_BINARY_CLONE(FeArrowExpr)
FE_BINARY_CLONE(FeDotExpr)
FE_BINARY_CLONE(FeAddAssignExpr)
FE_BINARY_CLONE(FeSubtractAssignExpr)
FE_BINARY_CLONE(FeMultiplyAssignExpr)
FE_BINARY_CLONE(FeDivideAssignExpr)
FE_BINARY_CLONE(FeRemainderAssignExpr)
FE_BINARY_CLONE(FeBitAndAssignExpr)
FE_BINARY_CLONE(FeBitOrAssignExpr)
FE_BINARY_CLONE(FeBitXorAssignExpr)
FE_BINARY_CLONE(FeShiftLeftAssignExpr)
FE_BINARY_CLONE(FeShiftRightAssignExpr)
FE_BINARY_CLONE(FeColonExpr)
FE_OPERAND_CLONE(FeUnaryPlusExpr)
FE_OPERAND_CLONE(FeNegateExpr)
FE_OPERAND_CLONE(FeNotExpr)
FE_OPERAND_CLONE(FeComplementExpr)
FE_OPERAND_CLONE(FeThrowExpr)
FE_OPERAND_CLONE(FeIndirectExpr)
FE_OPERAND_CLONE(FeAddressOfExpr)
FE_OPERAND_CLONE(FePreIncrementExpr)
FE_OPERAND_CLONE(FePreDecrementExpr)
FE_OPERAND_CLONE(FePostIncrementExpr)
FE_OPERAND_CLONE(FePostDecrementExpr)
FE_OPERAND_CLONE(FeSizeofExpr)
FE_OPERAND_CLONE(FeDeleteExpr)
FE_OPERAND_CLONE(FeConvertExpr)
FE_FIELDS_CLONE(FeCastExpr, feStoreExpr(c->operand, operand), c->target = target)
FE_FIELDS_CLONE(FeOffsetofExpr, feStoreExpr(c->operand, operand), c->ofType = ofType)
FE_FIELDS_CLONE(FeFunctionalCastExpr, copyList(args, c->args), c->target = target)
FE_FIELDS_CLONE(FeCallExpr, feStoreExpr(c->operand, operand), copyList(args, c->args),
                c->constructorCall = constructorCall)
FE_FIELDS_CLONE(FeNewExpr, copyList(placement, c->placement),
                copyList(initializers, c->initializers), c->allocated = allocated,
                c->hasInitializer = hasInitializer)
FE_FIELDS_CLONE(FeSizeofTypeExpr, c->operandType = operandType)
FE_FIELDS_CLONE(FeNameExpr, feStoreCounted(c->qualifyingScope, qualifyingScope), c->ident = ident,
                c->decl = decl, c->spelling = spelling)
FE_FIELDS_CLONE(FeStringExpr, c->text = text, c->spelling = spelling)
FE_FIELDS_CLONE(FeWideStringExpr, c->text = text, c->spelling = spelling)
FeExpr *FeAddressOfBaseExpr::clone() const {
  auto c = std::make_unique<FeAddressOfBaseExpr>(scope, position, value);
  copyInto(*c);
  feStoreExpr(c->operand, operand);
  return c.release();
}
FE_FIELDS_CLONE(FeTempLeafExpr, feStoreCounted(c->record, record))
FE_FIELDS_CLONE(FeTempLeafBExpr, feStoreCounted(c->record, record), c->word = word)
FE_FIELDS_CLONE(FeTypedLeafExpr, feStoreExpr(c->operand, operand), c->word = word)
FE_OPERAND_CLONE(FeTypedOperandExpr)
FE_FIELDS_CLONE(FeBasePathConvertExpr, feStoreExpr(c->operand, operand), c->word = word,
                c->path = path)
FE_FIELDS_CLONE(FeReversePathConvertExpr, feStoreExpr(c->operand, operand), c->word = word)
FE_FIELDS_CLONE(FeValueLeafExpr, c->word = word)
FE_FIELDS_CLONE(FeValueLeafBExpr, c->word = word)
FE_FIELDS_CLONE(FeTypedValueLeafExpr, c->word = word)
FE_FIELDS_CLONE(FeMarkerLeafExpr, c->word = word)
FE_FIELDS_CLONE(FeSentinelLeafExpr, c->word = word)
FE_FIELDS_CLONE(FeValuePairLeafExpr, c->first = first, c->second = second)
FE_FIELDS_CLONE(FeRecordLeafExpr, feStoreExpr(c->node, node), c->declaration = declaration)
FE_FIELDS_CLONE(FeVaStartExpr, feStoreExpr(c->operand, operand))
FE_FIELDS_CLONE(FeVaArgExpr, feStoreExpr(c->operand, operand))
FE_FIELDS_CLONE(FeTypeidExpr, feStoreExpr(c->operand, operand), c->typeOperand = typeOperand)
FE_FIELDS_CLONE(FeDynamicCastExpr, feStoreExpr(c->operand, operand), c->target = target)
FE_FIELDS_CLONE(FeIsQvdClassExpr, feStoreExpr(c->operand, operand), c->typeOperand = typeOperand)
FE_FIELDS_CLONE(FeLogicalAndPosExpr, feStoreExpr(c->left, left), feStoreExpr(c->right, right),
                c->second = second)
FE_FIELDS_CLONE(FeLogicalOrPosExpr, feStoreExpr(c->left, left), feStoreExpr(c->right, right),
                c->second = second)
FE_FIELDS_CLONE(FeIntConstExpr, c->value = value, c->spelling = spelling)
FE_FIELDS_CLONE(FeFloatConstExpr, c->value = value, c->spelling = spelling)
FE_FIELDS_CLONE(FeThisExpr, (void)0)
FE_FIELDS_CLONE(FeConditionalExpr, feStoreExpr(c->condition, condition),
                feStoreExpr(c->middle, middle), feStoreExpr(c->last, last))
FE_FIELDS_CLONE(FeConditionalPosExpr, feStoreExpr(c->condition, condition),
                feStoreExpr(c->middle, middle), feStoreExpr(c->last, last))

} // namespace orx::fe
