// Tests of the special members: initialisers and the members the front end generates.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "tov/tov_state.h"
#include "tov_method_record.h"
#include "tov_special_names.h"

#include <cstring>

namespace orx::fe {

bool tovIsDefaultInit(TovState &state, TovMethodRecord &record) {
  return tovMethodNameIdent(state, record) == tovDefaultInitName(state);
}

bool tovIsInitialiser(TovState &state, TovMethodRecord &record) {
  FeIdent *name = tovMethodNameIdent(state, record);
  if (name == tovDefaultInitName(state))
    return true;
  for (int c = 0; c < 2; ++c)
    for (int v = 0; v < 2; ++v)
      if (name == tovDefaultCopyInitName(state, c, v))
        return true;
  return false;
}

bool tovIsGeneratedSpecialMember(const FeDecl *decl) {
  if (!decl || !decl->ident)
    return false;
  static constexpr const char *kGenerated[] = {"__dftct",   "__dftdt",   "__dftbdt",
                                               "__dftcpct", "__dftcpas", "__dftdl"};
  for (const char *g : kGenerated)
    if (!std::strcmp(decl->ident->text, g))
      return true;
  if (std::strcmp(decl->ident->text, "__as") || !(decl->flags & kFeDeclImplicit))
    return false;
  const TovMethodRecord *r = tovMethodRecordOf(decl);
  return !(r && (r->flags1 & TovMethodRecord::kSpecial));
}

} // namespace orx::fe
