// Classes in use and start-up expressions of the translation unit.
#include "tov/tov_support_lists.h"

#include "fe/fe_counted.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_class_record.h"
#include "tov/tov_method_record.h"
#include "tov/tov_state.h"

#include <algorithm>

namespace orx::fe {

void tovNoteClassInUse(TovState &state, FeTovClassData &record) {
  record.flags |= FeTovClassData::kInUse;
  if (std::find(state.usedClasses.begin(), state.usedClasses.end(), &record) ==
      state.usedClasses.end())
    state.usedClasses.push_back(&record);
}

FeExpr *tovClassCreationCalls(TovState &state) {
  if (state.usedClasses.empty())
    return nullptr;
  FeExpr *anchor = makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, feBuiltinType('l'));
  feRetain(anchor);
  FeExpr *all = nullptr;
  for (FeTovClassData *record : state.usedClasses)
    all = joinWithComma(all, tovClassObjectExpr(state, *record, anchor, true));
  feRelease(anchor);
  return all;
}

void tovAddStartupExpression(TovState &state, FeExpr *expression) {
  if (!expression)
    return;
  feRetain(expression);
  state.startupExpressions.push_back(expression);
}

FeExpr *tovStartupExpressions(TovState &state) {
  FeExpr *all = nullptr;
  for (FeExpr *e : state.startupExpressions)
    all = joinWithComma(all, e);
  return all;
}

void tovCopyMethodName(TovState &state, TovMethodRecord &target, const TovMethodRecord &source) {
  if (source.hasName)
    tovSetMethodName(state, target, source.externalName.c_str(), true, false);
}

} // namespace orx::fe
