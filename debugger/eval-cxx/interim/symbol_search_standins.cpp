// Until the symbol search attaches its symbols to the front end's declarations, none is found.
#include "eval/eval_steps.h"

namespace orx::cx {

CxSymbol *symbolForDecl(const fe::FeDecl &) { return nullptr; }

} // namespace orx::cx
