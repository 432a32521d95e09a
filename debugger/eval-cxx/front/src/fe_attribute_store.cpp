// Stores into object-model attributes: the store becomes the call of the attribute's set accessor,
// and yields the attribute read back when its value is used.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

constexpr uint8_t kIndirectKind = 30;
// The mode bits under which the store's value is used.
constexpr uint32_t kValueUsedModes = 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x100000;

FeFunctionType *asFunction(FeType *t) {
  return t ? dynamic_cast<FeFunctionType *>(t->isQualified() ? t->unqualified() : t) : nullptr;
}

// The pieces of the replacement, made at the target's scope and position.
struct AccessorStore {
  FeScope *scope;
  FeSrcPos position;
  FeBinding *temp = nullptr; // the object's address, evaluated once

  FeExpr *tempRef() const {
    return makeDeclRefExpr(scope, position, temp, temp->decl->ident, temp->decl);
  }
  // MEMBER through the temporary, `temp->member`.
  FeExpr *member(FeDecl *m) const {
    return makeArrowExpr(scope, position, tempRef(),
                         makeDeclRefExpr(scope, position, nullptr, m->ident, m), kFeExprGenerated);
  }
};

} // namespace

bool FeConvertExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  return operand && operand->storeRewrite(holder, mode, extra, store);
}

bool FeDotExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  auto *name = dynamic_cast<FeNameExpr *>(right);
  FeDecl *attribute = name ? name->decl : nullptr;
  FeExpr *value = store ? *store->rightHolder() : nullptr;
  if (!attribute || !left || !left->type || !value || !value->type)
    return false;
  FeTovStoreServices &tov = feTovStoreServices();
  FeDecl *setter = tov.attributeSetter ? tov.attributeSetter(*attribute) : nullptr;
  if (!setter) {
    const bool readOnly = tov.attributeReadOnly && tov.attributeReadOnly(*attribute);
    feReportAtNode(*this, readOnly ? 3605 : 3277, attribute->printName());
    return false;
  }
  flags &= ~kFeExprAccessor;

  FeExprRef keep(this); // the store that holds the target is released at the end
  AccessorStore parts{scope, position};
  FeExpr *pointer = left->kindCode() == kIndirectKind
                        ? *left->operandHolder()
                        : makeAddressOfExpr(scope, position, left, kFeExprGenerated);
  FeExprRef pointerRef(pointer);
  if (!pointer->type && !pointerRef.node->check(kFeModeFetched, pointerRef.node))
    return false;
  pointer = pointerRef.node;
  parts.temp = pointer->type ? feDeclareTemporary(pointer->type, scope, position) : nullptr;
  if (!parts.temp || !parts.temp->decl)
    return false;
  FeExprRef sequence(makeStoreExpr(scope, position, parts.tempRef(), pointer, kFeExprGenerated));

  // The accessor's arguments: the environment when the support gives one, then the value as the
  // attribute's type (by its address when the accessor takes it so).
  FeExprList arguments;
  FeExpr *environment = nullptr;
  if (tov.methodEnvironment)
    tov.methodEnvironment(environment, scope, position);
  uint8_t byAddress = 0;
  FeType *procType = tov.methodProcType
                         ? tov.methodProcType(attribute->type, environment != nullptr, &byAddress)
                         : setter->type;
  FeFunctionType *fn = asFunction(procType);
  if (environment) {
    arguments.append(environment);
    feStoreExpr(environment, nullptr);
  }
  arguments.append(byAddress
                       ? makeAddressOfExpr(scope, position, value, kFeExprGenerated)
                       : makeCastExpr(scope, position, attribute->type, value, kFeExprGenerated));

  // The call is matched here, so it is marked checked with its operands checked first.
  FeExpr *object = parts.tempRef();
  FeExpr *callee = makeArrowExpr(scope, position, object,
                                 makeDeclRefExpr(scope, position, nullptr, setter->ident, setter),
                                 kFeExprGenerated);
  FeExpr *call = makeCallExpr(scope, position, callee, &arguments, kFeExprGenerated);
  feStoreExpr(sequence.node, makeCommaExpr(scope, position, sequence.node, call, kFeExprGenerated));
  auto *c = static_cast<FeCallExpr *>(call);
  auto *arrow = static_cast<FeBinaryExpr *>(callee);
  bool ok = fn && arrow->left->check(kFeModeFetched, arrow->left);
  for (FeExprLink *l = c->args.first; ok && l && l->node; l = l->next)
    ok = (l->node->flags & kFeExprChecked ? l->node->type != nullptr
                                          : l->node->check(kFeModeFetched, l->node));
  if (!ok)
    return false;
  arrow->right->type = fn;
  arrow->right->flags |= kFeExprChecked;
  arrow->type = fn;
  arrow->flags |= kFeExprChecked;
  call->type = fn->result;
  call->typeSpelling = fn->resultTypedef;
  call->flags |= kFeExprChecked | kFeExprSideEffects;

  if (mode & kValueUsedModes) {
    FeExpr *readBack = parts.member(attribute);
    if (extra != 0)
      readBack = makeAddExpr(scope, position, readBack,
                             makeIntConstExpr(scope, position, static_cast<uint32_t>(extra),
                                              extra < 0 ? 0xffffffffu : 0u, feBuiltinType('i')),
                             kFeExprGenerated);
    feStoreExpr(sequence.node,
                makeCommaExpr(scope, position, sequence.node, readBack, kFeExprGenerated));
  }
  feStoreExpr(holder, sequence.node);
  return true;
}

} // namespace orx::fe
