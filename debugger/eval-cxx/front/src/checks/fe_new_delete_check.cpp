// The checks of `new` and `delete`: both are refused while the front end evaluates for the
// debugger (they change memory); otherwise a delete of an object without destructor becomes the
// call of the deallocation function.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"

#include <string>

namespace orx::fe {

namespace {

constexpr uint32_t kGlobalForm = 0x01000000;
constexpr uint32_t kArrayForm = 0x02000000;
constexpr uint32_t kDeletingCall = 0x10000000;
constexpr uint32_t kNoAddressMessage = 0x08000000;
constexpr uint32_t kEvaluatedOnce = 0x200;
constexpr uint32_t kHelperReference = 0x02000000 | 0x04000000;
constexpr uint32_t kOperandModeMask = 0x1BA003;
constexpr uint32_t kFetched = 0x80;
constexpr uint8_t kAddressOfKind = 31;
constexpr int kDeleteKind = 204, kDeleteArrayKind = 216;
constexpr uint8_t kTovOperatorFunction = 0x10;

// Refused while evaluating: true when it was.
bool refusedWhileEvaluating(FeExpr &node, const char *keyword) {
  if (!generateEnabled())
    return false;
  if (node.flags & kFeExprGenerated)
    feReportAtNode(node, 3349);
  else
    feReportAtNode(node, 3347, keyword);
  node.setType(nullptr);
  return true;
}

// The object type a deleted pointer points to; null for a pointer to const or to a function.
FeType *deletedObject(FeType *operandType) {
  FeType *t = operandType->unqualified();
  if (!t->isPointer())
    return nullptr;
  FeType *e = static_cast<FeDerivedType *>(t)->base;
  if (e->isQualified()) {
    if (e->kindWord & kFeKindConst)
      return nullptr;
    e = e->unqualified();
  }
  return e->isFunction() ? nullptr : e;
}

// The deallocation function of the array or scalar form that takes the pointer alone, or with
// debug memory also the file name and line: the class's own (MEMBER) when given, else the global
// one; an object-model class takes the object-model form, any other class the plain one.
FeExpr *deallocatorReference(FeExpr &node, FeBinding *member, bool objectModel) {
  const bool arrayOperator = (node.flags & kArrayForm) && feCurrentTarget().hasArrayOperators();
  feDeclareImplicitDelete(feDebugMemorySwitch());
  FeIdent *ident = feOperatorIdent(arrayOperator ? kDeleteArrayKind : kDeleteKind);
  FeBinding *b = member ? member : ident->findOrdinary(nullptr);
  const size_t wanted = feDebugMemorySwitch() ? 3 : 1;
  FeDecl *chosen = nullptr;
  for (FeDecl *d = b ? b->decl : nullptr; d && !chosen; d = d->nextDecl())
    if (d->type && d->type->isFunction() &&
        static_cast<FeFunctionType *>(d->type)->params.size() == wanted &&
        ((d->tovFlags & kTovOperatorFunction) != 0) == objectModel)
      chosen = d;
  FeExpr *ref = makeDeclRefExpr(node.scope, node.position, b, ident, chosen);
  ref->flags |= kHelperReference;
  // The helper calls every deallocator through the plain pointer type.
  if (objectModel)
    ref = makeCastExpr(node.scope, node.position, feTovVecDeallocatorPtrType(), ref);
  return ref;
}

// `delete[] p` of objects with a destructor: one call of the deletion helper, the count left to
// the run time.
bool deleteArrayOfClass(FeDeleteExpr &node, FeClassType &cls, FeBinding *member, FeExpr *&holder) {
  FeExprRef keep(&node);
  FeExpr *size = makeSingleRefExpr(node.scope, node.position, &cls);
  FeExpr *call = nullptr;
  feBuildVecHelperCall(call, node.operand, nullptr, size, &cls, kFeVecDelete,
                       deallocatorReference(node, member, cls.tovClassInfo != nullptr));
  feStoreExpr(holder, call);
  feStoreExpr(call, nullptr);
  const bool ok = feCheckBuiltCall(*holder);
  holder->setType(ok ? feBuiltinType('v') : nullptr);
  return ok;
}

// `delete p` of an object with a destructor: `(void)(p ? p->~C() : (void)0)`, the destructor called
// in its deleting form (it frees the object).
bool deleteThroughDestructor(FeDeleteExpr &node, FeClassType &cls, FeExpr *&holder, uint32_t mode) {
  FeExprRef keep(&node);
  FeScope *s = node.scope;
  const FeSrcPos &p = node.position;
  FeExpr *dtor =
      makeDeclRefExpr(s, p, cls.destructor, cls.destructor->decl->ident, cls.destructor->decl);
  FeExpr *call = makeCallExpr(s, p, makeArrowExpr(s, p, node.operand, dtor), nullptr);
  call->flags |= kDeletingCall;
  FeExprRef held(call);
  if (!feCheckBuiltCall(*call))
    return false;
  call->setType(feBuiltinType('v')); // as the deallocation call below
  FeExpr *zero = feIntConstant(s, p, 0);
  // Both branches void: the conditional takes no common type of a call and an integer.
  FeExpr *test =
      makeConditionalExpr(s, p, node.operand, call, makeCastExpr(s, p, feBuiltinType('v'), zero));
  feStoreExpr(holder, makeCastExpr(s, p, feBuiltinType('v'), test));
  return holder->check(mode & kOperandModeMask, holder) && holder->type;
}

// With debug memory the deallocation takes the file name and line of the delete.
void appendFileAndLine(FeExprList &args, const FeExpr &node) {
  if (!feDebugMemorySwitch())
    return;
  const char *file = feFileName(node.position.file);
  args.append(makeStringExpr(node.scope, node.position, feTextLookup(file ? file : "", -1, true)));
  args.append(feIntConstant(node.scope, node.position, node.position.line,
                            feBuiltinType('i', kFeUnsignedMod)));
}

// The class's own deallocation function of the form, or null.
FeBinding *memberDeallocator(FeDeleteExpr &node, FeType *object, FeIdent *ident) {
  FeClassType *cls = object->unqualified()->asClass();
  if (!cls || (node.flags & kGlobalForm))
    return nullptr;
  if ((node.flags & kArrayForm) && !feCurrentTarget().hasArrayOperators())
    return nullptr;
  int tag = 0;
  FeBinding *b = ident->findInScope(cls, &tag);
  return b && !tag && b->decl && feIsFunctionDecl(b->decl) ? b : nullptr;
}

// HOLDER becomes `(void)(operand ? (CALL, 0) : 0)`, checked.
bool storeNullGuarded(FeDeleteExpr &node, FeExpr *call, FeExpr *&holder, uint32_t mode) {
  FeScope *s = node.scope;
  const FeSrcPos &p = node.position;
  FeExpr *test = makeConditionalExpr(s, p, node.operand,
                                     makeCommaExpr(s, p, call, feIntConstant(s, p, 0)),
                                     feIntConstant(s, p, 0));
  feStoreExpr(holder, makeCastExpr(s, p, feBuiltinType('v'), test));
  return holder->check(mode & kOperandModeMask, holder) && holder->type;
}

// `delete p` through the class's own deallocation function: `(void)(p ? (f(p...), 0) : 0)`, the
// object's size passed when the function takes it.
bool deleteThroughMember(FeDeleteExpr &node, FeType *object, FeBinding *member, FeExpr *&holder,
                         uint32_t mode) {
  FeExprRef keep(&node);
  FeScope *s = node.scope;
  const FeSrcPos &p = node.position;
  FeExprList args;
  args.append(node.operand);
  appendFileAndLine(args, node);
  FeDecl *chosen = member->decl;
  const auto *fn = dynamic_cast<FeFunctionType *>(chosen->type->unqualified());
  if (fn && fn->params.size() > args.size())
    args.append(makeSingleRefExpr(s, p, object));
  FeExpr *ref = makeDeclRefExpr(s, p, member, member->decl->ident, chosen);
  FeExpr *call = makeCallExpr(s, p, ref, &args);
  FeExprRef held(call);
  if (!feCheckBuiltCall(*call))
    return false;
  call->setType(feBuiltinType('v'));
  return storeNullGuarded(node, call, holder, mode);
}

// `::delete p` of an object with a destructor: `(void)(p ? (::operator delete((p->~C(), p)), 0) :
// 0)`. The destructor runs in its plain form (the global deallocation frees the storage); it
// returns nothing, so the pointer is the comma's value that the deallocation takes.
bool deleteGlobalAfterDestructor(FeDeleteExpr &node, FeClassType &cls, FeIdent *ident,
                                 FeExpr *&holder, uint32_t mode) {
  FeExprRef keep(&node);
  FeScope *s = node.scope;
  const FeSrcPos &p = node.position;
  FeExpr *dtor =
      makeDeclRefExpr(s, p, cls.destructor, cls.destructor->decl->ident, cls.destructor->decl);
  FeExpr *destroy = makeCallExpr(s, p, makeArrowExpr(s, p, node.operand, dtor), nullptr);
  FeExprRef heldDestroy(destroy);
  if (!feCheckBuiltCall(*destroy))
    return false;
  destroy->setType(feBuiltinType('v'));
  FeExprList args;
  args.append(makeCommaExpr(s, p, destroy, node.operand));
  appendFileAndLine(args, node);
  feDeclareImplicitDelete(feDebugMemorySwitch());
  FeExpr *ref = makeDeclRefExpr(s, p, ident->findOrdinary(nullptr), ident, nullptr);
  ref->flags |= kHelperReference;
  FeExpr *call = makeCallExpr(s, p, ref, &args);
  FeExprRef heldCall(call);
  if (!feCheckBuiltCall(*call))
    return false;
  call->setType(feBuiltinType('v'));
  return storeNullGuarded(node, call, holder, mode);
}

// With ASSIGNMENT (the operand's temporary), HOLDER becomes `(ASSIGNMENT, HOLDER)`, checked.
bool assignedInFront(FeExprRef &assignment, FeExpr *&holder, uint32_t mode) {
  if (!assignment.node)
    return true;
  if (!feCheckBuiltAssignment(assignment.node, mode & kOperandModeMask))
    return false;
  FeExpr *rest = holder;
  FeType *result = rest->type;
  feRetain(rest);
  feStoreExpr(holder, makeCommaExpr(rest->scope, rest->position, assignment.node, rest));
  feRelease(rest);
  const bool ok = holder->check(mode & kOperandModeMask, holder) && holder->type;
  if (ok)
    holder->setType(result);
  return ok;
}

} // namespace

bool FeNewExpr::check(uint32_t mode, FeExpr *&) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  if (refusedWhileEvaluating(*this, "new"))
    return false;
  bool ok = true;
  for (FeExprList *list : {&placement, &initializers})
    for (FeExprLink *l = list->first; l; l = l->next)
      if (l->node)
        ok = l->node->check(mode & kOperandModeMask, l->node) && ok;
  return ok;
}

bool FeDeleteExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return type != nullptr;
  flags |= kFeExprChecked;
  if (refusedWhileEvaluating(*this, "delete"))
    return false;
  if (!operand || !operand->check((mode & kOperandModeMask) | kFetched, operand) ||
      !operand->type) {
    setType(nullptr);
    return false;
  }
  flags |= kEvaluatedOnce;
  if (operand->kindCode() == kAddressOfKind && !(flags & kNoAddressMessage))
    feReportAtNode(*this, 3269);
  FeType *object = deletedObject(operand->type);
  if (!object) {
    const std::string text = operand->type->declText();
    feReportAtNode(*this, 3087, "delete", text.c_str());
    setType(nullptr);
    return false;
  }
  // An operand with side effects is evaluated once, into a temporary assigned in front.
  FeExprRef once;
  if (operand->flags & kFeExprSideEffects) {
    FeBinding *temp = feDeclareTemporary(operand->type, scope, position);
    auto name = [&] { return makeDeclRefExpr(scope, position, temp, temp->decl->ident, nullptr); };
    feStoreExpr(once.node, makeAssignExpr(scope, position, name(), operand));
    feStoreExpr(operand, name());
    operand->check((mode & kOperandModeMask) | kFetched, operand);
  }
  FeType *element = object;
  while (element->unqualified()->isArray())
    element = element->unqualified()->arrayElement();
  element = element->unqualified();
  FeClassType *cls = element->asClass();
  if (cls && !cls->defined) {
    const std::string text = cls->declText();
    feReportAtNode(*this, 3399, text.c_str());
  }
  const bool arrayOperator = (flags & kArrayForm) && feCurrentTarget().hasArrayOperators();
  FeIdent *ident = feOperatorIdent(arrayOperator ? kDeleteArrayKind : kDeleteKind);
  FeBinding *member = memberDeallocator(*this, object, ident);
  if (cls && (flags & kArrayForm) &&
      ((cls->classFlags & FeClassType::kHasDestructor) || cls->dummyDestructor))
    return deleteArrayOfClass(*this, *cls, member, holder) && assignedInFront(once, holder, mode);
  if (cls && (cls->classFlags & FeClassType::kHasDestructor)) {
    if (!cls->destructor) {
      setType(feBuiltinType('v'));
      return true;
    }
    if (!(flags & kGlobalForm))
      return deleteThroughDestructor(*this, *cls, holder, mode) &&
             assignedInFront(once, holder, mode);
    return deleteGlobalAfterDestructor(*this, *cls, ident, holder, mode) &&
           assignedInFront(once, holder, mode);
  }
  // No destructor runs: the operand goes to the deallocation function.
  if (member)
    return deleteThroughMember(*this, object, member, holder, mode) &&
           assignedInFront(once, holder, mode);
  feDeclareImplicitDelete(feDebugMemorySwitch());
  FeExpr *ref = makeDeclRefExpr(scope, position, ident->findOrdinary(nullptr), ident, nullptr);
  ref->flags |= kHelperReference;
  FeExprList args;
  args.append(operand);
  appendFileAndLine(args, *this);
  FeExpr *call = makeCallExpr(scope, position, ref, &args);
  feStoreExpr(holder, call);
  const bool ok = feCheckBuiltCall(*holder);
  holder->setType(ok ? feBuiltinType('v') : nullptr);
  return ok && assignedInFront(once, holder, mode);
}

} // namespace orx::fe
