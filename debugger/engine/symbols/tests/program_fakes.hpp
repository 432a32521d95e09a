// Evaluation contexts for the program-model tests: the context at an address
// stands in the top-level procedure that holds it.
#pragma once

#include "debug_reader.hpp"
#include "evaluation_context.hpp"
#include "module_address.hpp"
#include "procedure_fields.hpp"
#include "symbol_node.hpp"
#include "unit_scope.hpp"

#include <deque>

class Procedure_Contexts : public Evaluation_Context_Source {
public:
  class Context : public Evaluation_Context, public Scope_Node {
  public:
    explicit Context(const void *symbol) : symbol_(symbol) {}
    Scope_Node *scope() override { return this; }
    const void *symbol() override { return symbol_; }

  private:
    const void *symbol_;
  };

  Evaluation_Context *unit_context(Unit_Scope &) override {
    ++unit_contexts;
    return &top;
  }
  Evaluation_Context *context_at(Unit_Scope &unit, const Module_Address &address) override {
    Debug_Reader *reader = unit.unit_record();
    for (Symbol_Node *node = reader == nullptr ? nullptr : reader->global_symbols();
         node != nullptr; node = node->next_sibling()) {
      Procedure_Fields fields;
      uint32_t offset = address.offset().low_word();
      if (procedure_fields(node->record(), fields) && fields.section == address.section() &&
          offset >= fields.offset && offset - fields.offset < fields.length)
        return &made.emplace_back(node->record());
    }
    return &top;
  }

  Context top{nullptr};
  std::deque<Context> made;
  int unit_contexts = 0;
};
