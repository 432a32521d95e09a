// Classes in use and start-up expressions of the translation unit.
#include "tov_support_lists.h"

#include "fe/fe_counted.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"
#include "tov_method_record.h"
#include "tov_name_registry.h"

#include <algorithm>
#include <vector>

namespace orx::fe {

// Keeps two ordered lists in the TovState, the classes in use and the start-up expressions, and
// folds each into one comma expression on request. Neither join empties its list, so a second
// request starts from the same entries. A class is listed once however often it is noted, while a
// start-up expression is appended as often as it is given. The other functions copy method names,
// register class names per scope and resolve class aliases.
void tovNoteClassInUse(TovState &state, FeTovClassData &record) {
  record.flags |= FeTovClassData::kInUse;
  if (std::find(state.usedClasses.begin(), state.usedClasses.end(), &record) ==
      state.usedClasses.end())
    state.usedClasses.push_back(&record);
}

FeExpr *tovClassCreationCalls(TovState &state) {
  if (state.usedClasses.empty())
    return nullptr;
  // One zero constant is the anchor for all the class objects. The retain holds it through the
  // loop; the release below gives up this function's hold only.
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
  // The list holds its own reference, which tovClearState releases.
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

void tovSetClassNameText(TovState &state, TovClassNameText &entry, const TovClassNameDecl &decl) {
  entry.position = decl.position;
  const char *classText = decl.cls && decl.cls->name ? decl.cls->name->text : "";
  if (decl.explicitName) {
    // An empty entry or a repeat of the same name passes. With "A" held and "B" given, 3509 is
    // reported and "A" goes on to the registration below.
    if (!entry.name.empty() && entry.name != decl.explicitName)
      feReportAt(3509, decl.position, classText, entry.name.c_str());
    else
      entry.name = decl.explicitName;
  } else {
    FeStrBuf buf;
    buf.append(classText);
    buf.caseEncode();
    entry.name = buf.text() ? buf.text() : "";
  }
  // A clash needs both the key and the enclosing scope to match, so equal names in different
  // scopes coexist. After 3507 the entry keeps its name; only the registration is skipped.
  const void *key = tovNameKey(entry.name.c_str());
  const void *scope = decl.cls ? decl.cls->enclosing : nullptr;
  for (const TovState::ClassNameEntry &e : state.classNames)
    if (e.key == key && e.scope == scope) {
      feReportAt(3507, decl.position, entry.name.c_str());
      return;
    }
  state.classNames.push_back(TovState::ClassNameEntry{key, scope, decl.cls});
}

FeClassType *tovClassFollowAlias(FeClassType *cls) {
  // A chain that comes back on itself stops at the first class seen twice.
  std::vector<FeClassType *> seen;
  // For A -> B -> A, both are in the seen list when A comes round again, and A is returned with
  // its alias link still set.
  while (cls && cls->aliasOf) {
    if (std::find(seen.begin(), seen.end(), cls) != seen.end())
      break;
    seen.push_back(cls);
    cls = cls->aliasOf;
  }
  return cls;
}

bool tovIsTovClassThroughAlias(FeClassType *cls) {
  FeClassType *target = tovClassFollowAlias(cls);
  return target && target->tovClassInfo;
}

} // namespace orx::fe
