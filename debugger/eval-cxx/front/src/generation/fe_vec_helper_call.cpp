// The call of an array helper: the argument list each helper kind takes, built from the array,
// the count, the element size and the element class's special members.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_file_table.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"

namespace orx::fe {

namespace {

constexpr uint32_t kHelperReference = 0x02000000 | 0x04000000;

FeType *functionPtr() { return FeType::pointerTo(feNewFunctionType(feBuiltinType('v')), nullptr); }
FeType *voidPtr() { return FeType::pointerTo(feBuiltinType('v'), nullptr); }

// `&DECL` taken as P: the helpers call a special member through a plain function pointer, so a
// member's address is reinterpreted, not converted.
FeExpr *addressOf(FeDecl *decl, FeExpr &at) {
  FeExpr *ref = makeDeclRefExpr(at.scope, at.position, nullptr, decl->ident, decl);
  ref->flags |= kHelperReference;
  return makeTypedOperandExpr(at.scope, at.position, functionPtr(),
                              makeAddressOfExpr(at.scope, at.position, ref));
}

// The first function of BINDING's overload set that takes COUNT arguments without defaults.
FeDecl *overloadTaking(FeBinding *binding, size_t count) {
  for (FeDecl *d = binding ? binding->decl : nullptr; d; d = d->nextDecl()) {
    if (!d->type || !d->type->isFunction())
      continue;
    const auto &ps = static_cast<FeFunctionType *>(d->type)->params;
    size_t required = 0;
    while (required < ps.size() && !ps[required].hasDefault())
      ++required;
    if (required <= count && count <= ps.size())
      return d;
  }
  return nullptr;
}

// The constructor argument: the default constructor, 3195 and 0 without one, 0 without any.
FeExpr *constructorArgument(FeClassType &cls, FeExpr &at) {
  if (!cls.constructors)
    return feIntConstant(at.scope, at.position, 0);
  if (FeDecl *d = overloadTaking(cls.constructors, 0))
    return addressOf(d, at);
  feReportAtNode(at, 3195, cls.declText(nullptr, at.scope));
  return feIntConstant(at.scope, at.position, 0);
}

FeExpr *destructorArgument(FeClassType &cls, FeVecHelperKind kind, FeExpr &at) {
  if (cls.destructor && cls.destructor->decl)
    return addressOf(cls.destructor->decl, at);
  if (kind == kFeVecNew2 && cls.dummyDestructor)
    return addressOf(feVecDummyDtorDecl(), at);
  return feIntConstant(at.scope, at.position, 0);
}

// The copy constructor's address, or 0.
FeExpr *copyConstructorArgument(FeClassType &cls, FeExpr &at) {
  if (FeDecl *copy = feCopyConstructor(cls))
    return addressOf(copy, at);
  return feIntConstant(at.scope, at.position, 0);
}

FeExpr *assignmentArgument(FeClassType &cls, FeExpr &at) {
  int tag = 0;
  FeBinding *b = identLookup("__as", -1, true)->findInScope(&cls, &tag);
  if (FeDecl *d = overloadTaking(b, 1))
    return addressOf(d, at);
  return feIntConstant(at.scope, at.position, 0);
}

} // namespace

void feBuildVecHelperCall(FeExpr *&out, FeExpr *array, FeExpr *count, FeExpr *elementSize,
                          FeClassType *elementClass, FeVecHelperKind kind, FeExpr *secondOperand,
                          FeExpr *allocator) {
  FeExpr &at = *elementSize;
  if (elementClass->tovClassInfo && kind == kFeVecNewPlace)
    kind = kFeVecNewTov;
  feDeclareVecHelpers();
  FeDecl *helper = feVecHelperDecl(kind);
  FeExpr *ref = makeDeclRefExpr(at.scope, at.position, nullptr, nullptr, helper);
  ref->flags |= kHelperReference;

  FeExprList args;
  args.append(array ? makeCastExpr(array->scope, array->position, voidPtr(), array)
                    : feIntConstant(at.scope, at.position, 0));
  if (kind == kFeVecDelete && feDebugMemorySwitch() && array) {
    const char *file = feFileName(array->position.file);
    const FeTextEntry *name = feTextLookup(file ? file : "", -1, true);
    args.append(makeStringExpr(array->scope, array->position, name));
    FeExpr *line = makeIntConstExpr(array->scope, array->position, array->position.line, 0,
                                    feBuiltinType('i', kFeUnsignedMod));
    line->flags |= kFeExprConstant;
    args.append(line);
  }
  if (kind >= kFeVecNew && kind <= kFeVecCopyTov && secondOperand)
    args.append(
        makeCastExpr(secondOperand->scope, secondOperand->position, voidPtr(), secondOperand));
  args.append(count ? count : feIntConstant(at.scope, at.position, -1));
  args.append(elementSize);
  switch (kind) {
  case kFeVecNew:
  case kFeVecNewPlace:
  case kFeVecNewTov:
  case kFeVecNewPlaceTov:
  case kFeVecNew2:
    args.append(constructorArgument(*elementClass, at));
    break;
  case kFeVecCopy:
  case kFeVecCopyTov:
    args.append(copyConstructorArgument(*elementClass, at));
    break;
  default:
    break;
  }
  if (kind == kFeVecAssign) {
    args.append(assignmentArgument(*elementClass, at));
  } else {
    args.append(destructorArgument(*elementClass, kind, at));
    if (kind >= kFeVecNewTov && kind <= kFeVecCopyTov) {
      // Only object-model classes have a class object; any other class passes a null one.
      args.append(elementClass->tovClassInfo
                      ? feTovClassObjectExpr(*elementClass->tovClassInfo, &at)
                      : makeCastExpr(at.scope, at.position,
                                     FeType::pointerTo(tovClassType(), nullptr),
                                     feIntConstant(nullptr, at.position, 0)));
    }
    if (kind == kFeVecNew2) {
      args.append(makeCastExpr(at.scope, at.position, feVecAllocatorPtrType(),
                               allocator ? allocator : feIntConstant(nullptr, at.position, 0)));
    }
    if (kind == kFeVecDelete || kind == kFeVecNew2) {
      args.append(secondOperand ? makeCastExpr(secondOperand->scope, secondOperand->position,
                                               feVecDeallocatorPtrType(), secondOperand)
                                : makeCastExpr(at.scope, at.position, feVecDeallocatorPtrType(),
                                               feIntConstant(nullptr, at.position, 0)));
      elementClass->arrayDeleted = true;
    }
  }
  feStoreExpr(out, makeCallExpr(at.scope, at.position, ref, &args));
}

} // namespace orx::fe
