/*
 * Makes the evaluation context of a scope for a program and thread; the caller owns it, and gets
 * null without a scope.
 */
#include "eval/call_stack_cache.hpp"
#include "eval/engine_evaluation_context.hpp"

std::unique_ptr<Evaluation_Context> make_frame_context(Scope_Node *scope, Debuggee_Program *program,
                                                       Program_Thread *thread) {
  if (scope == nullptr)
    return nullptr;
  return std::make_unique<Engine_Evaluation_Context>(scope, program, thread);
}
