// Temporaries of object-model classes, as the front end's declaration service hands them over:
// they get their storage at the function's entry, and the class data the typeid asks for.
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_object_storage.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_record.h"
#include "tov_data_access.h"
#include "tov_support_lists.h"

namespace orx::fe {

FeDecl *feTovClassDataDecl(const FeClassType &cls) {
  FeTovClassData *record = cls.tovClassInfo;
  return record ? tovClassDataVariable(tovState(), *record, false) : nullptr;
}

// Third-style classes take their objects from the stack and are not renewed.
bool feTovRegistersOnly(const FeTovClassData &data) {
  return data.flags & FeTovClassData::kAbiStyle3;
}

void tovRegisterLocalTemporary(FeTovClassData &data, FeDecl *temporary, FeScope *scope,
                               FeCounted *call, bool generate) {
  if (!temporary || !scope)
    return;
  if (data.flags & FeTovClassData::kAbiStyle3)
    feBuildAllocaCall(data, temporary, false);
  else
    tovBuildNewForVariable(data, temporary);
  if (call && generate)
    tovAppendEntryExpression(tovState(), scope, static_cast<FeExpr *>(call));
}

// A file-level temporary's call joins the start-up expressions.
void tovRegisterFileTemporary(FeTovClassData &, FeDecl *temporary, FeCounted *call) {
  if (temporary && call)
    tovAddStartupExpression(tovState(), static_cast<FeExpr *>(call));
}

} // namespace orx::fe
