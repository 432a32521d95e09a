// The call through a member-function pointer: the object pointer adjusted as the record says,
// then the function at the record's address, or (for a virtual function) the one the object's
// table holds at the record's displacement.
#include "fe/fe_check.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_type_info.h"
#include "fe/fe_type_print.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kByteDisplacement = 0x1000000;
constexpr uint32_t kMemberCall = 0x2000000;

FeExpr *typed(FeExpr *n) {
  feTypeBuiltTree(n);
  return n;
}

// (F*)ADDRESS(ARGUMENTS) with THIS as the object.
FeExpr *callOf(FeExpr *address, FeFunctionType *f, FeExprList &arguments, FeExpr *self) {
  FeScope *scope = address->scope;
  const FeSrcPos pos = address->position;
  FeExpr *callee = typed(makeCastExpr(scope, pos, FeType::pointerTo(f, nullptr), address));
  auto *call = static_cast<FeCallExpr *>(makeCallExpr(scope, pos, callee, &arguments, kMemberCall));
  feStoreExpr(call->object, self);
  call->type = f->result;
  call->flags |= kFeExprChecked | kFeExprSideEffects;
  return call;
}

// The object's qualifiers the member function does not accept (3242 each).
void checkQualifiers(FeExpr &at, FeType *object, FeFunctionType *f, FeMemberPointerType *t) {
  if (!object || !object->isQualified())
    return;
  const uint32_t k = object->kindWord;
  const struct {
    uint32_t object;
    uint8_t function;
    const char *keyword;
  } rules[] = {{kFeKindConst, kFeQualConst, "const"},
               {kFeKindVolatile, kFeQualVolatile, "volatile"},
               {kFeKindUnaligned, kFeQualUnaligned, "__unaligned"}};
  for (const auto &r : rules)
    if ((k & r.object) && !(f->qualifiers & r.function))
      feReportAtNode(at, 3242, r.keyword, t->declText());
}

} // namespace

void feCallThroughMemberFnPtr(FeExpr *&objectPtr, FeExpr *&memberPtr, FeExprList *arguments,
                              FeExpr *&result, bool mayBeVirtual) {
  if (!objectPtr || !memberPtr || !objectPtr->type || !memberPtr->type)
    return;
  FeType *mt = feUnqualified(memberPtr->type);
  if (!mt->isMemberPointer())
    return;
  auto *t = static_cast<FeMemberPointerType *>(mt);
  auto *f = dynamic_cast<FeFunctionType *>(feUnqualified(t->base));
  if (!f || !t->isFunctionForm())
    return;
  FeClassType *x = t->cls;
  FeType *op = feUnqualified(objectPtr->type);
  FeType *object = op->isPointer() ? static_cast<FeDerivedType *>(op)->base : nullptr;
  checkQualifiers(result ? *result : *objectPtr, object, f, t);
  if (!x->defined)
    mayBeVirtual = true; // a class not defined yet may still have virtual functions
  else if (!x->laidOut())
    x->layOut();

  FeExpr *memberSplit = feStoredField(memberPtr, "__fdisp") ? nullptr : feSplitOperand(memberPtr);
  FeExpr *objectSplit = nullptr;
  if (objectPtr->flags & kFeExprSideEffects)
    objectSplit = feSplitOperand(objectPtr);
  FeExprRef keepMember(memberSplit), keepObject(objectSplit);
  FeExpr *m = memberPtr;
  FeScope *scope = m->scope;
  const FeSrcPos pos = m->position;

  FeExprList none;
  FeExprList &args = arguments ? *arguments : none;
  FeExpr *self = t->adjustObject(objectPtr, memberPtr);
  FeExprRef keepSelf(self);
  FeExpr *call = nullptr;
  if (mayBeVirtual) {
    // The virtual call: ((F*)entry->__faddr)(copies of the arguments), entry being the table
    // pointer plus the record's displacement; the object moves by the entry's displacement.
    FeExprList copies;
    for (FeExprLink *l = args.first; l; l = l->next) {
      // The list holds the copy before the pass's marks, which held it until now, go.
      copies.append(l->node->copyFor(l->node->scope, l->node->position));
      l->node->clearCloneMarks();
    }
    FeClassType *entryClass = feDeclareVtableEntryClass();
    FeType *entryPointer = FeType::pointerTo(entryClass, nullptr);
    FeExpr *tableSlot =
        typed(makeCastExpr(scope, pos, FeType::pointerTo(entryPointer, nullptr), self));
    FeExpr *table = typed(makeIndirectExpr(scope, pos, tableSlot));
    FeExpr *entry = typed(
        makeAddExpr(scope, pos, table, feMemberPointerField(m, "__fdisp"), kByteDisplacement));
    FeExpr *entryObject = typed(makeIndirectExpr(scope, pos, entry));
    FeExpr *virtualSelf = typed(makeAddExpr(
        scope, pos, self, feMemberPointerField(entryObject, "__tdisp"), kByteDisplacement));
    FeExpr *viaTable = callOf(feMemberPointerField(entryObject, "__faddr"), f, copies, virtualSelf);
    FeExpr *direct = callOf(feMemberPointerField(m, "__faddr"), f, args, self);
    FeExpr *test = typed(makeBinary<FeEqualExpr>(scope, pos, feMemberPointerField(m, "__fdisp"),
                                                 feIntConstant(scope, pos, 0)));
    call = typed(makeConditionalExpr(scope, pos, test, direct, viaTable));
    call->type = f->result;
  } else {
    call = callOf(feMemberPointerField(m, "__faddr"), f, args, self);
  }
  FeExprRef keep(call);
  feStoreExpr(result, call);
  fePutInFront(memberSplit, result);
  fePutInFront(objectSplit, result);
}

} // namespace orx::fe
