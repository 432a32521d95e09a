// The manager's expressions: in a unit's module scope, at a program
// location, or for a symbol; built and validated by the evaluator of their
// part's language, or refused with the evaluator's status as a message.
#include "cul/cul_utf8.hpp"
#include "cul/unsigned_bits.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/engine_evaluator_manager.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "idsl/module_address.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_records.hpp"
#include "readers/procedure_fields.hpp"

#include <cstring>

namespace {

constexpr uint16_t validated = 2;
// Also the status when no evaluator could be loaded for the language, which then gives message 69.
constexpr uint16_t not_built = 3;

// Statuses 3 to 6 give messages 69 to 72 in the same order, and any other status gives 73.
uint32_t refusal_message(uint16_t status) {
  switch (status) {
  case 3:
    return 69;
  case 4:
    return 70;
  case 5:
    return 71;
  case 6:
    return 72;
  default:
    return 73;
  }
}

// The untyped program word handed to the manager's operations is a Program_Process; null passes
// through as null.
Debuggee_Program *program_of(void *program) {
  auto *process = static_cast<Program_Process *>(program);
  return process != nullptr ? process->program() : nullptr;
}

// The section and offset of a record that opens a scope of code: a block or
// a procedure-like record; false for any other kind.
bool code_scope_address(const void *record, uint32_t &section, uint32_t &offset) {
  Procedure_Fields fields;
  // Procedure-like records are tried first, since their section and offset come already extracted
  // in the fields. What remains can only be accepted as a block.
  if (procedure_fields(record, fields)) {
    section = fields.section;
    offset = fields.offset;
    return true;
  }
  uint32_t kind = 0;
  // Copied out rather than read through a cast pointer, so the record needs no particular
  // alignment.
  std::memcpy(&kind, record, sizeof kind);
  if (kind != symbol_block)
    return false;
  const auto *block = static_cast<const Block_Record *>(record);
  section = block->segment;
  offset = block->offset;
  return true;
}

Scope_Node *scope_of(Program_Location &location) {
  Evaluation_Context *context = location.context();
  return context != nullptr ? context->scope() : nullptr;
}

// Builds and validates the text, then returns a new expression or null. On success the message is
// emptied; on refusal it holds the reason. The representation and type result go to the expression
// in the first case and are freed here in the second.
Evaluated_Expression *create_expression(Evaluator_Manager &manager, const IString &text,
                                        void *thread_word, const Program_Location *location,
                                        std::unique_ptr<Engine_Evaluation_Context> context,
                                        IString &message) {
  // Code 0 stands for no language known: without a location, without an owner, or with an owner
  // that reports 0, the manager's current language is used.
  uint8_t language = 0;
  if (location != nullptr && location->owner() != nullptr)
    language = location->owner()->unit_code();
  if (language == 0)
    language = manager.current_language();
  Evaluator_Proxy *proxy = manager.load_evaluator(language);
  // The evaluator reads UTF-8.
  IString working = text;
  // Only the copy is converted; the expression is created with the original text and converts it
  // again if it has to rebuild.
  latin1_to_utf8(working);
  uint16_t status = not_built;
  ExprIntRep representation = nullptr;
  TypeResultInfo type_result = nullptr;
  IString why;
  if (proxy != nullptr) {
    // Any answer but 0 means the build failed, and validation is skipped because there is nothing
    // sound to validate.
    if (proxy->build_int_rep(working, context.get(), representation) != 0)
      status = not_built;
    else
      status = proxy->validate(representation, context.get(), type_result);
    // Taken before anything else asks the evaluator.
    if (status != validated)
      why = proxy->refusal_text();
  }
  if (status == validated) {
    message = IString();
    // Ownership of the evaluator's two results and of the context passes to the expression here.
    // The release gives the expression itself to the caller as a plain pointer.
    return std::make_unique<Engine_Evaluated_Expression>(&manager, thread_word, text, proxy,
                                                         representation, type_result, location,
                                                         std::move(context))
        .release();
  }
  // Each result is checked on its own, because a refusal can come with both, with the
  // representation alone, or with neither.
  if (proxy != nullptr && representation != nullptr)
    proxy->free_int_rep(representation);
  if (proxy != nullptr && type_result != nullptr)
    proxy->free_type_result(type_result);
  // The evaluator's own words win over the general message for the status.
  if (why.length() != 0)
    message = why;
  else
    manager.message_text(message, refusal_message(status));
  return nullptr;
}

} // namespace

// The caller owns what these answer: the manager's operations hand the
// expression over as a plain pointer.
Evaluated_Expression *make_expression_in_frame(Evaluator_Manager &manager, const IString &text,
                                               Unit_Scope *module, void *program, void *thread,
                                               IString &message) {
  Evaluation_Context *top = module != nullptr ? module->default_context() : nullptr;
  Scope_Node *scope = top != nullptr ? top->scope() : nullptr;
  // Without a scope there is nothing to evaluate in, and null is returned with the message left
  // untouched.
  if (scope == nullptr)
    return nullptr;
  // The unit's language, and no line of it: nothing narrows the scope.
  Program_Location location(module, nullptr, 0, nullptr);
  // The context starts at the module's top scope, so names are looked up from there and not from a
  // block or procedure.
  auto context = std::make_unique<Engine_Evaluation_Context>(scope, program_of(program),
                                                             static_cast<Program_Thread *>(thread));
  // The program word also serves as the expression's thread word. The location is a local, which
  // is enough because the expression keeps its own copy.
  return create_expression(manager, text, program, &location, std::move(context), message);
}

Evaluated_Expression *make_expression_at_location(Evaluator_Manager &manager,
                                                  Program_Location *location, const IString &text,
                                                  void *program, void *thread, IString &message) {
  // Here the scope comes from the location's own context, so it can be narrower than the module. A
  // missing location, context or scope gives null and leaves the message alone.
  Scope_Node *scope = location != nullptr ? scope_of(*location) : nullptr;
  if (scope == nullptr)
    return nullptr;
  auto context = std::make_unique<Engine_Evaluation_Context>(scope, program_of(program),
                                                             static_cast<Program_Thread *>(thread));
  return create_expression(manager, text, program, location, std::move(context), message);
}

// Makes an expression from a symbol's name, evaluated in the scope that owns it. That scope has to
// be a block or procedure, because its record's section and offset are what lead to a program
// location. Each step that finds nothing returns null without setting the message.
Evaluated_Expression *make_expression_for_symbol(Evaluator_Manager &manager, Symbol_Entry *symbol,
                                                 void *program, void *thread, IString &message) {
  Scope_Node *scope = symbol != nullptr ? symbol->owner() : nullptr;
  const void *record = scope != nullptr ? scope->symbol() : nullptr;
  uint32_t section = 0;
  uint32_t offset = 0;
  if (record == nullptr || !code_scope_address(record, section, offset))
    return nullptr;
  Unit_Scope *unit = scope->debug_module();
  if (unit == nullptr || unit->owner() == nullptr)
    return nullptr;
  // The scope's start address, named by module, section and offset, is what the unit searches its
  // locations for.
  Module_Address address(unit->owner()->module_name(), section, Unsigned_Bits(offset));
  Location_List locations;
  unit->locations_at(locations, address);
  if (locations.empty())
    return nullptr;
  // The first match is copied before the list is cleared, so the location no longer depends on the
  // list's entries.
  Program_Location location(*locations.front());
  locations.clear();
  // The scope is the symbol's owner and not the one of the location found; the location supplies
  // the unit and with it the language.
  auto context = std::make_unique<Engine_Evaluation_Context>(scope, program_of(program),
                                                             static_cast<Program_Thread *>(thread));
  return create_expression(manager, symbol->second_name(), program, &location, std::move(context),
                           message);
}
