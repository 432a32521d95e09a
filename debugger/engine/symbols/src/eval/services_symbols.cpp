// Type records and symbol searches in the context's scope.
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_records.hpp"
#include "readers/record_holder.hpp"
#include "services_routines.hpp"

#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace services {

namespace {

constexpr uint32_t program_wide = 0x80000;

// The mask bits that name a record kind; 0 for kinds no bit names.
uint32_t kind_bits(uint32_t kind) {
  switch (kind) {
  case 0:
    return 0x1;
  case 1:
  case 29:
    return 0x2;
  case 8:
    return 0x4;
  case 2:
  case 22:
    return 0x8;
  case 3:
  case 23:
    return 0x10;
  case 5:
    return 0x20;
  case 6:
    return 0x40;
  case 31:
    // Frame or register variable as the stop has it.
    return 0x8 | 0x40;
  case 7:
    return 0x80;
  case 9:
    return 0x100;
  case 4:
    return 0x200 | program_wide;
  case 10:
    return 0x400;
  case 11:
    return 0x800;
  case 12:
    return 0x1000;
  case 14:
    return 0x2000;
  case 13:
    return 0x4000;
  case 17:
    return 0x10000;
  case 18:
    return 0x20000;
  case 19:
    return 0x40000;
  case 20:
    return 0x100000;
  case 24:
    return 0x200000;
  case 30:
    return namespace_mask;
  default:
    return 0;
  }
}

bool selected(uint32_t kind, uint32_t mask) { return (kind_bits(kind) & mask) != 0; }

// The chain handed out by the last successful list search.
std::unique_ptr<DbgSymbolChain[]> chain_block;

bool part_name_matches(const IString &part, const IString &name, bool exact) {
  return exact ? part == name : IString::upperCase(part) == IString::upperCase(name);
}

// The top scope of the first unit of the program named NAME is searched for
// the name; the search stops at that unit.
void search_program(DbgContext context, const IString &name, bool exact,
                    Scope_Node::Symbol_List &out) {
  Debuggee_Program *program = context->program_object();
  if (program == nullptr)
    return;
  CUL_Pointer_List<Module_Debug_Model> &modules = program->modules();
  for (uint32_t m = 0; m < modules.count(); ++m) {
    Module_Debug_Model *module = modules.at(m);
    CUL_Pointer_List<Debug_Module> &units = module->units();
    for (uint32_t u = 0; u < units.count(); ++u) {
      Debug_Module *unit = units.at(u);
      if (unit == nullptr || !part_name_matches(unit->module_name(), name, exact))
        continue;
      Unit_Debug_Model *model = module->unit_for(unit);
      Evaluation_Context *top = model == nullptr ? nullptr : model->machine()->default_context();
      Scope_Node *scope = top == nullptr ? nullptr : top->scope();
      if (scope != nullptr) {
        scope->symbols();
        scope->symbols_named_alt(name, exact, out);
      }
      return;
    }
  }
}

// Records that hold storage or code: seen from another unit only when that
// unit exports the name.
bool has_linkage(uint32_t kind) {
  switch (kind) {
  case symbol_procedure:
  case symbol_procedure_2:
  case symbol_static_variable:
  case symbol_public:
  case symbol_offset_variable:
  case symbol_address_label:
  case symbol_entry_point:
    return true;
  default:
    return false;
  }
}

// The top scope of each unit with debug data of the context's program but
// OWN, with the unit: the units of OWN's image first, in order, then those of
// the other images.
std::vector<std::pair<Scope_Node *, Debug_Module *>> other_units(DbgContext context,
                                                                 const Debug_Module *own) {
  std::vector<std::pair<Scope_Node *, Debug_Module *>> out;
  Debuggee_Program *program = context->program_object();
  if (program == nullptr)
    return out;
  CUL_Pointer_List<Module_Debug_Model> &modules = program->modules();
  std::vector<Module_Debug_Model *> order;
  for (uint32_t m = 0; m < modules.count(); ++m) {
    Module_Debug_Model *module = modules.at(m);
    if (module == nullptr)
      continue;
    CUL_Pointer_List<Debug_Module> &units = module->units();
    bool holds_own = false;
    for (uint32_t u = 0; u < units.count() && !holds_own; ++u)
      holds_own = units.at(u) == own;
    order.insert(holds_own ? order.begin() : order.end(), module);
  }
  for (Module_Debug_Model *module : order) {
    CUL_Pointer_List<Debug_Module> &units = module->units();
    for (uint32_t u = 0; u < units.count(); ++u) {
      Debug_Module *unit = units.at(u);
      if (unit == nullptr || unit == own || unit->has_debug_data() == 0)
        continue;
      Unit_Debug_Model *model = module->unit_for(unit);
      Evaluation_Context *top = model == nullptr ? nullptr : model->machine()->default_context();
      Scope_Node *scope = top == nullptr ? nullptr : top->scope();
      if (scope != nullptr)
        out.emplace_back(scope, unit);
    }
  }
  return out;
}

// A name not declared in the unit's own top scope is the program's: the first
// unit that exports it, or declares it as a type or a constant (an
// enumerator), gives it; failing that, the first unit that holds it as a
// file-scope static.
void search_other_units(DbgContext context, Scope_Node *own, const IString &name, bool exact,
                        uint32_t kind_mask, std::vector<const void *> &found) {
  const auto units = other_units(context, own->name_filter_holder());
  for (bool exported : {true, false})
    for (const auto &[scope, unit] : units) {
      scope->symbols();
      Scope_Node::Symbol_List symbols;
      scope->symbols_named_alt(name, exact, symbols);
      for (Symbol_Entry *symbol : symbols) {
        const void *record = symbol->record();
        if (!selected(kind_of(record), kind_mask))
          continue;
        bool exports = !has_linkage(kind_of(record));
        if (!exports) {
          CUL_Pointer_List<Entry_Record> publics;
          unit->publics_named(publics, symbol->name());
          exports = publics.count() != 0;
        }
        if (exports != exported)
          continue;
        found.push_back(record);
        return;
      }
    }
}

// Searches the context's scope by name; ALL keeps every match.
uint16_t search_by_name(DbgContext context, const char *name, uint32_t exact, uint32_t kind_mask,
                        bool all, std::vector<const void *> &found) {
  Scope_Node *scope = scope_of(context);
  if (scope == nullptr || name == nullptr)
    return cannot_answer;
  // The program-wide search starts only from a module's own scope.
  if ((kind_mask & program_wide) != 0 && scope->parent() != nullptr)
    return cannot_answer;
  Scope_Node::Symbol_List symbols;
  if ((kind_mask & program_wide) != 0)
    search_program(context, IString(name), exact != 0, symbols);
  if (symbols.empty()) {
    scope->symbols(); // read the scope's contents first
    scope->symbols_named_alt(IString(name), exact != 0, symbols);
  }
  for (Symbol_Entry *symbol : symbols) {
    const void *record = symbol->record();
    if (!selected(kind_of(record), kind_mask))
      continue;
    found.push_back(record);
    if (!all)
      break;
  }
  // One name of the whole program from a unit's top scope, as the C
  // evaluator's walk out of its blocks ends there.
  if (found.empty() && !all && scope->parent() == nullptr && scope->is_module())
    search_other_units(context, scope, IString(name), exact != 0, kind_mask, found);
  return found.empty() ? not_found : done;
}

// The type reference a record of the kind is keyed by; none for kinds
// without one. Kind 4 has it only as a reader builds it.
std::optional<Type_Ref> record_key(const void *record, bool from_reader) {
  switch (kind_of(record)) {
  case symbol_frame_variable:
    return static_cast<const Frame_Variable_Record *>(record)->type;
  case symbol_public:
    if (!from_reader)
      return std::nullopt;
    [[fallthrough]];
  case symbol_static_variable:
    return static_cast<const Static_Variable_Record *>(record)->type;
  case symbol_offset_variable:
    return static_cast<const Offset_Variable_Record *>(record)->type;
  case symbol_register_variable:
    return static_cast<const Register_Variable_Record *>(record)->type;
  case symbol_constant:
    return static_cast<const Constant_Record *>(record)->type;
  case symbol_typedef:
  case symbol_udt:
    return static_cast<const Named_Type_Record *>(record)->type;
  case symbol_linked_variable:
    return static_cast<const Linked_Variable_Record *>(record)->type;
  case symbol_linked_type:
    return static_cast<const Linked_Type_Record *>(record)->type;
  default:
    return std::nullopt;
  }
}

} // namespace

namespace {

// A table's word is its number among the tables handed out, from 1: a
// pointer does not fit the caller's 32-bit word on every host.
struct Table_Words {
  std::mutex lock;
  std::unordered_map<const Reader_Type_Table *, uint32_t> words;
  std::vector<Reader_Type_Table *> tables;
};

Table_Words &table_words() {
  static Table_Words words;
  return words;
}

} // namespace

uint32_t table_word(const Reader_Type_Table *table) {
  if (table == nullptr)
    return 0;
  Table_Words &known = table_words();
  std::lock_guard<std::mutex> guard(known.lock);
  auto [at, added] = known.words.try_emplace(table, uint32_t(known.tables.size() + 1));
  if (added)
    known.tables.push_back(const_cast<Reader_Type_Table *>(table));
  return at->second;
}

Reader_Type_Table *table_of_word(uint32_t word) {
  Table_Words &known = table_words();
  std::lock_guard<std::mutex> guard(known.lock);
  return word == 0 || word > known.tables.size() ? nullptr : known.tables[word - 1];
}

uint16_t get_type_entry(DbgContext, DbgTypeId type, const void **record) {
  if (type.table == nullptr || record == nullptr)
    return cannot_answer;
  auto *holder = dynamic_cast<Record_Holder *>(type.table->get(type.index));
  const void *found = holder == nullptr ? nullptr : holder->record();
  if (found == nullptr)
    return no_record;
  *record = found;
  return done;
}

uint16_t search_symbol(DbgContext context, const char *name, uint32_t exact, uint32_t kind_mask,
                       const void **record) {
  if (context == nullptr || record == nullptr)
    return cannot_answer;
  std::vector<const void *> found;
  uint16_t code = search_by_name(context, name, exact, kind_mask, false, found);
  if (code == cannot_answer)
    return code;
  *record = code == done ? found.front() : nullptr;
  return code;
}

uint16_t search_symbol_list(DbgContext context, const char *name, uint32_t exact,
                            uint32_t kind_mask, DbgSymbolChain **chain) {
  if (context == nullptr || chain == nullptr)
    return cannot_answer;
  std::vector<const void *> found;
  uint16_t code = search_by_name(context, name, exact, kind_mask, true, found);
  std::unique_ptr<DbgSymbolChain[]> block;
  if (code == done) {
    block.reset(new (std::nothrow) DbgSymbolChain[found.size()]);
    if (block == nullptr)
      code = cannot_answer;
  }
  if (code != done) {
    *chain = nullptr;
    return code;
  }
  for (size_t i = 0; i < found.size(); ++i) {
    block[i].record = found[i];
    block[i].next = i + 1 < found.size() ? &block[i + 1] : nullptr;
  }
  chain_block = std::move(block); // frees the previous chain
  *chain = chain_block.get();
  return done;
}

uint16_t symbol_within_context(const void *record, DbgContext context) {
  Scope_Node *scope = scope_of(context);
  if (scope == nullptr)
    return cannot_answer;
  for (Symbol_Entry *symbol : scope->symbols())
    if (symbol->record() == record)
      return done;
  return not_found;
}

uint16_t search_symbol_by_address(DbgContext context, uint32_t key1, uint32_t key2,
                                  uint32_t kind_mask, const void **record) {
  Scope_Node *scope = scope_of(context);
  if (scope == nullptr || record == nullptr)
    return cannot_answer;
  Debug_Module *holder = scope->name_filter_holder();
  bool from_reader = holder == nullptr || holder->choose_reader() != nullptr;
  scope->symbols();
  Scope_Node::Symbol_List visible;
  scope->visible_symbols(visible);
  for (Symbol_Entry *symbol : visible) {
    const void *candidate = symbol->record();
    if (!selected(kind_of(candidate), kind_mask))
      continue;
    std::optional<Type_Ref> key = record_key(candidate, from_reader);
    if (key && table_word(key->table) == key1 && key->index == key2) {
      *record = candidate;
      return done;
    }
  }
  return not_found;
}

} // namespace services
