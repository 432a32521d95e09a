// Evaluation contexts for the program-model tests: the context at an address
// stands in the top-level procedure that holds it.
#pragma once

#include "eval/evaluation_context.hpp"
#include "eval/evaluation_support.hpp"
#include "idsl/module_address.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_reader.hpp"
#include "readers/procedure_fields.hpp"
#include "readers/symbol_node.hpp"

#include <deque>
#include <utility>
#include <vector>

// An item that counts how often its key is asked.
class Counted_Item : public Unit_Item {
public:
  Counted_Item(uint16_t key, int &asked) : key_(key), asked_(asked) {}
  uint16_t key() const override {
    ++asked_;
    return key_;
  }

private:
  uint16_t key_;
  int &asked_;
};

// The type record of an entry that names a unit: the unit and the keys of
// the child made for it and of that child's own children.
struct Unit_Type {
  Debug_Module *unit = nullptr;
  uint32_t first = 0, second = 0;
  std::vector<std::pair<uint32_t, uint32_t>> below;
};

class Scripted_Child : public Child_Unit {
public:
  Scripted_Child(uint32_t first, uint32_t second) : first_(first), second_(second) {}
  uint32_t first_key() const override { return first_; }
  uint32_t second_key() const override { return second_; }
  const std::vector<Child_Unit *> &flattened_children() override {
    if (flattened_.empty())
      for (const std::unique_ptr<Scripted_Child> &child : below)
        flattened_.push_back(child.get());
    return flattened_;
  }
  std::vector<std::unique_ptr<Scripted_Child>> below;

private:
  uint32_t first_, second_;
  std::vector<Child_Unit *> flattened_;
};

// A support node that owns the nodes below it and after it; asking for its
// first child adds the scripted items to the unit, once.
class Scripted_Support : public Evaluation_Support {
public:
  explicit Scripted_Support(bool *destroyed = nullptr) : destroyed_(destroyed) {}
  ~Scripted_Support() override {
    if (destroyed_ != nullptr)
      *destroyed_ = true;
  }
  Evaluation_Support *next() override { return next_node.get(); }
  Evaluation_Support *first_child() override {
    ++child_asks;
    for (uint16_t key : adds)
      unit->add_item(std::make_unique<Counted_Item>(key, keys_asked));
    adds.clear();
    return child.get();
  }
  const std::vector<Support_Entry> &entries() override { return list; }
  Debug_Module *resolve_unit(const void *type_record) override {
    return static_cast<const Unit_Type *>(type_record)->unit;
  }
  std::unique_ptr<Child_Unit> make_child(Unit_Scope &, Debug_Module *resolved,
                                         const void *type_record) override {
    const Unit_Type &type = *static_cast<const Unit_Type *>(type_record);
    made_for.push_back(resolved);
    auto made = std::make_unique<Scripted_Child>(type.first, type.second);
    for (const auto &[first, second] : type.below)
      made->below.push_back(std::make_unique<Scripted_Child>(first, second));
    return made;
  }
  // Gives every node of the tree and the chains the unit.
  void attach(Unit_Scope *to) {
    unit = to;
    if (child != nullptr)
      child->attach(to);
    if (next_node != nullptr)
      next_node->attach(to);
  }

  Unit_Scope *unit = nullptr;
  std::unique_ptr<Scripted_Support> child;
  std::unique_ptr<Scripted_Support> next_node;
  std::vector<Support_Entry> list;
  std::vector<uint16_t> adds;
  std::vector<Debug_Module *> made_for;
  int child_asks = 0;
  int keys_asked = 0;

private:
  bool *destroyed_;
};

class Procedure_Contexts : public Evaluation_Context_Source {
public:
  class Context : public Evaluation_Context, public Scope_Node {
  public:
    explicit Context(const void *symbol) : symbol_(symbol) {}
    Scope_Node *scope() override { return this; }
    const void *symbol() override { return symbol_; }
    // Conditions are not asked of these contexts.
    uint32_t evaluate(Program_Thread *) override { return 0; }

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

  std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &unit,
                                                   Unit_Scope_Owner &owner) override {
    supports_made.emplace_back(&unit, &owner);
    if (support != nullptr)
      support->attach(&unit);
    return std::move(support);
  }

  Context top{nullptr};
  std::deque<Context> made;
  int unit_contexts = 0;
  // Handed to the first unit that asks.
  std::unique_ptr<Scripted_Support> support;
  std::vector<std::pair<Unit_Scope *, Unit_Scope_Owner *>> supports_made;
};
