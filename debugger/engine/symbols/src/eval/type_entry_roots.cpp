#include "eval/type_entry_roots.hpp"

#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "eval/type_entry_node.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_reader.hpp"
#include "readers/debug_records.hpp"
#include "readers/type_record_queries.hpp"

Type_Entry_Roots::Type_Entry_Roots(Unit_Scope &unit, Scope_Node *top) {
  Debug_Reader *reader = unit.unit_record();
  for (Scope_Node *scope = top; scope != nullptr; scope = scope->next_in_tree()) {
    for (Symbol_Entry *symbol : scope->symbols()) {
      const auto *record =
          symbol == nullptr ? nullptr : static_cast<const Named_Type_Record *>(symbol->record());
      if (record == nullptr || record->kind != symbol_udt)
        continue;
      const void *type = type_record(record->type);
      if (type == nullptr)
        continue;
      auto node = std::make_unique<Type_Entry_Node>(&unit, type, record->type);
      if (reader != nullptr && reader->is_internal_name(node->name().str().c_str()) == 1)
        continue;
      roots_.push_back(node.get());
      store_.push_back(std::move(node));
    }
  }
}

Type_Entry_Roots::~Type_Entry_Roots() = default;

const std::vector<Type_Entry_Node *> &Unit_Scope::type_entry_nodes() {
  if (type_entries_ == nullptr) {
    // The scope of the unit's top-scope context heads its scope tree.
    Evaluation_Context *top = owner() != nullptr ? default_context() : nullptr;
    type_entries_ =
        std::make_unique<Type_Entry_Roots>(*this, top != nullptr ? top->scope() : nullptr);
  }
  return type_entries_->roots();
}
