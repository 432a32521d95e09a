/*
 * Keeps one top scope and one evaluation context for a unit, built on first request and held in
 * units_ under the unit's address. unit_context returns the unit's own context, while context_at
 * asks scope_at_address for a scope and returns a child context unless that scope is the top one.
 */
#include "eval/scope_context_source.hpp"

#include "eval/engine_evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "idsl/module_address.hpp"
#include "program/unit_scope.hpp"

Scope_Context_Source::Scope_Context_Source(Debuggee_Program *program) : program_(program) {}

// The contexts go before the scopes they name.
Scope_Context_Source::~Scope_Context_Source() {
  for (auto &[unit, scopes] : units_)
    scopes.context.reset();
}

Scope_Context_Source::Unit_Scopes *Scope_Context_Source::scopes_of(Unit_Scope &unit) {
  auto found = units_.find(&unit);
  if (found != units_.end())
    return found->second.top != nullptr ? &found->second : nullptr;
  // The entry is made before the check, so a unit without reader or owner leaves an empty one and
  // later calls return null at once.
  Unit_Scopes &made = units_[&unit];
  if (unit.reader() == nullptr || unit.owner() == nullptr)
    return nullptr;
  made.top = std::make_unique<Scope_Node>(unit.owner(), unit.reader(), &unit);
  made.context = std::make_unique<Engine_Evaluation_Context>(made.top.get(), program_, nullptr);
  return &made;
}

Evaluation_Context *Scope_Context_Source::unit_context(Unit_Scope &unit) {
  Unit_Scopes *scopes = scopes_of(unit);
  return scopes != nullptr ? scopes->context.get() : nullptr;
}

Evaluation_Context *Scope_Context_Source::context_at(Unit_Scope &unit,
                                                     const Module_Address &address) {
  Unit_Scopes *scopes = scopes_of(unit);
  if (scopes == nullptr)
    return nullptr;
  Scope_Node *scope =
      scope_at_address(unit.owner()->module_name(), scopes->top.get(), unit.reader(), address);
  if (scope == nullptr)
    return nullptr;
  if (scope == scopes->top.get())
    return scopes->context.get();
  return scopes->context->child_context(scope);
}

// The map is keyed by address: a new unit at a forgotten unit's address gets fresh scopes.
void Scope_Context_Source::forget_unit(Unit_Scope &unit) {
  auto found = units_.find(&unit);
  if (found == units_.end())
    return;
  found->second.context.reset();
  units_.erase(found);
}
