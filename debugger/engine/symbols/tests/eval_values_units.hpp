// A unit scope for program locations: its language, the locations at an
// address the test lists, and one top scope whose context every place gets.
#pragma once

#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "idsl/module_address.hpp"
#include "program/program_location.hpp"
#include "program/unit_scope.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Contexts of a unit: its top scope's.
class Unit_Contexts : public Evaluation_Context_Source {
public:
  class Context : public Evaluation_Context {
  public:
    explicit Context(Scope_Node *scope) : scope_(scope) {}
    Scope_Node *scope() override { return scope_; }
    uint32_t evaluate(Program_Thread *) override { return 0; }

  private:
    Scope_Node *scope_;
  };
  Evaluation_Context *unit_context(Unit_Scope &) override { return &top; }
  Evaluation_Context *context_at(Unit_Scope &, const Module_Address &) override { return &top; }
  std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &, Unit_Scope_Owner &) override {
    return nullptr;
  }

  Scope_Node scope;
  Context top{&scope};
};

class Fake_Unit_Owner : public Unit_Scope_Owner {
public:
  const IString &module_name() override { return name; }
  const Image_Section *find_section(uint32_t) override { return nullptr; }
  void normalise_name(IString &) override {}
  Evaluation_Context_Source *context_source() override { return &contexts; }

  IString name{"prog.exe"};
  Unit_Contexts contexts;
};

// A unit of a language whose lines hold the addresses the test lists.
class Fake_Unit : public Unit_Scope {
public:
  explicit Fake_Unit(Unit_Scope_Owner *owner) : Unit_Scope(nullptr, owner, nullptr) {}
  uint8_t unit_code() override { return language; }
  void locations_at(Location_List &out, const Module_Address &address) override {
    asked.push_back({address.section(), address.offset().low_word()});
    for (uint32_t line : lines)
      out.push_back(std::make_unique<Program_Location>(this, nullptr, line, &address));
  }

  uint8_t language = 9;
  std::vector<uint32_t> lines;
  std::vector<std::pair<uint32_t, uint32_t>> asked;
};
