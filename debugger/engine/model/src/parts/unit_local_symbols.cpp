#include "model/parts/unit_local_symbols.hpp"

#include "cul/unsigned_bits.hpp"
#include "eval/evaluated_expression.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/module_address.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/inlined_frames.hpp"
#include "program/unit_debug_model.hpp"
#include "readers/debug_records.hpp"
#include "readers/procedure_fields.hpp"
#include "readers/type_record_queries.hpp"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cstring>

namespace {

uint32_t kind_of(const void *record) {
  uint32_t kind = 0;
  if (record != nullptr)
    std::memcpy(&kind, record, sizeof kind);
  return kind;
}

// An enumerator, a constant of its enumeration: a name of the enumeration, not a local.
bool is_enumerator(const void *record) {
  const void *type = type_record(static_cast<const Constant_Record *>(record)->type);
  return type != nullptr && kind_of(type) == type_enumeration;
}

// The kinds a monitor can show a value of.
bool is_data(const void *record) {
  switch (kind_of(record)) {
  case symbol_constant:
    return record != nullptr && !is_enumerator(record);
  case symbol_frame_variable:
  case symbol_static_variable:
  case symbol_register_variable:
  case symbol_placed_variable:
  case symbol_linked_variable:
  case symbol_offset_variable:
    return record != nullptr;
  default:
    return false;
  }
}

// The scope of the procedure, or of the inlined call, that holds the scope; or null.
Scope_Node *function_of(Scope_Node *scope) {
  Procedure_Fields fields;
  for (; scope != nullptr && !scope->is_module(); scope = scope->parent())
    if (scope->symbol() != nullptr &&
        (procedure_fields(scope->symbol(), fields) || is_inlined_scope(scope)))
      return scope;
  return nullptr;
}

} // namespace

bool Unit_Local_Symbols::function_symbols(EPDC_Part *part, const Unsigned_Bits &address,
                                          std::vector<const void *> &symbols) {
  return frame_symbols(part, address, 0, symbols);
}

bool Unit_Local_Symbols::frame_symbols(EPDC_Part *part, const Unsigned_Bits &address,
                                       uint32_t level, std::vector<const void *> &symbols) {
  auto *unit = dynamic_cast<Unit_Part *>(part);
  Unit_Debug_Model *model = unit != nullptr ? unit->debug_module() : nullptr;
  if (model == nullptr)
    return false;
  std::vector<Module_Address> forms;
  unit->code().module_addresses(forms, address.low_word());
  Scope_Node *function = nullptr;
  const Module_Address *at = nullptr;
  for (const Module_Address &form : forms) {
    Evaluation_Context *context = model->machine()->owner_lookup(form);
    const std::vector<Inlined_Frame> frames =
        inlined_frames(context != nullptr ? context->scope() : nullptr);
    Scope_Node *found = level < frames.size() ? function_of(frames[level].scope) : nullptr;
    // Only a function that holds the address counts.
    if (found == nullptr || !found->contains(form.section(), form.offset().low_word()))
      continue;
    if (function != nullptr && found != function)
      return false;
    function = found;
    at = &form;
  }
  if (function == nullptr)
    return false;
  // The function and the blocks in it that hold the address, as a debugger
  // lists what is in scope there: the innermost block's names first.
  std::vector<Scope_Node *> chain{function};
  // In the entry code, before the body's block starts, that block's names
  // are the frame's all the same.
  Procedure_Fields fields;
  const uint32_t offset = at->offset().low_word();
  const bool entry_code = procedure_fields(function->symbol(), fields) &&
                          offset - fields.offset < fields.prologue_length;
  auto holds = [&](Scope_Node *scope) {
    if (scope->contains(at->section(), offset))
      return true;
    return entry_code && scope->parent() == function && scope->segment() == at->section() &&
           scope->start() == fields.offset + fields.prologue_length;
  };
  // The code of an inlined call inside is another frame's.
  for (Scope_Node *scope = function->first_child(); scope != nullptr;) {
    if (!holds(scope) || is_inlined_scope(scope)) {
      scope = scope->next_sibling();
      continue;
    }
    chain.push_back(scope);
    scope = scope->first_child();
  }
  for (auto scope = chain.rbegin(); scope != chain.rend(); ++scope) {
    Scope_Node::Symbol_List visible;
    (*scope)->symbols(); // the scope's records are read on first use
    (*scope)->visible_symbols(visible);
    for (Symbol_Entry *symbol : visible)
      if (is_data(symbol->record()))
        symbols.push_back(symbol);
  }
  return true;
}

void Unit_Local_Symbols::make_monitors(const void *symbol, EPDC_Part *part, EPDC_Thread *thread,
                                       uint32_t first,
                                       std::vector<std::unique_ptr<EPDC_Monitor>> &monitors) {
  auto *unit = dynamic_cast<Unit_Part *>(part);
  CUL_OS_Services *os = model_->session() != nullptr ? model_->session()->os_services() : nullptr;
  Engine_Host_Services *host = os != nullptr ? os->host_services() : nullptr;
  Evaluator_Manager *manager = host != nullptr ? host->evaluator_manager(nullptr) : nullptr;
  if (unit == nullptr || manager == nullptr || symbol == nullptr)
    return;
  auto *entry = static_cast<Symbol_Entry *>(const_cast<void *>(symbol));
  IString message;
  std::unique_ptr<Evaluated_Expression> expression(manager->expression_for_symbol(
      entry, model_->debuggee(), thread != nullptr ? thread->controller() : nullptr, message));
  if (expression == nullptr)
    return;
  // Placed at the entry of the function the symbol belongs to (the one an
  // inlined call is in, for the call's parameters and locals).
  EPDC_Location place{1, part->identifier(), 0, 0};
  Scope_Node *function = function_of(entry->owner());
  while (is_inlined_scope(function))
    function = function_of(function->parent());
  Procedure_Fields fields;
  if (function != nullptr && procedure_fields(function->symbol(), fields) &&
      unit->debug_module() != nullptr) {
    Module_Address start(unit->debug_module()->module_name(), fields.section,
                         Unsigned_Bits(fields.offset));
    if (Function_Entry *holding = unit->entry_at(start)) {
      Location_Record record = holding->location_record();
      place.file = record.file;
      place.line = record.source_line;
    }
  }
  monitors.push_back(std::make_unique<EPDC_Monitor>(std::move(expression), symbol, thread,
                                                    part->module(), place, first, 0));
}
