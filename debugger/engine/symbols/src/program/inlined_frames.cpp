/*
 * Turns the parent chain of a scope into frames, innermost first: one for each inlined call, then
 * one for what encloses them. The helpers count, recognise or resolve parts of such a chain.
 */
#include "program/inlined_frames.hpp"

#include "eval/scope_node.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_records.hpp"
#include "readers/procedure_fields.hpp"

std::vector<Inlined_Frame> inlined_frames(Scope_Node *scope) {
  std::vector<Inlined_Frame> frames;
  if (scope == nullptr)
    return frames;
  Inlined_Frame current{scope, nullptr, nullptr, 0};
  Procedure_Fields fields;
  // For a scope inside inlined call B, itself inside inlined call A of a function, this yields B
  // with depth 0, A with depth 1 and the function with depth 2. The walk ends at a real procedure
  // or at the module.
  for (Scope_Node *walk = scope; walk != nullptr && !walk->is_module(); walk = walk->parent()) {
    const void *record = walk->symbol();
    if (is_inlined_call(record)) {
      const auto *call = static_cast<const Block_Record *>(record);
      current.inlined = call;
      frames.push_back(current);
      current = {walk->parent(), nullptr, call, uint32_t(frames.size())};
      continue;
    }
    if (record != nullptr && procedure_fields(record, fields))
      break;
  }
  // The last frame has no inlined call, so a scope that is not null always gives at least one
  // frame.
  frames.push_back(current);
  return frames;
}

// Stops at the first frame that does not begin there: if the innermost differs, the result is 0
// even when an outer one matches.
uint32_t inlined_calls_beginning_at(const std::vector<Inlined_Frame> &frames, uint32_t section,
                                    uint32_t offset) {
  uint32_t count = 0;
  for (const Inlined_Frame &frame : frames) {
    if (frame.inlined == nullptr || frame.inlined->segment != section ||
        frame.inlined->offset != offset)
      break;
    ++count;
  }
  return count;
}

bool is_inlined_scope(Scope_Node *scope) {
  return scope != nullptr && is_inlined_call(scope->symbol());
}

Scope_Node *function_scope(Scope_Node *scope) {
  Procedure_Fields fields;
  for (; scope != nullptr && !scope->is_module(); scope = scope->parent())
    if (is_inlined_scope(scope) ||
        (scope->symbol() != nullptr && procedure_fields(scope->symbol(), fields)))
      return scope;
  return nullptr;
}

Source_File_Node *call_file(Scope_Node *scope, const Block_Record &call) {
  Unit_Scope *unit = scope == nullptr ? nullptr : scope->debug_module();
  return unit == nullptr || call.call_file == 0 ? nullptr : unit->file_node(call.call_file);
}
