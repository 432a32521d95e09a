// What a test that started the embedded front end undoes before the next one.
#pragma once

#include "eval/eval_scope.h"
#include "eval/front_end_embedding.h"
#include "fe/fe_type.h"

namespace orx::cx {

// Shuts the front end down and forgets the scopes and built-in types it was given.
inline void endFrontEnd() {
  feShutdown();
  freeScopeChain();
  scopeState() = ScopeState{};
  fe::feBuiltinTypeCacheClear();
}

} // namespace orx::cx
