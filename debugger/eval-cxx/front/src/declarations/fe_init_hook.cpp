// The declaration statement's initialization question.
#include "fe_init_hook.h"

namespace orx::fe {

bool feInitHandledHook(FeDecl *, FeType *, FeExpr *, FeScope *, const FeSrcPos &, bool *, bool *) {
  return false;
}

} // namespace orx::fe
