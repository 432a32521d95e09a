// Control-record calls and the run-time class methods.
#include "tov_control_calls.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"
#include "tov_data_access.h"
#include "tov_member_naming.h"
#include "tov_method_record.h"
#include "tov_method_refs.h"
#include "tov_special_names.h"

#include <initializer_list>
#include <string_view>

namespace orx::fe {

namespace {

// Builds expression trees for calls that run through a control record, whose `cip` points at the
// current class entry, whose `infoSize` is the distance to the next, and whose `mask` points at
// the matching mask entry. The generated control flow consists of comma and conditional
// expressions, so operand order is execution order. A control pointer of -1 is a shared mark:
// tovControlGuard writes it, tovControlSkip tests for it, and the third ABI style passes it when
// there is no record. The fixed run-time methods are instead reached by index in the class data of
// the root classes. New nodes take scope and position from an anchor expression.
struct At {
  FeScope *scope;
  FeSrcPos position;
};
At at(FeExpr *anchor) { return anchor ? At{anchor->scope, anchor->position} : At{nullptr, {}}; }

FeIdent *id(const char *text) { return identLookup(text, -1, true); }
FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }

FeExpr *name(const At &a, FeIdent *ident) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, ident, nullptr);
}
FeExpr *ref(const At &a, FeDecl *d) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, d->ident, d);
}
FeExpr *cast(const At &a, FeType *t, FeExpr *e) { return makeCastExpr(a.scope, a.position, t, e); }
FeExpr *arrow(const At &a, FeExpr *p, const char *m) {
  return makeArrowExpr(a.scope, a.position, p, name(a, id(m)));
}
FeExpr *intConst(const At &a, int32_t v, FeType *t) {
  return feIntConstant(a.scope, a.position, v, t);
}
FeExpr *call(const At &a, FeExpr *callee, std::initializer_list<FeExpr *> args) {
  FeExprList list;
  for (FeExpr *e : args)
    list.append(e);
  return makeCallExpr(a.scope, a.position, callee, &list);
}
FeType *fnPtr(TovState &state, FeType *result, std::initializer_list<FeType *> params) {
  std::vector<FeParamEntry> list;
  for (FeType *t : params)
    list.push_back(FeParamEntry{t});
  return ptr(feFunctionOf(result, std::move(list), state.host.defaultLinkage));
}

// `(void *) -1` without a control record.
FeExpr *controlArgument(const At &a, FeExpr *ctl) {
  return ctl ? ctl : cast(a, voidPtr(), intConst(a, -1, feBuiltinType('i')));
}

// Answers null when the class has no such method; the default constructor and destructor calls
// pass that null on to their own callers.
FeExpr *ownSpecialReference(TovState &state, FeTovClassData &record, TovSpecialMethod which,
                            FeExpr *anchor) {
  FeDecl *m = tovFindSpecialMethod(state, record, which);
  return m ? tovMethodReference(state, record, m, anchor, 1, false, kTovStyleControlCall) : nullptr;
}

// Callers cast the selected entry to a procedure type, so an index and the signature used with it
// have to be changed together.
FeExpr *fixedMethod(FeDecl *classData, int index, const At &a) {
  return makeSubscriptExpr(a.scope, a.position, ref(a, classData),
                           intConst(a, index, feBuiltinType('i')));
}

} // namespace

FeExpr *tovStepControl(TovState &state, int row, FeExpr *ctl) {
  const At a = at(ctl);
  // The cast to `char *` makes the addition count bytes: an infoSize of 24 moves `cip` by 24
  // bytes, not by 24 entries. The outer cast then restores the pointer type that belongs to the
  // row.
  FeExpr *advanced =
      makeAddExpr(a.scope, a.position, cast(a, ptr(feBuiltinType('c')), arrow(a, ctl, "cip")),
                  arrow(a, ctl, "infoSize"));
  return makeAssignExpr(a.scope, a.position, arrow(a, ctl, "cip"),
                        cast(a, tovControlStructPtrType(state, row), advanced));
}

FeExpr *tovStartControl(TovState &state, int row, FeExpr *ctl, FeExpr *start, FeExpr *add) {
  const At a = at(ctl);
  FeExpr *set = makeAssignExpr(a.scope, a.position, arrow(a, ctl, "mask"), start);
  FeExpr *more = makeBinary<FeAddAssignExpr>(a.scope, a.position, arrow(a, ctl, "mask"), add);
  // The nested commas run from left to right. START has to be stored before ADD is applied,
  // because the assignment would otherwise overwrite the sum.
  return makeCommaExpr(a.scope, a.position,
                       makeCommaExpr(a.scope, a.position, set, tovStepControl(state, row, ctl)),
                       more);
}

FeExpr *tovControlGuard(TovState &state, int row, FeExpr *ctl, FeExpr *then) {
  const At a = at(ctl);
  FeType *i = feBuiltinType('i');
  // The mask entry's bit 2, tested as `(*ctl->mask & 2) != 0`.
  FeExpr *entry = makeIndirectExpr(a.scope, a.position, arrow(a, ctl, "mask"));
  // A mask entry of 3 gives 3 & 2 = 2 and lets the steps run; an entry of 1 gives 0, and the whole
  // expression comes down to `(void) 0`.
  FeExpr *test = makeBinary<FeNotEqualExpr>(
      a.scope, a.position, makeBinary<FeBitAndExpr>(a.scope, a.position, entry, intConst(a, 2, i)),
      intConst(a, 0, i));
  // The mask moves by one entry whenever `cip` moves by one class, so the two stay paired.
  FeExpr *maskStep =
      makeBinary<FeAddAssignExpr>(a.scope, a.position, arrow(a, ctl, "mask"), intConst(a, 1, i));
  // Overwrites the control pointer variable itself, not the record it points to, so CTL must be
  // something whose address can be taken. This has to stay behind the step and the mask increment,
  // which both still read through CTL.
  FeExpr *cleared =
      makeAssignExpr(a.scope, a.position,
                     makeIndirectExpr(a.scope, a.position,
                                      cast(a, ptr(i), makeAddressOfExpr(a.scope, a.position, ctl))),
                     intConst(a, -1, i));
  FeExpr *steps = makeCommaExpr(
      a.scope, a.position,
      makeCommaExpr(a.scope, a.position, tovStepControl(state, row, ctl), maskStep), cleared);
  // THEN runs after the pointer has been overwritten, so it can no longer reach the record through
  // CTL.
  if (then)
    steps = makeCommaExpr(a.scope, a.position, steps, then);
  return makeConditionalExpr(a.scope, a.position, test, steps,
                             cast(a, feBuiltinType('v'), intConst(a, 0, i)));
}

FeExpr *tovControlSkip(TovState &, FeExpr *p, FeExpr *first, FeExpr *second, FeExpr *operand) {
  const At a = at(p);
  FeType *i = feBuiltinType('i');
  // The comparison is made as `int` to match the int-sized -1 that tovControlGuard stores.
  FeExpr *test = makeBinary<FeNotEqualExpr>(a.scope, a.position, cast(a, i, p), intConst(a, -1, i));
  FeExpr *inner = joinWithComma(first, operand);
  // Joined from the inside out, so at run time SECOND comes first, then FIRST, then OPERAND. With
  // only OPERAND given, the result is OPERAND alone.
  FeExpr *otherwise = joinWithComma(second, inner);
  if (!otherwise)
    otherwise = cast(a, feBuiltinType('v'), intConst(a, 0, i));
  return makeConditionalExpr(a.scope, a.position, test,
                             cast(a, feBuiltinType('v'), intConst(a, 0, i)), otherwise);
}

FeExpr *tovCopyControl(TovState &state, int kind, FeTovClassData &record, FeExpr *anchor,
                       FeExpr *target) {
  static constexpr const char *kMembers[3] = {"initCtrl", "destructCtrl", "assignCtrl"};
  const At a = at(anchor);
  // KIND 0, 1 and 2 select construction, destruction and assignment; the remainder wraps a larger
  // value, so 4 selects destructCtrl. Which table holds the member depends on the ABI style and is
  // settled in tovTableMember.
  return makeAssignExpr(a.scope, a.position, makeIndirectExpr(a.scope, a.position, target),
                        tovTableMember(state, record, anchor, id(kMembers[kind % 3])));
}

// The two routes treat a missing control record differently: the third ABI style calls the class's
// own method anyway and passes the -1 mark, while the other styles read the procedure from the
// record and so have nothing to call.
FeExpr *tovCallDefaultCtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj) {
  const At a = at(obj);
  if (record.flags & FeTovClassData::kAbiStyle3) {
    FeExpr *m = ownSpecialReference(state, record, TovSpecialMethod::DefaultInit, obj);
    if (!m)
      return nullptr;
    return call(a, cast(a, fnPtr(state, feBuiltinType('v'), {voidPtr(), voidPtr()}), m),
                {cast(a, voidPtr(), obj), controlArgument(a, ctl)});
  }
  if (!ctl)
    return nullptr; // nothing to call through
  return call(a, arrow(a, arrow(a, ctl, "cip"), "dfltCtr"), {cast(a, voidPtr(), obj), ctl});
}

// Works as tovCallDefaultCtor does, with an additional `int` argument of 0 between object and
// control record. The procedure type and the argument list must name it in the same place.
FeExpr *tovCallDefaultDtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj) {
  const At a = at(obj);
  FeType *i = feBuiltinType('i');
  if (record.flags & FeTovClassData::kAbiStyle3) {
    FeExpr *m = ownSpecialReference(state, record, TovSpecialMethod::Destruct, obj);
    if (!m)
      return nullptr;
    return call(a, cast(a, fnPtr(state, feBuiltinType('v'), {voidPtr(), i, voidPtr()}), m),
                {cast(a, voidPtr(), obj), intConst(a, 0, i), controlArgument(a, ctl)});
  }
  if (!ctl)
    return nullptr;
  return call(a, arrow(a, arrow(a, ctl, "cip"), "dfltDtr"),
              {cast(a, voidPtr(), obj), intConst(a, 0, i), ctl});
}

FeExpr *tovSetupEmbedded(TovState &state, FeTovClassData &record, FeExpr *obj) {
  const At a = at(obj);
  // The null member asks for the start of the instance data, so no protected offset is added.
  FeExpr *data =
      cast(a, tovObjectPtrType(state), tovInstanceDataPointer(state, record, nullptr, obj, false));
  return call(a, ref(a, tovSetupEmbeddedDecl(state)),
              {makeAddressOfExpr(a.scope, a.position, data),
               tovMethodTableMember(state, record, obj, id("embeddedObjs"))});
}

FeExpr *tovCallCopyCtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj,
                        FeExpr *source, FeDecl *method) {
  const At a = at(obj);
  // The const form is recognised by the method's name alone; a null method or another name selects
  // the plain form.
  const bool isConst =
      method && method->ident && std::string_view(method->ident->text) == "tovDefaultConstCopyInit";
  // Shared by both routes. SOURCE is passed by address, so it has to be an expression whose
  // address can be taken.
  auto copyCall = [&](FeExpr *callee, FeExpr *control) {
    return call(a, callee,
                {cast(a, voidPtr(), obj), control,
                 cast(a, voidPtr(), makeAddressOfExpr(a.scope, a.position, source))});
  };
  if (record.flags & FeTovClassData::kAbiStyle3) {
    // The index is const * 2 + volatile, as in tovClassFlagsWord: 2 is the const variant and 0 the
    // plain one.
    FeDecl *m = record.copyInitVariants[isConst ? 2 : 0].member;
    if (!m)
      return nullptr;
    FeExpr *r = tovMethodReference(state, record, m, obj, 1, false, kTovStyleControlCall);
    if (!r)
      return nullptr;
    return copyCall(cast(a, fnPtr(state, feBuiltinType('v'), {voidPtr(), voidPtr(), voidPtr()}), r),
                    controlArgument(a, ctl));
  }
  if (!ctl)
    return nullptr;
  return copyCall(arrow(a, arrow(a, ctl, "cip"), isConst ? "dfltConstCpyCtr" : "dfltCpyCtr"), ctl);
}

FeExpr *tovCallAssignControl(TovState &state, FeTovClassData &record, FeExpr *p, FeExpr *ctl,
                             FeExpr *source, int row, bool isConst) {
  static constexpr const char *kMembers[2][2] = {{"userAssign", "userConstAssign"},
                                                 {"tovNCArgAssign", "tovConstAssign"}};
  const At a = at(p);
  // A non-zero ROW counts as 1, because ROW also indexes kMembers.
  row = row ? 1 : 0;
  FeExprList args;
  args.append(cast(a, voidPtr(), ctl));
  // ROW 0 passes CTL, the Environment if the class takes one, and SOURCE, which makes three or two
  // arguments. ROW 1 passes CTL, P and SOURCE, without an Environment.
  const bool withEnvironment = row == 0 && !record.noEnvironment();
  if (withEnvironment)
    args.append(name(a, tovEnvVariableName(state)));
  if (row != 0)
    args.append(cast(a, voidPtr(), p));
  args.append(cast(a, voidPtr(), source));
  FeExpr *callee = arrow(a, arrow(a, p, "cip"), kMembers[row][isConst ? 1 : 0]);
  if (row != 0)
    return makeCallExpr(a.scope, a.position, callee, &args);
  // The user's assignment takes the method-procedure form of its argument count.
  callee = cast(a, withEnvironment ? state.methodProcPtr3 : state.methodProcPtr2, callee);
  // The call has to come before the step, because its callee is read from `p->cip` and stepping
  // first would select the next entry. The 2 names the assignment row. The value of the whole
  // expression is that of the step, not the result of the call.
  return makeCommaExpr(a.scope, a.position, makeCallExpr(a.scope, a.position, callee, &args),
                       tovStepControl(state, 2, p));
}

// The entry is read from the root object class's data, so no class record is needed; OBJ is cast
// to the root pointer type to fit the signature.
FeExpr *tovGetClassCall(TovState &state, FeExpr *obj) {
  const At a = at(obj);
  FeType *f = ptr(tovSigClassFromObject(state));
  return call(a, cast(a, f, fixedMethod(tovObjectClassDataDecl(state), 6, a)),
              {cast(a, tovObjectPtrType(state), obj)});
}

FeExpr *tovCastObjCall(TovState &state, FeTovClassData &record, FeExpr *obj) {
  const At a = at(obj);
  FeType *f = ptr(tovSigIntFromObjectAndClass(state));
  return call(
      a, cast(a, f, fixedMethod(tovObjectClassDataDecl(state), 21, a)),
      {cast(a, tovObjectPtrType(state), obj), tovClassObjectExpr(state, record, obj, false)});
}

FeExpr *tovResetObjCall(TovState &state, FeExpr *obj) {
  const At a = at(obj);
  FeType *f = ptr(tovSigIntFromObject(state));
  return call(a, cast(a, f, fixedMethod(tovObjectClassDataDecl(state), 22, a)),
              {cast(a, tovObjectPtrType(state), obj)});
}

// The receiver is the class object, not OBJ, so the entry is taken from the class data of TOVClass
// rather than TOVObject.
FeExpr *tovNewObjectCall(TovState &state, FeTovClassData &record, FeExpr *obj) {
  const At a = at(obj);
  FeType *f = fnPtr(state, tovObjectPtrType(state), {tovClassPtrType(state)});
  FeExpr *made = call(a, cast(a, f, fixedMethod(tovClassClassDataDecl(state), 31, a)),
                      {tovClassObjectExpr(state, record, obj, false)});
  // The expression that ensures the class object goes first, so it is evaluated before the call
  // uses that object. The comma still yields the new object.
  return joinWithComma(tovEnsureClassObject(state, record, obj, false), made);
}

void tovSetCallStyle(TovState &state, FeTovClassData &record, bool noEnvironment) {
  (void)state;
  // The first setting wins: repeating it is silent, and a different one is reported and leaves the
  // record unchanged.
  if (record.callStyleSet) {
    if (record.noEnvironment() != noEnvironment)
      feReportAtToken(3567);
    return;
  }
  record.callStyleSet = true;
  if (noEnvironment)
    record.flags |= FeTovClassData::kNoEnvironment;
  else
    record.flags &= static_cast<uint8_t>(~FeTovClassData::kNoEnvironment);
  // Without a class type there are no members to mark, but the choice is already kept in the
  // record's flags.
  if (!record.classType)
    return;
  // Bit 0x04 carries the choice for each function: 0x01 becomes 0x05 with an Environment, and 0x05
  // becomes 0x01 without one. The loop reaches the members the class has at the time of this call.
  for (FeDecl *d : tovClassMembers(*record.classType))
    if (d->flags & kFeDeclFunction)
      d->tovCallFlags =
          noEnvironment ? d->tovCallFlags & static_cast<uint8_t>(~0x04) : d->tovCallFlags | 0x04;
}

} // namespace orx::fe
