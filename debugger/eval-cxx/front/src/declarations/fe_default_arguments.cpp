// Default arguments carried from one declaration of a function to the next.
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_message_text.h"
#include "fe/fe_type.h"

#include <algorithm>
#include <utility>

namespace orx::fe {
namespace {

// The declaration is not declared yet (its type is still to be set).
constexpr uint32_t kFirstDeclarationState = 0x40;
// A redeclaration of this declaration may repeat its defaults.
constexpr uint32_t kRepeatsDefaults = 0x80000000u;

bool hasDefault(const FeParamEntry &p) { return p.hasDefault(); }

// 3149 when a parameter without a default follows one with a default.
bool defaultsEndTheList(const std::vector<FeParamEntry> &params) {
  bool seen = false;
  for (const FeParamEntry &p : params) {
    if (hasDefault(p))
      seen = true;
    else if (seen)
      return false;
  }
  return true;
}

} // namespace

void FeFunctionType::mergeDefaultArguments(FeDecl *decl, const FeSrcPos &position,
                                           bool redeclaration) {
  auto *var = dynamic_cast<FeVarDecl *>(decl);
  auto *old = decl ? dynamic_cast<FeFunctionType *>(decl->type) : nullptr;
  if (!decl || !old || (var && (var->state & kFirstDeclarationState))) {
    if (decl)
      decl->type = this;
    if (!defaultsEndTheList(params))
      feReportAt(3149, position);
    return;
  }
  const size_t n = std::min(params.size(), old->params.size());
  for (size_t i = 0; i < n; ++i) {
    FeParamEntry &mine = params[i];
    FeParamEntry &theirs = old->params[i];
    if (!hasDefault(mine))
      continue;
    if (hasDefault(theirs)) {
      if (!(redeclaration && (decl->flags & kRepeatsDefaults)))
        feReportAt(3069, position, feMessageText(3029));
      continue;
    }
    // The existing type takes the new default over.
    theirs.defaultText = mine.defaultText;
    theirs.defaultArgument = std::move(mine.defaultArgument);
    mine.defaultText = nullptr;
  }
  if (!defaultsEndTheList(old->params))
    feReportAt(3149, position);
}

} // namespace orx::fe
