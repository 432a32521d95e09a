/*
 * Shared helpers for the service routines: the process-wide owner, and the steps from a context to
 * its address space, thread or scope. The context helpers return null when a link on the way is
 * missing, so routines test only the result.
 */
#include "eval/evaluation_context.hpp"
#include "idsl/address_space.hpp"
#include "idsl/process.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "services_routines.hpp"

#include <cstring>

namespace services {

namespace {

Evaluator_Manager *process_owner = nullptr;

} // namespace

Evaluator_Manager *owner() { return process_owner; }

void set_owner(Evaluator_Manager *manager) { process_owner = manager; }

Address_Space *address_space_of(DbgContext context) {
  if (context == nullptr)
    return nullptr;
  // The context's own process comes first; its thread's process is the fallback.
  Program_Process *process = context->thread_word();
  if (process == nullptr && context->thread_object() != nullptr)
    process = context->thread_object()->process();
  if (process == nullptr || process->process() == nullptr)
    return nullptr;
  return process->process()->address_space();
}

Thread *thread_of(DbgContext context) {
  Program_Thread *thread = context == nullptr ? nullptr : context->thread_object();
  return thread == nullptr ? nullptr : thread->thread();
}

Scope_Node *scope_of(DbgContext context) { return context == nullptr ? nullptr : context->scope(); }

uint32_t kind_of(const void *record) {
  uint32_t kind = UINT32_MAX;
  // Copying the bytes allows a record at an unaligned address.
  if (record != nullptr)
    std::memcpy(&kind, record, sizeof kind);
  return kind;
}

} // namespace services
