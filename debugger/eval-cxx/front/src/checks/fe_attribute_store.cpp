// Stores into object-model attributes: the store becomes the call of the attribute's set accessor,
// and yields the attribute read back when its value is used.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint8_t kIndirectKind = 30;
// The mode bits under which the store's value is used.
constexpr uint32_t kValueUsedModes = 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x100000;

FeFunctionType *asFunction(FeType *t) {
  return dynamic_cast<FeFunctionType *>(feUnqualified(t));
}

// The pieces of the replacement, made at the target's scope and position.
struct AccessorStore {
  FeScope *scope;
  FeSrcPos position;
  FeBinding *temp = nullptr; // the object's address, evaluated once

  FeExpr *tempRef() const {
    return makeDeclRefExpr(scope, position, temp, temp->decl->ident, temp->decl);
  }
  // MEMBER through the temporary, `temp->member`: its storage, not its get accessor.
  FeExpr *member(FeDecl *m) const {
    return makeArrowExpr(scope, position, tempRef(),
                         makeDeclRefExpr(scope, position, nullptr, m->ident, m),
                         kFeExprGenerated | kFeAccessDirect);
  }
};

} // namespace

bool FeConvertExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  return operand && operand->storeRewrite(holder, mode, extra, store);
}

namespace {

// The set accessor of ATTRIBUTE, or null after 3605 or 3277 at TARGET.
FeDecl *setterOf(FeExpr &target, FeDecl &attribute) {
  FeTovStoreServices &tov = feTovStoreServices();
  if (FeDecl *setter = tov.attributeSetter ? tov.attributeSetter(attribute) : nullptr)
    return setter;
  const bool readOnly = tov.attributeReadOnly && tov.attributeReadOnly(attribute);
  feReportAtNode(target, readOnly ? 3605 : 3277, attribute.printName());
  return nullptr;
}

// `temp = &object` (the object's own pointer when it is an indirection), the start of SEQUENCE.
bool keepObjectAddress(AccessorStore &parts, FeExpr *object, FeExprRef &sequence) {
  FeExprRef pointer(object->kindCode() == kIndirectKind
                        ? *object->operandHolder()
                        : makeAddressOfExpr(parts.scope, parts.position, object, kFeExprGenerated));
  if (!pointer.node->type && !pointer.node->check(kFeModeFetched, pointer.node))
    return false;
  if (!pointer.node->type)
    return false;
  parts.temp = feDeclareTemporary(pointer.node->type, parts.scope, parts.position);
  if (!parts.temp || !parts.temp->decl)
    return false;
  feStoreExpr(sequence.node, makeStoreExpr(parts.scope, parts.position, parts.tempRef(),
                                           pointer.node, kFeExprGenerated));
  return true;
}

// Adds `temp->setter(environment, value)` to SEQUENCE; VALUE is the attribute's new value (taken
// by its address when the accessor asks so, else converted to the attribute's type unless it is the
// attribute's own array).
bool callSetter(AccessorStore &parts, FeDecl &setter, FeDecl &attribute, FeExpr *value,
                FeExprRef &sequence, bool convert = true) {
  FeScope *scope = parts.scope;
  const FeSrcPos &position = parts.position;
  FeTovStoreServices &tov = feTovStoreServices();
  FeExprList arguments;
  FeExpr *environment = nullptr;
  if (tov.methodEnvironment)
    tov.methodEnvironment(environment, scope, position);
  uint8_t byAddress = 0;
  FeType *procType = tov.methodProcType
                         ? tov.methodProcType(attribute.type, environment != nullptr, &byAddress)
                         : setter.type;
  FeFunctionType *fn = asFunction(procType);
  if (environment) {
    arguments.append(environment);
    feStoreExpr(environment, nullptr);
  }
  if (byAddress)
    arguments.append(makeAddressOfExpr(scope, position, value, kFeExprGenerated));
  else if (convert)
    arguments.append(makeCastExpr(scope, position, attribute.type, value, kFeExprGenerated));
  else
    arguments.append(value);

  // The call is matched here, so it is marked checked with its operands checked first.
  FeExpr *callee = makeArrowExpr(scope, position, parts.tempRef(),
                                 makeDeclRefExpr(scope, position, nullptr, setter.ident, &setter),
                                 kFeExprGenerated);
  FeExpr *call = makeCallExpr(scope, position, callee, &arguments, kFeExprGenerated);
  feStoreExpr(sequence.node, makeCommaExpr(scope, position, sequence.node, call, kFeExprGenerated));
  return feCheckMatchedMemberCall(*call, fn);
}

// Ends SEQUENCE with READ_BACK (plus EXTRA) when MODE uses the value, and puts it in HOLDER.
void finish(AccessorStore &parts, FeExpr *readBack, uint32_t mode, int32_t extra,
            FeExprRef &sequence, FeExpr *&holder) {
  FeExprRef value(readBack);
  if (mode & kValueUsedModes) {
    if (extra != 0)
      feStoreExpr(
          value.node,
          makeAddExpr(parts.scope, parts.position, value.node,
                      makeIntConstExpr(parts.scope, parts.position, static_cast<uint32_t>(extra),
                                       extra < 0 ? 0xffffffffu : 0u, feBuiltinType('i')),
                      kFeExprGenerated));
    feStoreExpr(sequence.node, makeCommaExpr(parts.scope, parts.position, sequence.node, value.node,
                                             kFeExprGenerated));
  }
  feStoreExpr(holder, sequence.node);
}

// The member access an array operand comes from, past its conversions.
FeDotExpr *accessBelow(FeExpr *e) {
  while (e && (e->kindCode() == 23 || e->kindCode() == FeConvertExpr::kKind))
    e = *e->operandHolder();
  return dynamic_cast<FeDotExpr *>(e);
}

FeDecl *attributeOf(FeMemberAccessExpr &access) {
  auto *name = dynamic_cast<FeNameExpr *>(access.right);
  return name ? name->decl : nullptr;
}

} // namespace

bool FeDotExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  FeDecl *attribute = attributeOf(*this);
  FeExpr *value = store ? *store->rightHolder() : nullptr;
  if (!attribute || !left || !left->type || !value || !value->type)
    return false;
  FeDecl *setter = setterOf(*this, *attribute);
  if (!setter)
    return false;
  flags &= ~kFeExprAccessor;

  FeExprRef keep(this); // the store that holds the target is released at the end
  AccessorStore parts{scope, position};
  FeExprRef sequence;
  if (!keepObjectAddress(parts, left, sequence) ||
      !callSetter(parts, *setter, *attribute, value, sequence))
    return false;
  finish(parts, parts.member(attribute), mode, extra, sequence, holder);
  return true;
}

// An element of an array attribute: the element is stored into the attribute's value, which is
// then handed to the set accessor whole; the index is evaluated once.
bool FeSubscriptExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  FeDotExpr *access = accessBelow(left);
  FeDecl *attribute = access ? attributeOf(*access) : nullptr;
  FeExpr *value = store ? *store->rightHolder() : nullptr;
  if (!attribute || !access->left || !access->left->type || !right || !right->type || !value ||
      !value->type)
    return false;
  FeDecl *setter = setterOf(*this, *attribute);
  if (!setter)
    return false;
  flags &= ~kFeExprAccessor;
  access->flags &= ~kFeExprAccessor;

  FeExprRef keep(this);
  AccessorStore parts{scope, position};
  FeExprRef sequence;
  if (!keepObjectAddress(parts, access->left, sequence))
    return false;
  FeExprRef index(right);
  if (!(right->flags & kFeExprConstant)) {
    FeBinding *n = feDeclareTemporary(right->type, scope, position);
    if (!n || !n->decl)
      return false;
    auto nRef = [&] { return makeDeclRefExpr(scope, position, n, n->decl->ident, n->decl); };
    feStoreExpr(sequence.node,
                makeCommaExpr(scope, position, sequence.node,
                              makeStoreExpr(scope, position, nRef(), right, kFeExprGenerated),
                              kFeExprGenerated));
    feStoreExpr(index.node, nRef());
  }
  auto element = [&] {
    return makeSubscriptExpr(scope, position, parts.member(attribute), index.node,
                             kFeExprGenerated);
  };
  feStoreExpr(sequence.node,
              makeCommaExpr(scope, position, sequence.node,
                            makeStoreExpr(scope, position, element(), value, kFeExprGenerated),
                            kFeExprGenerated));
  FeExprRef whole(parts.member(attribute));
  if (!callSetter(parts, *setter, *attribute, whole.node, sequence, false))
    return false;
  finish(parts, element(), mode, extra, sequence, holder);
  return true;
}

} // namespace orx::fe
