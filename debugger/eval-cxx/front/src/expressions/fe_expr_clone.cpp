// Each node class's own copy: a new node of the class at the source's scope and position that
// takes the source's words and shares (counts) its operands and list nodes. FeExpr::copyFor then
// replaces what a deep copy owns anew.
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"

#include <memory>

namespace orx::fe {
namespace {

// Builds new links around the same nodes, so each node gains one count while the two lists can
// change apart. The target is emptied first, so the source must be another list.
void shareList(const FeExprList &from, FeExprList &to) {
  to.clear();
  for (const FeExprLink *l = from.first; l; l = l->next)
    to.append(l->node);
}

// Copies no subtree: both nodes end up pointing to the same operands, each with one more count.
// The store also releases whatever the target held.
void shareBinary(const FeBinaryExpr &from, FeBinaryExpr &to) {
  feStoreExpr(to.left, from.left);
  feStoreExpr(to.right, from.right);
}

// Used for each class with a single operand, including calls, casts and typed leaves, whose
// further fields are copied after it.
void shareOperand(const FeOperandExpr &from, FeOperandExpr &to) {
  feStoreExpr(to.operand, from.operand);
}

// The operand is counted, while the other three fields are plain assignments that take no count
// here.
void shareCast(const FeCastBaseExpr &from, FeCastBaseExpr &to) {
  shareOperand(from, to);
  to.qualifierScope = from.qualifierScope;
  to.typeRecord = from.typeRecord;
  to.target = from.target;
}

// All three operands are counted in the new node, so the source may die first without taking them
// along.
void shareConditional(const FeConditionalExpr &from, FeConditionalExpr &to) {
  feStoreExpr(to.condition, from.condition);
  feStoreExpr(to.middle, from.middle);
  feStoreExpr(to.last, from.last);
  // The words are copied here and not in the macro line, so the variant with positions gets them
  // through the same call.
  to.word = from.word;
  to.byte = from.byte;
}

} // namespace

// A class whose own part is SHARE(*this, *c) after the common words.
#define FE_CLONE(Name, ...)                                                                        \
  FeExpr *Name::clone() const {                                                                    \
    auto c = std::make_unique<Name>(scope, position);                                              \
    copyInto(*c);                                                                                  \
    __VA_ARGS__;                                                                                   \
    return c.release();                                                                            \
  }
// The variable arguments of FE_CLONE are pasted as one statement, so the commas between them act
// as comma operators and the parts run from left to right. Each part must therefore be an
// expression; a class with nothing of its own passes (void)0.
#define FE_BINARY_CLONE(Name) FE_CLONE(Name, shareBinary(*this, *c))
// As for the binary form, with the one operand. Each clone gives up its unique_ptr at the end, so
// the caller receives a node that no field counts yet and has to store it.
#define FE_OPERAND_CLONE(Name) FE_CLONE(Name, shareOperand(*this, *c))
// For classes that carry a word beside the two operands. The copy is made through c, the local
// pointer to the new node inside the macro, so the name c must stay as it is there.
#define FE_MEMBER_CLONE(Name) FE_CLONE(Name, shareBinary(*this, *c), c->word = word)
// Same expansion as the member form, under a name of its own for the logical operators.
#define FE_LOGICAL_CLONE(Name) FE_CLONE(Name, shareBinary(*this, *c), c->word = word)

// Each line defines clone() for exactly the class it names, since the macro constructs that class.
// A derived class with extra fields needs its own line, as the Pos variants have, or its copy
// would come out as the base class without them. The operand block, the operand description and
// the attached node are not handled by these clones; FeExpr::copyFor adds them.
FE_BINARY_CLONE(FeCommaExpr)
FE_BINARY_CLONE(FeStoreExpr)
FE_BINARY_CLONE(FeAssignExpr)
FE_LOGICAL_CLONE(FeLogicalAndExpr)
FE_LOGICAL_CLONE(FeLogicalOrExpr)
FE_CLONE(FeLogicalAndPosExpr, shareBinary(*this, *c), c->word = word, c->second = second)
FE_CLONE(FeLogicalOrPosExpr, shareBinary(*this, *c), c->word = word, c->second = second)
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
FE_MEMBER_CLONE(FeArrowExpr)
FE_MEMBER_CLONE(FeDotExpr)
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
FE_OPERAND_CLONE(FeIndirectExpr)
FE_OPERAND_CLONE(FeAddressOfExpr)
FE_OPERAND_CLONE(FePreIncrementExpr)
FE_OPERAND_CLONE(FePreDecrementExpr)
FE_OPERAND_CLONE(FePostIncrementExpr)
FE_OPERAND_CLONE(FePostDecrementExpr)
FE_OPERAND_CLONE(FeSizeofExpr)
FE_OPERAND_CLONE(FeDeleteExpr)
FE_OPERAND_CLONE(FeConvertExpr)
FE_OPERAND_CLONE(FeTypedOperandExpr)
FE_OPERAND_CLONE(FeVaStartExpr)
FE_OPERAND_CLONE(FeVaArgExpr)

FeExpr *FeAddressOfBaseExpr::clone() const {
  // Written out because this constructor takes the value as a third argument, while FE_CLONE
  // passes scope and position alone.
  auto c = std::make_unique<FeAddressOfBaseExpr>(scope, position, value);
  // Runs after construction, so the source's flags replace the ones that the constructor set,
  // including the generated mark it derives from the position.
  copyInto(*c);
  // The operand is shared, as in the macro clones; a deep copy replaces it afterwards.
  shareOperand(*this, *c);
  return c.release();
}

// The nodes built for the throw stay shared in every copy.
FE_CLONE(FeThrowExpr, shareOperand(*this, *c), c->value = value, feStoreExpr(c->built[0], built[0]),
         feStoreExpr(c->built[1], built[1]), c->recordTemporary = recordTemporary,
         c->handlerDecl = handlerDecl, c->objectDecl = objectDecl)
// The extra part and the second list stay shared in every copy.
FE_CLONE(FeCallExpr, shareOperand(*this, *c), shareList(args, c->args),
         c->constructorCall = constructorCall, c->word = word, feStoreExpr(c->object, object),
         c->member = member, c->flagWord = flagWord, c->word2 = word2, feStoreExpr(c->extra, extra),
         shareList(secondArgs, c->secondArgs), c->sideEffectMark = sideEffectMark)
FE_CLONE(FeCastExpr, shareCast(*this, *c))
FE_CLONE(FeFunctionalCastExpr, shareCast(*this, *c), shareList(args, c->args))
FE_CLONE(FeDynamicCastExpr, shareCast(*this, *c), c->words[0] = words[0], c->words[1] = words[1],
         c->byte = byte, c->sourceClass = sourceClass, c->targetClass = targetClass)
FE_CLONE(FeOffsetofExpr, shareOperand(*this, *c), c->ofType = ofType, c->typeRecord = typeRecord)
FE_CLONE(FeTypeidExpr, shareOperand(*this, *c), c->typeOperand = typeOperand,
         c->descriptor = descriptor, c->mode = mode)
FE_CLONE(FeIsQvdClassExpr, shareOperand(*this, *c), c->typeOperand = typeOperand)
FE_CLONE(FeTypedLeafExpr, shareOperand(*this, *c), c->word = word, c->decl = decl)
FE_CLONE(FeBasePathConvertExpr, shareOperand(*this, *c), c->word = word, c->path = path)
FE_CLONE(FeReversePathConvertExpr, shareOperand(*this, *c), c->word = word)

FE_CLONE(FeConditionalExpr, shareConditional(*this, *c))
FE_CLONE(FeConditionalPosExpr, shareConditional(*this, *c), c->positions[0] = positions[0],
         c->positions[1] = positions[1])

FE_CLONE(FeNewExpr, shareList(placement, c->placement), c->allocated = allocated,
         c->qualifierScope = qualifierScope, c->typeRecord = typeRecord,
         shareList(initializers, c->initializers), c->hasInitializer = hasInitializer)
FE_CLONE(FeNameExpr, feStoreCounted(c->qualifyingScope, qualifyingScope), c->ident = ident,
         c->decl = decl, c->word = word, c->spelling = spelling)
FE_CLONE(FeSizeofTypeExpr, c->operandType = operandType)
FE_CLONE(FeStringExpr, c->text = text, c->spelling = spelling)
FE_CLONE(FeWideStringExpr, c->text = text, c->spelling = spelling)
FE_CLONE(FeIntConstExpr, c->value = value, c->spelling = spelling)
FE_CLONE(FeFloatConstExpr, c->value = value, c->spelling = spelling)
FE_CLONE(FeThisExpr, (void)0)
FE_CLONE(FeTempLeafExpr, feStoreCounted(c->record, record))
FE_CLONE(FeTempLeafBExpr, feStoreCounted(c->record, record), c->word = word)
FE_CLONE(FeValueLeafExpr, c->word = word)
FE_CLONE(FeValueLeafBExpr, c->word = word)
FE_CLONE(FeTypedValueLeafExpr, c->word = word)
FE_CLONE(FeMarkerLeafExpr, c->word = word)
FE_CLONE(FeSentinelLeafExpr, c->word = word)
FE_CLONE(FeValuePairLeafExpr, c->first = first, c->second = second)

FeExpr *FeRecordLeafExpr::clone() const {
  // Written out because the loops over the two arrays cannot stand in the comma expression that
  // FE_CLONE builds.
  auto c = std::make_unique<FeRecordLeafExpr>(scope, position);
  copyInto(*c);
  // The bounds 5 here and 4 below repeat the array sizes of the class and have to change together
  // with them.
  for (int i = 0; i < 5; ++i)
    c->words[i] = words[i];
  // The one field of this class that is counted. It is shared even in a deep copy, because
  // copiedFields in the copy pass does not list this class.
  feStoreExpr(c->node, node);
  for (int i = 0; i < 4; ++i)
    c->more[i] = more[i];
  // Plain assignment: the copy names the same declaration and takes no count on it here.
  c->declaration = declaration;
  c->byte = byte;
  // Ownership passes to the caller. Until this point the unique_ptr would free the half-filled
  // node if a step threw.
  return c.release();
}

} // namespace orx::fe
