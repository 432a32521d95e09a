// Member-pointer conversions between a class and its base: the displacements change by the base's
// offset and the record may change with the target class; between two classes with virtual bases
// the new pointer displacement comes from a run-time function declared on first use.
#include "fe/fe_decl.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"

#include <string>

namespace orx::fe {
namespace {

// Rewrites a member pointer value for a base or derived class by building a new record from the
// fields of the old one. The field helpers fold constants where they can and otherwise select or
// compute the field at run time. convertClass first finds the base's offset, then chooses the
// displacements by the source and target forms, and at the end wraps the record so that null stays
// null. Between two virtual-base forms, a call to a run-time function must run before the record
// that reads its result.
bool functionForm(FeMemberPointerForm f) {
  return f == FeMemberPointerForm::FunctionVirtualBases ||
         f == FeMemberPointerForm::FunctionMultipleBases ||
         f == FeMemberPointerForm::FunctionSingleBase;
}

// SOURCE's FIELD: the constant a record built in place stored there, else a member selection.
FeExpr *copyField(FeExpr *source, const char *field) {
  int64_t v = 0;
  if (feStoredConstant(source, field, v))
    return feIntConstant(source->scope, source->position, v);
  // A stored field is reused only if it has no side effects, as sharing it between trees could run
  // them more than once.
  if (FeExpr *stored = feStoredField(source, field);
      stored && !(stored->flags & kFeExprSideEffects))
    return stored;
  return feMemberPointerField(source, field);
}

// SOURCE's FIELD moved by OFFSET (added, or taken away when SUBTRACT).
FeExpr *moved(FeExpr *source, const char *field, uint32_t offset, bool subtract) {
  int64_t v = 0;
  // A known displacement is folded at once: 4 with an offset of 8 becomes 12, and 12 with subtract
  // becomes 4 again.
  if (feStoredConstant(source, field, v))
    return feIntConstant(source->scope, source->position,
                              subtract ? v - int64_t(offset) : v + int64_t(offset));
  FeExpr *amount = feIntConstant(source->scope, source->position, offset);
  FeExpr *sum =
      subtract ? makeSubtractExpr(source->scope, source->position, copyField(source, field), amount)
               : makeAddExpr(source->scope, source->position, copyField(source, field), amount);
  // The sum gets its type and checked mark by hand here, without passing through a check.
  sum->type = feBuiltinType('i');
  sum->flags |= kFeExprChecked;
  return sum;
}

FeExpr *intTemp(FeScope *scope, const FeSrcPos &pos) {
  FeExpr *t = makeTypedLeafExpr(scope, pos, feBuiltinType('i'));
  feTypeBuiltTree(t);
  return t;
}

} // namespace

FeIdent *feVbpcfIdent(FeClassType *from, FeClassType *to) {
  // The order of the classes is part of the name, so the two directions between the same classes
  // use different functions.
  const std::string name = std::string("__vbpcf") + from->encodedName() + to->encodedName();
  return identLookup(name.c_str(), -1, true);
}

FeExpr *feVbpcfCall(FeClassType *from, FeClassType *to, FeScope *scope, FeExpr *pdisp,
                    FeExpr *flagTemp) {
  FeIdent *ident = feVbpcfIdent(from, to);
  FeBinding *b = ident->findOrdinary(nullptr);
  FeDecl *decl = b ? b->decl : nullptr;
  // The declaration is made once, taking an int and a pointer to int and returning int; later
  // calls find it through the identifier.
  if (!decl) {
    FeFunctionType *type = feNewFunctionType(feBuiltinType('i'));
    type->params.push_back(FeParamEntry{feBuiltinType('i'), nullptr, nullptr, {}});
    type->params.push_back(
        FeParamEntry{FeType::pointerTo(feBuiltinType('i'), nullptr), nullptr, nullptr, {}});
    decl = feDeclareRuntimeFunction(ident, type, 0);
  }
  const FeSrcPos &pos = pdisp->position;
  FeExprList args;
  args.append(pdisp);
  // Without a flag variable a constant 0 is passed in place of its address.
  if (flagTemp) {
    FeExpr *address = makeAddressOfExpr(scope, pos, flagTemp);
    feTypeBuiltTree(address);
    args.append(address);
  } else {
    args.append(feIntConstant(scope, pos, 0));
  }
  FeExpr *call = makeCallExpr(scope, pos, makeDeclRefExpr(scope, pos, nullptr, ident, decl), &args);
  feTypeBuiltTree(call);
  return call;
}

void FeMemberPointerType::convertClass(FeExpr *&expr, FeClassType *derived, FeClassType *base,
                                       bool toDerived) {
  if (!expr || !derived || !base)
    return;
  // The layout must exist before the offset of the base is asked for.
  if (!derived->laidOut())
    derived->layOut();
  uint32_t offset = 0, virtualOffset = 0;
  bool throughVirtual = false;
  // Classes that are not derived and base leave the expression unchanged.
  if (!derived->baseOffset(base, offset, virtualOffset, throughVirtual))
    return;
  const FeClassType *nearestVirtual = nullptr;
  if (throughVirtual) {
    // The offset is the one inside the virtual base.
    derived->findBasePath(base, nullptr, nullptr, nullptr, true, &nearestVirtual);
  }
  FeClassType *target = toDerived ? derived : base;
  FeClassType *source = toDerived ? base : derived;
  FeMemberPointerType *newType = FeType::memberPointerTo(this->base, baseTypedef, target, nullptr);
  const FeMemberPointerForm to = newType->valueForm;
  if (valueForm == FeMemberPointerForm::TovData || valueForm == FeMemberPointerForm::TovFunction)
    return;
  // When both sides have the single-base form no displacement needs to change, so a new type is
  // enough.
  if (valueForm == FeMemberPointerForm::FunctionSingleBase &&
      to == FeMemberPointerForm::FunctionSingleBase) {
    expr->type = newType;
    return;
  }
  // Going to the derived class adds the offset of the base, and going back to the base takes it
  // away.
  const bool sub = !toDerived;
  const bool hadSideEffects = expr->flags & kFeExprSideEffects;
  // The fields of the operand are read several times below, so unless it is a record built in
  // place it is split first, and the split part is put in front of the result at the end.
  FeExpr *split = feStoredField(expr, functionForm(valueForm) ? "__fdisp" : "__mdisp")
                      ? nullptr
                      : feSplitOperand(expr);
  // Holds the operand while the slot is given its replacement, since the new tree and the null
  // test still use it.
  FeExprRef src(expr);
  FeScope *scope = expr->scope;
  const FeSrcPos pos = expr->position;
  const uint32_t vbp = throughVirtual && nearestVirtual
                           ? feVirtualBasePointerOf(*derived, *nearestVirtual)
                           : feOwnVirtualBasePointer(*target);
  auto intConst = [&](int64_t v) { return feIntConstant(scope, pos, v); };

  FeExpr *record = nullptr;
  FeExpr *first = nullptr; // the run-time call, sequenced before the record
  // The call gets the old __pdisp and returns the new one, which is held in a temporary. It also
  // receives the address of the flag, which then decides whether the field is moved by the offset
  // or copied unchanged. The caller must place first ahead of the record.
  auto runtimeDisplacement = [&](const char *field, FeExpr *&chosen) {
    FeExpr *flag = intTemp(scope, pos);
    FeExpr *held = intTemp(scope, pos);
    first = makeAssignExpr(scope, pos, held,
                           feVbpcfCall(source, target, scope, copyField(src.node, "__pdisp"), flag),
                           kFeAssignInit);
    feTypeBuiltTree(first);
    chosen = makeConditionalExpr(scope, pos, flag, moved(src.node, field, offset, sub),
                                 copyField(src.node, field));
    feTypeBuiltTree(chosen);
    return held;
  };

  // A target without virtual bases gets a __pdisp of -1. One with them gets the known virtual base
  // pointer displacement, unless the source has virtual bases too; then only the run-time call can
  // tell.
  if (functionForm(valueForm)) {
    FeExpr *tdisp = nullptr, *pdisp = nullptr;
    const bool targetVirtual = to == FeMemberPointerForm::FunctionVirtualBases;
    const bool targetMultiple = to == FeMemberPointerForm::FunctionMultipleBases;
    if (valueForm == FeMemberPointerForm::FunctionSingleBase) {
      tdisp = intConst(offset);
      pdisp = intConst(targetVirtual ? int64_t(vbp) : -1);
    } else if (!targetVirtual && !targetMultiple) {
      tdisp = intConst(-1);
      pdisp = intConst(-1);
    } else if (targetMultiple) {
      tdisp = moved(src.node, "__tdisp", offset, sub);
      pdisp = intConst(-1);
    } else if (valueForm == FeMemberPointerForm::FunctionMultipleBases) {
      tdisp = moved(src.node, "__tdisp", offset, sub);
      pdisp = intConst(vbp);
    } else {
      pdisp = runtimeDisplacement("__tdisp", tdisp);
    }
    record = feBuildMemberFnPtrRecord(scope, pos, newType, copyField(src.node, "__fdisp"),
                                      copyField(src.node, "__faddr"), tdisp, pdisp);
  } else {
    FeExpr *mdisp = nullptr, *pdisp = nullptr;
    const bool targetVirtual = to == FeMemberPointerForm::DataVirtualBases;
    if (valueForm == FeMemberPointerForm::DataVirtualBases && targetVirtual) {
      pdisp = runtimeDisplacement("__mdisp", mdisp);
    } else {
      mdisp = moved(src.node, "__mdisp", offset, sub);
      pdisp = intConst(targetVirtual ? int64_t(vbp) : -1);
    }
    record = feBuildDataMemberPtrRecord(scope, pos, newType, mdisp, pdisp);
  }
  // The record reads the temporaries that the call fills, so the comma has to evaluate the call
  // first.
  if (first) {
    FeExpr *joined = makeCommaExpr(scope, pos, first, record);
    feTypeBuiltTree(joined);
    record = joined;
  }

  // A null member pointer stays null.
  if (flags & kMayBeNull) {
    const char *nullField = functionForm(valueForm) ? "__fdisp" : "__mdisp";
    int64_t v = 0;
    if (feStoredConstant(src.node, nullField, v)) {
      if (v == -1) {
        // Takes hold of the record that is no longer needed, so that it is released while the
        // source value takes its place.
        FeExprRef gone(record);
        record = src.node;
      }
    } else {
      FeExpr *test = makeBinary<FeEqualExpr>(scope, pos, feMemberPointerField(src.node, nullField),
                                             intConst(-1));
      // Gives the unchanged source value the new type, so that both arms of the conditional agree.
      FeExpr *kept = makeTypedOperandExpr(scope, pos, newType, src.node);
      feTypeBuiltTree(kept);
      record = makeConditionalExpr(scope, pos, test, kept, record);
      feTypeBuiltTree(record);
    }
  }
  FeExprRef keep(record);
  feStoreExpr(expr, record);
  if (expr == src.node)
    expr->type = newType; // the null value itself, now of the target type
  fePutInFront(split, expr);
  expr->flags |= 0x10000;
  // The rebuilt tree need not carry the mark of the original operand, so it is restored from the
  // value saved before the split.
  if (hadSideEffects)
    expr->flags |= kFeExprSideEffects;
}

} // namespace orx::fe
