#include "call_stack_cache.hpp"
#include "evaluation_context.hpp"

// Call-stack entries stay without a context until the engine's evaluation
// contexts can be made here.
std::unique_ptr<Evaluation_Context> make_frame_context(Scope_Node *, Debuggee_Program *,
                                                       Program_Thread *) {
  return nullptr;
}
