// The node factories.
#include "fe/fe_expr_factories.h"

#include "fe/fe_decl.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

// Gives a bare pointer that no field counts yet; the caller's store into a counted field is what
// makes it owned.
template <class T> T *node(FeScope *s, const FeSrcPos &p) {
  return std::make_unique<T>(s, p).release();
}

} // namespace

// Adds the generated mark whatever the position says, whereas the constructor sets it just for a
// line of 0 or below. The caller's flags are added to those already there, not put in their place.
FeExpr *feFinishFactory(FeExpr *n, uint32_t flags) {
  n->flags |= flags | kFeExprGenerated;
  return n;
}

// The operand is stored by makeOperand; the result type is set afterwards, as it belongs to the
// conversion and not to the operand.
FeExpr *makeConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                        uint32_t flags) {
  FeExpr *n = makeOperand<FeConvertExpr>(s, p, operand, flags);
  n->type = type;
  return n;
}

FeExpr *makeBasePathConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                                uint32_t flags, const FeBasePath *path) {
  // makeOperand returns the general node type, so the cast back is needed to reach path. It holds
  // because the template argument names the same class.
  auto *n = static_cast<FeBasePathConvertExpr *>(
      makeOperand<FeBasePathConvertExpr>(s, p, operand, flags));
  n->type = type;
  // Just the pointer is stored, so the path object must live as long as the node and its clones,
  // which take the same pointer.
  n->path = path;
  return n;
}

FeExpr *makeReversePathConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                                   uint32_t flags) {
  FeExpr *n = makeOperand<FeReversePathConvertExpr>(s, p, operand, flags);
  n->type = type;
  return n;
}

FeExpr *makeTypedOperandExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                             uint32_t flags) {
  FeExpr *n = makeOperand<FeTypedOperandExpr>(s, p, operand, flags);
  n->type = type;
  return n;
}

// Wraps an operand in a typed leaf, which FeExpr::baseOperand() looks through. A null operand is
// accepted and leaves the type null.
FeExpr *makeValueExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags) {
  FeExpr *n = makeOperand<FeTypedLeafExpr>(s, p, operand, flags);
  n->type = operand ? operand->type : nullptr; // the operand's type at this moment
  return n;
}

// A typed leaf without an operand: the end that FeExpr::baseOperand() searches for.
FeExpr *makeTypedLeafExpr(FeScope *s, const FeSrcPos &p, FeType *type, uint32_t flags) {
  FeExpr *n = feFinishFactory(node<FeTypedLeafExpr>(s, p), flags);
  n->type = type;
  return n;
}

FeExpr *makeTempLeafExpr(FeScope *s, const FeSrcPos &p, FeType *type,
                         const FeLeafValueRecord &value, uint32_t flags) {
  auto *n = node<FeTempLeafExpr>(s, p);
  // The node gets a record of its own, filled word by word, so the caller's record may be a local
  // that dies afterwards. What next and object point to is shared and counted. Clones of the node
  // later share this record.
  auto *r = std::make_unique<FeLeafValueRecord>().release();
  r->word0 = value.word0;
  feStoreCounted(r->next, value.next);
  r->word1 = value.word1;
  feStoreCounted(r->object, value.object);
  r->word2 = value.word2;
  feStoreCounted(n->record, r);
  n->type = type;
  return feFinishFactory(n, flags);
}

FeExpr *makeThisExpr(FeScope *s, const FeSrcPos &p, uint32_t flags) {
  return feFinishFactory(node<FeThisExpr>(s, p), flags);
}

FeExpr *makeFloatConstExpr(FeScope *s, const FeSrcPos &p, long double value, uint32_t flags) {
  auto *n = node<FeFloatConstExpr>(s, p);
  n->value = value;
  return feFinishFactory(n, flags);
}

// The value comes in two halves: low 1 with high 1 gives 4294967297, and both halves 0xFFFFFFFF
// give -1. The constant and zero flags are not set here; feIntConstant adds them.
FeExpr *makeIntConstExpr(FeScope *s, const FeSrcPos &p, uint32_t low, uint32_t high, FeType *type,
                         uint32_t flags) {
  auto *n = node<FeIntConstExpr>(s, p);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The low half is unsigned, so a set top bit does not spread into the high half.
  n->value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  n->type = type;
  return feFinishFactory(n, flags);
}

FeExpr *feIntConstant(FeScope *s, const FeSrcPos &p, int64_t value, FeType *type) {
  // Going through unsigned makes the split exact for negative values: -2 becomes low 0xFFFFFFFE
  // and high 0xFFFFFFFF, which the factory joins to -2 again.
  const auto bits = static_cast<uint64_t>(value);
  FeExpr *c = makeIntConstExpr(s, p, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32),
                               type ? type : feBuiltinType('i'));
  // The flags must agree with the value, so code that changes the value of such a node has to
  // update the zero flag as well.
  c->flags |= kFeExprConstant;
  if (value == 0)
    c->flags |= kFeExprZero;
  return c;
}

FeExpr *makeStringExpr(FeScope *s, const FeSrcPos &p, const FeTextEntry *text, uint32_t flags) {
  auto *n = node<FeStringExpr>(s, p);
  n->text = text;
  return feFinishFactory(n, flags);
}

FeExpr *makeWideStringExpr(FeScope *s, const FeSrcPos &p, const FeTextEntry *text, uint32_t flags) {
  auto *n = node<FeWideStringExpr>(s, p);
  n->text = text;
  return feFinishFactory(n, flags);
}

FeExpr *makeDotExpr(FeScope *s, const FeSrcPos &p, FeExpr *object, FeExpr *member, uint32_t flags) {
  return makeBinary<FeDotExpr>(s, p, object, member, flags);
}

FeExpr *makeArrowExpr(FeScope *s, const FeSrcPos &p, FeExpr *pointer, FeExpr *member,
                      uint32_t flags) {
  return makeBinary<FeArrowExpr>(s, p, pointer, member, flags);
}

// Takes the first source that is present: a binding with a declaration, then a bare declaration,
// then the identifier alone. In the last case the node stays without a declaration, to be resolved
// by name.
FeExpr *makeDeclRefExpr(FeScope *s, const FeSrcPos &p, FeBinding *binding, FeIdent *ident,
                        FeDecl *declaration) {
  auto *n = node<FeNameExpr>(s, p);
  n->flags |= kFeExprGenerated;
  if (binding && binding->decl) {
    n->ident = binding->decl->ident;
    feStoreCounted(n->qualifyingScope, binding->scope());
    // The offset comes from the binding, so a node made from a bare declaration keeps the word it
    // was constructed with.
    n->word = binding->offset();
    if (binding->kind == 2)
      n->flags |= kFeNameOfKind2;
    n->decl = binding->decl;
  } else if (declaration) {
    n->ident = declaration->ident;
    feStoreCounted(n->qualifyingScope, declaration->scope());
    n->decl = declaration;
    // The type is set early just for types with bit 0x2 in their kind word; otherwise it is left
    // as constructed.
    if (declaration->type && (declaration->type->kindWord & 0x2))
      n->type = declaration->type;
  } else {
    n->ident = ident;
  }
  return n;
}

FeExpr *makeDeleteExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags) {
  return makeOperand<FeDeleteExpr>(s, p, operand, flags);
}

// Both lists are moved, not copied, so the caller's lists are empty afterwards. Null stands for an
// absent list.
FeExpr *makeListPairExpr(FeScope *s, const FeSrcPos &p, FeExprList *placement, FeType *type,
                         FeExprList *initializers, uint32_t flags) {
  auto *n = node<FeNewExpr>(s, p);
  if (placement)
    n->placement.moveFrom(*placement);
  if (initializers)
    n->initializers.moveFrom(*initializers);
  n->allocated = type;
  return feFinishFactory(n, flags);
}

FeExpr *makeSizeofExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags) {
  return makeOperand<FeSizeofExpr>(s, p, operand, flags);
}

// Despite its name this builds the sizeof node that measures a type; the type goes to operandType,
// and the node's own type is not set here.
FeExpr *makeSingleRefExpr(FeScope *s, const FeSrcPos &p, FeType *type, uint32_t flags) {
  auto *n = node<FeSizeofTypeExpr>(s, p);
  n->operandType = type;
  return feFinishFactory(n, flags);
}

// Takes the links out of the caller's argument list and leaves it empty. A null list gives a call
// without arguments.
FeExpr *makeCallExpr(FeScope *s, const FeSrcPos &p, FeExpr *function, FeExprList *args,
                     uint32_t flags) {
  auto *n = static_cast<FeCallExpr *>(makeOperand<FeCallExpr>(s, p, function, flags));
  if (args)
    n->args.moveFrom(*args);
  return n;
}

// The function must not be null, because its scope and position are used for the call. The local
// list is emptied by the move, so its end releases nothing that the call now holds. A null
// argument gives an empty list.
FeExpr *makeCallWithArgument(FeExpr *function, FeExpr *argument, uint32_t flags) {
  FeExprList args;
  if (argument)
    args.append(argument);
  return makeCallExpr(function->scope, function->position, function, &args, flags);
}

FeExpr *makeSubscriptExpr(FeScope *s, const FeSrcPos &p, FeExpr *array, FeExpr *index,
                          uint32_t flags) {
  return makeBinary<FeSubscriptExpr>(s, p, array, index, flags);
}

// The constructor needs the value, so the node is built here directly and its operand is stored by
// hand.
FeExpr *makeAddressOfBaseExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags,
                              uint32_t value) {
  auto *n = std::make_unique<FeAddressOfBaseExpr>(s, p, value).release();
  feStoreExpr(n->operand, operand);
  return feFinishFactory(n, flags);
}

// The requested type is stored in target; the node's own type is not set at this point.
FeExpr *makeCastExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand, uint32_t flags) {
  auto *n = static_cast<FeCastExpr *>(makeOperand<FeCastExpr>(s, p, operand, flags));
  n->target = type;
  return n;
}

FeExpr *makeTypeOperandExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                            uint32_t flags) {
  auto *n =
      static_cast<FeFunctionalCastExpr *>(makeOperand<FeFunctionalCastExpr>(s, p, operand, flags));
  n->target = type;
  // The operand now sits both in the operand field and in the list, with a count for each. A deep
  // copy keeps this: the field is copied first, and the list then finds that copy through the
  // attached mark.
  n->args.append(operand);
  return n;
}

// Each operand gets a count from the node, so the caller may drop its own references afterwards.
FeExpr *makeConditionalExpr(FeScope *s, const FeSrcPos &p, FeExpr *condition, FeExpr *middle,
                            FeExpr *last, uint32_t flags) {
  auto *n = node<FeConditionalExpr>(s, p);
  feStoreExpr(n->condition, condition);
  feStoreExpr(n->middle, middle);
  feStoreExpr(n->last, last);
  return feFinishFactory(n, flags);
}

// Null acts as the empty expression: with one side missing the other comes back unchanged, and
// with both missing the result is null. A real join takes its scope and position from the left
// side.
FeExpr *joinWithComma(FeExpr *a, FeExpr *b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return makeCommaExpr(a->scope, a->position, a, b);
}

FeExpr *makeSentinelLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t flags) {
  return feFinishFactory(node<FeSentinelLeafExpr>(s, p), flags);
}

FeExpr *makeMarkerLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags) {
  auto *n = node<FeMarkerLeafExpr>(s, p);
  n->word = word;
  return feFinishFactory(n, flags);
}

FeExpr *makeValueLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags) {
  auto *n = node<FeValueLeafExpr>(s, p);
  n->word = word;
  return feFinishFactory(n, flags);
}

FeExpr *makeValueLeafBExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags) {
  auto *n = node<FeValueLeafBExpr>(s, p);
  n->word = word;
  return feFinishFactory(n, flags);
}

// The two words stay separate and are not joined into one number as in makeIntConstExpr. The type
// is fixed here, so callers do not pass one.
FeExpr *makeValuePairLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t first, uint32_t second,
                              uint32_t flags) {
  auto *n = node<FeValuePairLeafExpr>(s, p);
  n->first = first;
  n->second = second;
  n->type = feBuiltinType('l');
  return feFinishFactory(n, flags);
}

FeExpr *makeVaArgExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags) {
  return makeOperand<FeVaArgExpr>(s, p, operand, flags);
}

FeExpr *makeVaStartExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags) {
  return makeOperand<FeVaStartExpr>(s, p, operand, flags);
}

} // namespace orx::fe
