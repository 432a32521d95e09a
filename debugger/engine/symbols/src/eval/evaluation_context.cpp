/*
 * Links evaluation contexts into a tree that follows the scope tree, with parents and children
 * made on first request and owned by the context that made them. The contexts share the program
 * and thread they were built with, and a thread change at the root is pushed to those already
 * made.
 */
#include "eval/engine_evaluation_context.hpp"

#include "eval/scope_node.hpp"
#include "program/program_thread.hpp"

namespace {

Program_Process *process_of(Program_Thread *thread) {
  return thread != nullptr ? thread->process() : nullptr;
}

} // namespace

Engine_Evaluation_Context::Engine_Evaluation_Context(Scope_Node *scope, Debuggee_Program *program,
                                                     Program_Thread *thread)
    : Engine_Evaluation_Context(scope, program, thread, true) {}

Engine_Evaluation_Context::Engine_Evaluation_Context(Scope_Node *scope, Debuggee_Program *program,
                                                     Program_Thread *thread, bool root)
    : scope_(scope), thread_(thread), thread_word_(process_of(thread)), program_(program),
      root_(root) {}

Engine_Evaluation_Context::~Engine_Evaluation_Context() = default;

Engine_Evaluation_Context *Engine_Evaluation_Context::parent_context() {
  // Remembered only once a parent exists, so a context at the top asks its scope again on every
  // call.
  if (parent_made_)
    return parent_.get();
  if (scope_ == nullptr || scope_->is_module())
    return nullptr;
  Scope_Node *above = scope_->parent();
  if (above == nullptr)
    return nullptr;
  parent_made_ = true;
  parent_ = std::make_unique<Engine_Evaluation_Context>(above, program_, thread_, false);
  return parent_.get();
}

Engine_Evaluation_Context *Engine_Evaluation_Context::child_context(Scope_Node *scope) {
  // One child per scope: a repeated request gets the same context back.
  for (const std::unique_ptr<Engine_Evaluation_Context> &child : children_)
    if (child->scope_ == scope)
      return child.get();
  children_.push_back(std::make_unique<Engine_Evaluation_Context>(scope, program_, thread_, false));
  return children_.back().get();
}

void Engine_Evaluation_Context::take_thread(Program_Thread *thread) {
  thread_ = thread;
  for (const std::unique_ptr<Engine_Evaluation_Context> &child : children_)
    child->take_thread(thread);
}

void Engine_Evaluation_Context::set_thread_object(Program_Thread *thread) {
  if (!root_)
    return;
  take_thread(thread);
  // Follows parent_ itself, not parent_context(), so a thread change creates no contexts; parents
  // made later take thread_ when built.
  for (Engine_Evaluation_Context *above = parent_.get(); above != nullptr;
       above = above->parent_.get())
    above->take_thread(thread);
}
