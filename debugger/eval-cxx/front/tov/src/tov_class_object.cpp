// The class object: its creation function and the expressions that read it.
#include "tov/tov_class_object.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_support_lists.h"

#include <cstring>
#include <string>

namespace orx::fe {

namespace {

FeScope *scopeOf(FeExpr *anchor) { return anchor ? anchor->scope : nullptr; }
FeSrcPos positionOf(FeExpr *anchor) { return anchor ? anchor->position : FeSrcPos{}; }

FeExpr *nameOf(FeExpr *anchor, FeIdent *ident, FeDecl *decl) {
  return makeDeclRefExpr(scopeOf(anchor), positionOf(anchor), nullptr, ident, decl);
}

FeExpr *intConst(FeExpr *anchor, int32_t v) {
  return feIntConstant(scopeOf(anchor), positionOf(anchor), v);
}

bool importedClass(const FeTovClassData &record) {
  const FeClassType *cls = record.classType;
  const char *plain = cls && cls->name ? cls->name->text : "";
  return (cls && cls->imported) || !std::strcmp(plain, "TOVObject") ||
         !std::strcmp(plain, "TOVClass");
}

// `V.__classObject`: V the class information under the third ABI style, else the class data.
FeExpr *classObjectMember(TovState &state, FeTovClassData &record, FeExpr *anchor) {
  FeDecl *v = (record.flags & FeTovClassData::kAbiStyle3)
                  ? tovClassInfoVariable(state, record, false)
                  : tovClassDataVariable(state, record, false);
  return makeDotExpr(scopeOf(anchor), positionOf(anchor), nameOf(anchor, v->ident, v),
                     nameOf(anchor, identLookup("__classObject", -1, true), nullptr));
}

} // namespace

FeDecl *tovNewClassFunction(TovState &state, FeTovClassData &record) {
  if (record.newClassFunction)
    return record.newClassFunction;
  FeType *i = feBuiltinType('i');
  FeFunctionType *type = feFunctionOf(tovClassPtrType(state), {FeParamEntry{i}, FeParamEntry{i}},
                                      state.host.defaultLinkage);
  const std::string name = tovFlatClassName(state, record) + "NewClass";
  record.newClassFunction = feDeclareRuntimeFunction(identLookup(name.c_str(), -1, true), type,
                                                     state.host.defaultLinkage);
  if (record.newClassFunction && importedClass(record))
    record.newClassFunction->imported = true;
  return record.newClassFunction;
}

FeExpr *tovEnsureClassObject(TovState &state, FeTovClassData &record, FeExpr *anchor, bool always) {
  if (state.host.deferredCreation && !(record.flags & FeTovClassData::kInUse))
    tovNoteClassInUse(state, record);
  if ((record.flags & FeTovClassData::kInUse) && !always)
    return nullptr;
  FeScope *s = scopeOf(anchor);
  const FeSrcPos p = positionOf(anchor);
  FeType *voidType = feBuiltinType('v');
  FeExpr *test = makeBinary<FeNotEqualExpr>(s, p, tovClassObjectExpr(state, record, anchor, false),
                                            intConst(anchor, 0));
  FeDecl *create = tovNewClassFunction(state, record);
  FeExprList args;
  args.append(intConst(anchor, record.majorVersion));
  args.append(intConst(anchor, record.minorVersion));
  FeExpr *call = makeCallExpr(s, p, nameOf(anchor, create->ident, create), &args);
  return makeConditionalExpr(s, p, test, makeCastExpr(s, p, voidType, intConst(anchor, 0)),
                             makeCastExpr(s, p, voidType, call));
}

FeExpr *tovClassObjectExpr(TovState &state, FeTovClassData &record, FeExpr *anchor,
                           bool withGuard) {
  FeExpr *object = classObjectMember(state, record, anchor);
  if (withGuard)
    object = joinWithComma(tovEnsureClassObject(state, record, anchor, false), object);
  return makeCastExpr(scopeOf(anchor), positionOf(anchor), tovClassPtrType(state), object);
}

FeTovClassData *tovClassClassRecord(TovState &state) {
  if (!state.classClassRecord)
    if (FeBinding *b = identLookup("TOVClass", -1, true)->findTag(nullptr);
        b && b->decl && b->decl->type && b->decl->type->form() == FeTypeForm::Class)
      state.classClassRecord = static_cast<FeClassType *>(b->decl->type)->tovClassInfo;
  return state.classClassRecord;
}

} // namespace orx::fe
