// Contexts, their scopes and the call stack of the context's thread.
#include "eval/call_stack_cache.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_location.hpp"
#include "program/program_thread.hpp"
#include "readers/debug_records.hpp"
#include "services_routines.hpp"

#include <unordered_set>

namespace services {

namespace {

// A context without a scope answers false here, so callers take it for an inner context.
bool is_module_context(DbgContext context) {
  Scope_Node *scope = scope_of(context);
  return scope != nullptr && scope->is_module();
}

} // namespace

// The answer is the scope's own mode plus one: 0 gives 1 and 1 gives 2. A scope with another mode
// is refused and leaves *mode as it was.
uint16_t get_context_mode(DbgContext context, uint16_t *mode) {
  Scope_Node *scope = scope_of(context);
  if (scope == nullptr || mode == nullptr)
    return cannot_answer;
  switch (scope->mode()) {
  case 0:
    *mode = 1;
    return done;
  case 1:
    *mode = 2;
    return done;
  default:
    return cannot_answer;
  }
}

// The module's context is type 1 and any other is type 2. TYPE may be null: the call then only
// tells whether there is a context.
uint16_t get_context_type(DbgContext context, uint16_t *type) {
  if (context == nullptr)
    return cannot_answer;
  if (type != nullptr)
    *type = is_module_context(context) ? 1 : 2;
  return done;
}

// A module context is refused like a bad argument, so a caller that steps outwards ends there.
// Both results are written together, and only when the answer is done.
uint16_t get_containing_context(DbgContext context, DbgContext *outer, uint32_t *is_module) {
  if (context == nullptr || outer == nullptr || is_module == nullptr || is_module_context(context))
    return cannot_answer;
  Evaluation_Context *parent = context->parent_context();
  if (parent == nullptr)
    return cannot_answer;
  // The code of an inlined call sees its own names and the unit's, not those
  // of the function it was inlined into.
  if (is_inlined_scope(scope_of(context))) {
    // When no module is found, the inlined scope falls through to its plain parent below.
    DbgContext module = nullptr;
    if (get_module_context(context, &module) == done && module != nullptr) {
      *outer = module;
      *is_module = 1;
      return done;
    }
  }
  *outer = parent;
  *is_module = is_module_context(parent) ? 1 : 0;
  return done;
}

// The walk starts at the context itself, so a module context is its own module. When the chain of
// parents holds no module the answer is still done, with *module null: callers must test both.
uint16_t get_module_context(DbgContext context, DbgContext *module) {
  if (context == nullptr || module == nullptr)
    return cannot_answer;
  Evaluation_Context *walk = context;
  while (walk != nullptr && !is_module_context(walk))
    walk = walk->parent_context();
  *module = walk;
  return done;
}

// A scope without a symbol, or a symbol without a record, answers not_found and leaves *record
// untouched.
uint16_t get_context_symbol(DbgContext context, const void **record) {
  Scope_Node *scope = scope_of(context);
  if (context == nullptr || record == nullptr)
    return cannot_answer;
  Symbol_Entry *symbol = scope == nullptr ? nullptr : scope->symbol_object();
  const void *found = symbol == nullptr ? nullptr : symbol->record();
  if (found == nullptr)
    return not_found;
  *record = found;
  return done;
}

// Looks for the user-defined type record that carries this type, anywhere in the unit, however
// deep the given context lies. The context handed out is for the scope that declares the type, not
// for the module.
uint16_t search_type(DbgContext context, DbgTypeId type, DbgContext *out) {
  Scope_Node *scope = scope_of(context);
  if (context == nullptr || out == nullptr)
    return cannot_answer;
  while (scope != nullptr && !scope->is_module())
    scope = scope->parent();
  if (scope == nullptr)
    return not_found;
  // The module scope's own tree, in pre-order.
  Scope_Node *end = scope->next_sibling();
  // END is the first node after the module's subtree; without that test the pre-order walk would
  // run on into the next module's scopes. For a last module END is null and the walk stops at the
  // end of the tree.
  for (Scope_Node *walk = scope; walk != nullptr && walk != end; walk = walk->next_in_tree()) {
    for (Symbol_Entry *symbol : walk->symbols()) {
      const void *record = symbol->record();
      if (kind_of(record) != symbol_udt)
        continue;
      const Type_Ref &declared = static_cast<const Named_Type_Record *>(record)->type;
      // An index counts only within its table, so both must match.
      if (declared.table != type.table || declared.index != type.index)
        continue;
      // The first match settles the search: if no context can be made for it, later scopes are not
      // tried.
      Evaluation_Context *found = context->child_context(walk);
      if (found == nullptr)
        return cannot_answer;
      *out = found;
      return done;
    }
  }
  return not_found;
}

// Needs a thread with a current location, as both the line and the scope come from where the
// thread stands, not from the context. The results are written only once both are known.
uint16_t get_block_entry(DbgContext context, const void *function, DbgContext *scope,
                         const void **block) {
  if (context == nullptr || function == nullptr || scope == nullptr || block == nullptr ||
      kind_of(function) != symbol_linked_variable)
    return cannot_answer;
  Program_Thread *thread = context->thread_object();
  std::unique_ptr<Program_Location> location =
      thread == nullptr ? nullptr : thread->current_location();
  if (location == nullptr || location->owner() == nullptr)
    return not_found;
  // The last block of the chain that begins at or before the line; a chain
  // that comes back to a record it passed ends there.
  const void *found = nullptr;
  std::unordered_set<const void *> passed;
  const void *walk = static_cast<const Linked_Variable_Record *>(function)->base;
  while (kind_of(walk) == symbol_chained_block && passed.insert(walk).second) {
    const auto *record = static_cast<const Chained_Block_Record *>(walk);
    if (record->start > location->line())
      break;
    found = walk;
    walk = record->next;
  }
  // There is no block when the function has no chain or the line lies before its first block.
  if (found == nullptr)
    return not_found;
  Evaluation_Context *at = location->context();
  Scope_Node *where = at == nullptr ? nullptr : at->scope();
  Evaluation_Context *out = where == nullptr ? nullptr : context->child_context(where);
  if (out == nullptr)
    return not_found;
  *scope = out;
  *block = found;
  return done;
}

// The frame a context's entries are counted from: the one the front end went
// to last, for a context in that frame's function, as that frame is then the
// current one; the innermost for any other.
uint32_t first_frame(DbgContext context, Program_Thread &thread) {
  const uint32_t selected = thread.selected_frame();
  // Frame 0 is the innermost one, and also the answer whenever the selected frame cannot be used.
  if (selected == 0)
    return 0;
  const Call_Stack_Entry *entry =
      Call_Stack_Cache::process_cache().find_or_create(&thread)->frame_at(selected);
  if (entry == nullptr || entry->context == nullptr)
    return 0;
  Scope_Node *function = function_scope(entry->context->scope());
  // Function scopes are compared, so a context in a nested block of the selected function counts
  // too. The null test keeps two contexts without a function from matching each other.
  return function != nullptr && function == function_scope(scope_of(context)) ? selected : 0;
}

uint16_t get_call_stack_count(DbgContext context, uint16_t *count) {
  Program_Thread *thread = context == nullptr ? nullptr : context->thread_object();
  if (thread == nullptr || count == nullptr)
    return cannot_answer;
  uint32_t frames = Call_Stack_Cache::process_cache().find_or_create(thread)->frame_count();
  // The starting frame itself is not counted: of 5 frames, starting at 0 gives 4 and starting at 2
  // gives 2. The comparison comes before the subtraction because the numbers are unsigned and
  // would wrap.
  const uint32_t from = first_frame(context, *thread);
  *count = uint16_t(frames <= from + 1 ? 0 : frames - from - 1);
  return done;
}

// Index 0 is the starting frame and the callers follow, so valid indexes run from 0 up to and
// including the count above. With frame 2 selected, index 1 is frame 3 of the stack.
uint16_t get_call_stack_entry(DbgContext context, uint16_t index, DbgCallStackEntry *entry) {
  Program_Thread *thread = context == nullptr ? nullptr : context->thread_object();
  if (thread == nullptr || entry == nullptr)
    return cannot_answer;
  const Call_Stack_Entry *found =
      Call_Stack_Cache::process_cache().find_or_create(thread)->frame_at(
          first_frame(context, *thread) + index);
  if (found == nullptr)
    return cannot_answer;
  // The context stays the property of the cached entry: the caller must not free it, nor use it
  // after the entry has gone.
  entry->context = found->context.get();
  entry->first_address = found->first_address;
  entry->frame_base = found->frame_base;
  return done;
}

} // namespace services
