// The evaluation contexts of a program's units: each unit's scope tree over
// its debug records, made on first use, with one context per scope.
#pragma once

#include "eval/evaluation_context.hpp"

#include <cstddef>
#include <map>
#include <memory>

class Debuggee_Program;
class Engine_Evaluation_Context;

class Scope_Context_Source : public Evaluation_Context_Source {
public:
  // The contexts name PROGRAM and no thread.
  explicit Scope_Context_Source(Debuggee_Program *program);
  Scope_Context_Source(const Scope_Context_Source &) = delete;
  Scope_Context_Source &operator=(const Scope_Context_Source &) = delete;
  ~Scope_Context_Source() override;

  // The context of the unit's module scope; null without debug records.
  Evaluation_Context *unit_context(Unit_Scope &unit) override;
  // The context of the innermost scope that holds the address; null when
  // the address is outside the unit.
  Evaluation_Context *context_at(Unit_Scope &unit, const Module_Address &address) override;
  // No typed support trees.
  std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &, Unit_Scope_Owner &) override {
    return nullptr;
  }
  void forget_unit(Unit_Scope &unit) override;
  // The units whose scopes are kept.
  size_t unit_count() const { return units_.size(); }

private:
  struct Unit_Scopes {
    std::unique_ptr<Scope_Node> top;
    std::unique_ptr<Engine_Evaluation_Context> context;
  };
  Unit_Scopes *scopes_of(Unit_Scope &unit);

  Debuggee_Program *program_;
  std::map<Unit_Scope *, Unit_Scopes> units_;
};
