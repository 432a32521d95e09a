// Least bodies of the evaluator host until their owners land: no expression is
// made. The host's factory of the evaluator manager is here too, so that the
// object that makes the manager brings the bodies the manager needs.
#include "engine_evaluator_manager.hpp"
#include "engine_host_factories.hpp"

Evaluated_Expression *make_expression_in_frame(Evaluator_Manager &, const IString &, void *, void *,
                                               IString &) {
  return nullptr;
}

Evaluated_Expression *make_expression_at_location(Evaluator_Manager &, Program_Location *,
                                                  const IString &, void *, void *, IString &) {
  return nullptr;
}

Evaluated_Expression *make_expression_for_symbol(Evaluator_Manager &, Symbol_Entry *, void *,
                                                 void *, IString &) {
  return nullptr;
}

std::unique_ptr<Evaluator_Manager> make_evaluator_manager(CUL_OS_Services *os, const IString &text,
                                                          void *owner, int32_t client_type) {
  return std::make_unique<Engine_Evaluator_Manager>(os, text, owner, client_type);
}
