// The object-model services the front end's attribute stores call, answered from the support's
// records while it is on.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"
#include "tov_attribute_accessors.h"
#include "tov_class_record.h"
#include "tov_method_procs.h"
#include "tov_method_refs.h"

namespace orx::fe {

namespace {

// The attribute's record, while the support is on.
TovDataRecord *recordOf(const TovState &state, const FeDecl &attribute) {
  return state.marker ? tovDataRecordOf(&attribute) : nullptr;
}

} // namespace

void tovInstallStoreServices(TovState &state) {
  FeTovStoreServices &services = feTovStoreServices();
  // `a = b` of a class whose record asks for it becomes the call of its default-assignment method.
  services.storeHook = [&state](FeTovClassData &data, FeExpr &assignment, FeExpr *&holder,
                                uint32_t) {
    if (!state.marker || !(data.modelFlags & FeTovClassData::kModelStoreHook))
      return false;
    FeExpr *left = *assignment.leftHolder();
    FeExpr *right = *assignment.rightHolder();
    if (!left || !right)
      return false;
    return tovAssignThroughMethod(state, data, holder, left, right);
  };
  services.attributeSetter = [&state](FeDecl &attribute) -> FeDecl * {
    TovDataRecord *record = recordOf(state, attribute);
    return record ? tovAttributeSetter(state, *record) : nullptr;
  };
  services.attributeGetter = [&state](FeDecl &attribute) -> FeDecl * {
    TovDataRecord *record = recordOf(state, attribute);
    if (!record || !(attribute.attributeFlags & kTovAttribute))
      return nullptr;
    return tovAttributeGetter(state, *record);
  };
  services.attributeReadOnly = [&state](FeDecl &attribute) {
    return recordOf(state, attribute) && (attribute.attributeFlags & kTovReadonly);
  };
  services.methodEnvironment = [&state](FeExpr *&out, FeScope *scope,
                                        const FeSrcPos &position) -> FeExpr * {
    if (!state.marker)
      return nullptr;
    return tovBuildMethodCall(state, out, scope, position);
  };
  // The call is typed by the procedure itself, not by the pointer through which it is reached.
  services.methodProcType = [&state](FeType *type, bool withEnvironment,
                                     uint8_t *byAddress) -> FeType * {
    if (!state.marker)
      return nullptr;
    FeType *pointer = tovMethodProcType(state, type, withEnvironment, byAddress);
    if (pointer && pointer->form() == FeTypeForm::Pointer)
      return static_cast<FeDerivedType *>(pointer)->base;
    return pointer;
  };
}

} // namespace orx::fe
